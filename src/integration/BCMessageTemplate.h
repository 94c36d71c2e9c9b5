#pragma once
// BCMessageTemplate: the text of a mail with placeholders ("%" and an upper
// case letter) filled with the owner's details: H nick, F first name, L last
// name, U number, E e-mail, C the caller's comment, X the full name. A "%"
// followed by anything else stays as it is.
#include <string>
#include <vector>

struct BCMailFields {
  std::string nick;
  std::string first;
  std::string last;
  std::string email;
  std::string comment;
  unsigned number = 0;
};

class BCMessageTemplate {
 public:
  enum Field { kNumber = 0, kNick = 1, kFirst = 2, kLast = 3, kEmail = 4, kFullName = 5, kComment = 9 };
  struct Placeholder {
    int offset;  // of its "%"
    int field;
  };

  // 1 when the file was read and is not empty; the old text is forgotten
  // either way.
  int Load(const char* path);
  // Takes a text (a subject) as the template.
  void SetText(const std::string& text);
  // 0 without a template; else the expansion is made (Expansion()) and 1.
  int BuildFor(const BCMailFields& fields);

  bool HasText() const { return m_loaded; }
  const std::string& Expansion() const { return m_expansion; }
  const std::vector<Placeholder>& Placeholders() const { return m_placeholders; }

 private:
  void Parse();

  std::vector<Placeholder> m_placeholders;
  std::string m_text;
  bool m_loaded = false;
  std::string m_expansion;
};

// "First Last", one of them alone, else the nick, else the e-mail, else
// "Subscriber #<number> on the ZEL Network".
std::string FullNameFor(const BCMailFields& fields);
