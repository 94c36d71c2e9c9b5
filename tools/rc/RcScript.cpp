/*
 * Turns a Win32-style resource script into C++ source text in two separate steps. ReadRc loads a
 * script, splits the whole of it into tokens while applying its preprocessor lines, and then
 * parses statement by statement, filling the caller's ResourceSet and StringMap. GenerateTables
 * later prints the dialogs, menus and binaries of such a set as constant tables; it does not print
 * the strings. Two members steer the parse: errors_ makes the final result false, while ok_ going
 * false also ends reading. Duplicates are checked against the caller's maps, so scripts read into
 * the same maps are checked against each other.
 */
#include "RcScript.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace rc {
namespace {

// ---- Win32 constants the scripts may name ----
const std::map<std::string, unsigned long>& Builtins() {
  // Built once, on first use. Some names share a value on purpose, as in Win32: WS_GROUP and
  // WS_MINIMIZEBOX are both 0x00020000, and the kind of window decides which is meant. IDC_STATIC
  // is 0xFFFF rather than -1, so it fits the 0 to 65535 range that Id() accepts.
  static const std::map<std::string, unsigned long> table = {
      {"WS_OVERLAPPED", 0x00000000},   {"WS_POPUP", 0x80000000},      {"WS_CHILD", 0x40000000},
      {"WS_MINIMIZE", 0x20000000},     {"WS_VISIBLE", 0x10000000},    {"WS_DISABLED", 0x08000000},
      {"WS_CLIPSIBLINGS", 0x04000000}, {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000},
      {"WS_CAPTION", 0x00C00000},      {"WS_BORDER", 0x00800000},     {"WS_DLGFRAME", 0x00400000},
      {"WS_VSCROLL", 0x00200000},      {"WS_HSCROLL", 0x00100000},    {"WS_SYSMENU", 0x00080000},
      {"WS_THICKFRAME", 0x00040000},   {"WS_GROUP", 0x00020000},      {"WS_TABSTOP", 0x00010000},
      {"WS_MINIMIZEBOX", 0x00020000},  {"WS_MAXIMIZEBOX", 0x00010000},
      {"WS_EX_DLGMODALFRAME", 0x00000001}, {"WS_EX_NOPARENTNOTIFY", 0x00000004}, {"WS_EX_TOPMOST", 0x00000008},
      {"WS_EX_ACCEPTFILES", 0x00000010}, {"WS_EX_TRANSPARENT", 0x00000020}, {"WS_EX_TOOLWINDOW", 0x00000080},
      {"WS_EX_WINDOWEDGE", 0x00000100}, {"WS_EX_CLIENTEDGE", 0x00000200}, {"WS_EX_CONTEXTHELP", 0x00000400},
      {"WS_EX_RIGHT", 0x00001000},     {"WS_EX_STATICEDGE", 0x00020000}, {"WS_EX_APPWINDOW", 0x00040000},
      {"WS_EX_CONTROLPARENT", 0x00010000},
      {"DS_ABSALIGN", 0x01},           {"DS_SYSMODAL", 0x02},         {"DS_3DLOOK", 0x04},
      {"DS_FIXEDSYS", 0x08},           {"DS_NOFAILCREATE", 0x10},     {"DS_LOCALEDIT", 0x20},
      {"DS_SETFONT", 0x40},            {"DS_MODALFRAME", 0x80},       {"DS_NOIDLEMSG", 0x100},
      {"DS_SETFOREGROUND", 0x200},     {"DS_CONTROL", 0x400},         {"DS_CENTER", 0x800},
      {"DS_CENTERMOUSE", 0x1000},      {"DS_CONTEXTHELP", 0x2000},    {"DS_SHELLFONT", 0x48},
      {"BS_PUSHBUTTON", 0x0},          {"BS_DEFPUSHBUTTON", 0x1},     {"BS_CHECKBOX", 0x2},
      {"BS_AUTOCHECKBOX", 0x3},        {"BS_RADIOBUTTON", 0x4},       {"BS_3STATE", 0x5},
      {"BS_AUTO3STATE", 0x6},          {"BS_GROUPBOX", 0x7},          {"BS_USERBUTTON", 0x8},
      {"BS_AUTORADIOBUTTON", 0x9},     {"BS_OWNERDRAW", 0xB},         {"BS_LEFTTEXT", 0x20},
      {"BS_ICON", 0x40},               {"BS_BITMAP", 0x80},           {"BS_LEFT", 0x100},
      {"BS_RIGHT", 0x200},             {"BS_CENTER", 0x300},          {"BS_TOP", 0x400},
      {"BS_BOTTOM", 0x800},            {"BS_VCENTER", 0xC00},         {"BS_PUSHLIKE", 0x1000},
      {"BS_MULTILINE", 0x2000},        {"BS_NOTIFY", 0x4000},         {"BS_FLAT", 0x8000},
      {"ES_LEFT", 0x0},                {"ES_CENTER", 0x1},            {"ES_RIGHT", 0x2},
      {"ES_MULTILINE", 0x4},           {"ES_UPPERCASE", 0x8},         {"ES_LOWERCASE", 0x10},
      {"ES_PASSWORD", 0x20},           {"ES_AUTOVSCROLL", 0x40},      {"ES_AUTOHSCROLL", 0x80},
      {"ES_NOHIDESEL", 0x100},         {"ES_OEMCONVERT", 0x400},      {"ES_READONLY", 0x800},
      {"ES_WANTRETURN", 0x1000},       {"ES_NUMBER", 0x2000},
      {"SS_LEFT", 0x0},                {"SS_CENTER", 0x1},            {"SS_RIGHT", 0x2},
      {"SS_ICON", 0x3},                {"SS_BLACKRECT", 0x4},         {"SS_GRAYRECT", 0x5},
      {"SS_WHITERECT", 0x6},           {"SS_BLACKFRAME", 0x7},        {"SS_GRAYFRAME", 0x8},
      {"SS_WHITEFRAME", 0x9},          {"SS_SIMPLE", 0xB},            {"SS_LEFTNOWORDWRAP", 0xC},
      {"SS_OWNERDRAW", 0xD},           {"SS_BITMAP", 0xE},            {"SS_ETCHEDHORZ", 0x10},
      {"SS_ETCHEDVERT", 0x11},         {"SS_ETCHEDFRAME", 0x12},      {"SS_NOPREFIX", 0x80},
      {"SS_NOTIFY", 0x100},            {"SS_CENTERIMAGE", 0x200},     {"SS_SUNKEN", 0x1000},
      {"SS_ENDELLIPSIS", 0x4000},
      {"LBS_NOTIFY", 0x1},             {"LBS_SORT", 0x2},             {"LBS_NOREDRAW", 0x4},
      {"LBS_MULTIPLESEL", 0x8},        {"LBS_OWNERDRAWFIXED", 0x10},  {"LBS_OWNERDRAWVARIABLE", 0x20},
      {"LBS_HASSTRINGS", 0x40},        {"LBS_USETABSTOPS", 0x80},     {"LBS_NOINTEGRALHEIGHT", 0x100},
      {"LBS_MULTICOLUMN", 0x200},      {"LBS_WANTKEYBOARDINPUT", 0x400}, {"LBS_EXTENDEDSEL", 0x800},
      {"LBS_DISABLENOSCROLL", 0x1000}, {"LBS_NOSEL", 0x4000},
      {"CBS_SIMPLE", 0x1},             {"CBS_DROPDOWN", 0x2},         {"CBS_DROPDOWNLIST", 0x3},
      {"CBS_OWNERDRAWFIXED", 0x10},    {"CBS_OWNERDRAWVARIABLE", 0x20}, {"CBS_AUTOHSCROLL", 0x40},
      {"CBS_SORT", 0x100},             {"CBS_HASSTRINGS", 0x200},     {"CBS_NOINTEGRALHEIGHT", 0x400},
      {"CBS_DISABLENOSCROLL", 0x800},
      {"IDOK", 1}, {"IDCANCEL", 2}, {"IDABORT", 3}, {"IDRETRY", 4}, {"IDIGNORE", 5}, {"IDYES", 6}, {"IDNO", 7},
      {"IDC_STATIC", 0xFFFF},
  };
  return table;
}

// Keywords such as BEGIN, NOT or DIALOG have no kind of their own: they are Words, and the parser
// compares their text where the grammar expects them.
enum class Tok { End, Word, Number, String, Punct };

// A default-made token is the End mark. The value is filled for a Number alone; a Word gets its
// number later, when Term() looks it up in defines_.
struct Token {
  Tok kind = Tok::End;
  std::string text;
  unsigned long value = 0;
  int line = 0;
};

// Reads one script, once: construct it, then call Run(). The maps behind set and strings belong to
// the caller and must outlive the object.
class Script {
 public:
  // The built-in names are copied, so a #define in this script can replace one of them without
  // touching the shared table or another script.
  Script(const std::string& path, ResourceSet* set, StringMap* strings) : path_(path), set_(set), strings_(strings) {
    defines_ = Builtins();
  }

  // Returns false after any error, even one that did not stop the reading. Resources stored before
  // or after that error stay in the caller's maps, so the maps should be used only when the result
  // is true.
  bool Run() {
    std::string source;
    if (!Load(path_, &source)) {
      std::cerr << path_ << ": cannot read\n";
      return false;
    }
    // Tokenizing ends before parsing starts, so a name has its last #define's value throughout the
    // script, even in statements above that line. Errors found here leave ok_ alone, which lets
    // the parser go on and report further errors in the same run.
    Tokenize(source);
    while (ok_ && Peek().kind != Tok::End) Statement();
    return ok_ && errors_ == 0;
  }

 private:
  // ---- Input ----
  static bool Load(const std::string& path, std::string* out) {
    // Binary mode keeps the bytes exact, which the size and offset checks on pictures in
    // FileStatement() depend on. It also leaves the \r of Windows line ends in scripts, so the
    // tokenizer and Define() have to drop it.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
  }

  // The folder that included headers and picture files are relative to. "res/app.rc" gives "res"
  // and "app.rc" gives "."; "/app.rc" gives an empty text, which still works because the callers
  // add "/" before the name.
  std::string Dir() const {
    size_t slash = path_.rfind('/');
    return slash == std::string::npos ? "." : path_.substr(0, slash);
  }

  // Reports and counts, but does not stop the parse. Use it alone when the tokens are still in
  // step, as with a duplicate id; use Fail(), or clear ok_ as well, when they are not.
  void Error(int line, const std::string& what) {
    std::cerr << path_ << ":" << line << ": " << what << "\n";
    ++errors_;
  }

  // Preprocessor lines are handled while tokenizing: #include reads the
  // #defines of an id header, #define adds one, #pragma is ignored.
  void Directive(const std::string& lineText, int line) {
    // The text starts at the '#'. Reading the word through a stream skips blanks, so "#  define"
    // is recognized too.
    std::istringstream in(lineText.substr(1));
    std::string word;
    in >> word;
    if (word == "include") {
      std::string rest;
      std::getline(in, rest);
      // The first and the last quote bound the name. For the rest ' "ids.h"' a is 1 and b is 7, so
      // the name is the 5 characters from position 2. Equal positions mean there is a single quote
      // mark.
      size_t a = rest.find('"'), b = rest.rfind('"');
      if (a == std::string::npos || b == a) {
        if (rest.find('<') != std::string::npos) return;  // system headers: their names are built in
        Error(line, "#include needs a quoted file name");
        return;
      }
      std::string file = Dir() + "/" + rest.substr(a + 1, b - a - 1);
      std::string header;
      if (!Load(file, &header)) {
        Error(line, "cannot read included file '" + rest.substr(a + 1, b - a - 1) + "'");
        return;
      }
      // A header is not tokenized: lines that begin with #define, after blanks, are used and its
      // other lines are passed over, so declarations meant for C++ cause no errors here.
      std::istringstream lines(header);
      std::string l;
      int n = 0;
      while (std::getline(lines, l)) {
        ++n;
        size_t p = l.find_first_not_of(" \t");
        // 7 is the length of "#define". The header's own path and line go along so that an error
        // in a value points into the header and not at the #include.
        if (p != std::string::npos && l.compare(p, 7, "#define") == 0) Define(l.substr(p + 7), file, n);
      }
    } else if (word == "define") {
      Define(lineText.substr(lineText.find("define") + 6), path_, line);
    } else if (word == "pragma" || word == "ifndef" || word == "endif" || word == "ifdef" || word == "if" ||
               word == "else" || word == "undef") {
      // Guards and pragmas carry no resources.
    } else {
      Error(line, "unknown directive #" + word);
    }
  }

  // Takes the text after "define": a name, then a value that is a number or an already known name.
  // Defining a name again replaces its value.
  void Define(const std::string& rest, const std::string& file, int line) {
    std::istringstream in(rest);
    std::string name, value;
    in >> name;
    std::getline(in, value);
    size_t comment = value.find("//");
    if (comment != std::string::npos) value.erase(comment);
    // Parentheses are trimmed together with blanks and the \r, so " (ID_BASE) // first" becomes
    // "ID_BASE" once the comment has been cut off. A value with nothing left counts as a flag.
    size_t a = value.find_first_not_of(" \t()"), b = value.find_last_not_of(" \t()\r");
    if (name.empty()) return;
    if (a == std::string::npos) {
      defines_[name] = 1;  // a flag macro
      return;
    }
    value = value.substr(a, b - a + 1);
    unsigned long v = 0;
    // The number is tried first and its range error is handled before the name lookup; otherwise a
    // number that is too large would be reported as an unreadable value.
    bool outOfRange = false;
    if (ParseNumber(value, &v, &outOfRange)) {
      defines_[name] = v;
    } else if (outOfRange) {
      std::cerr << file << ":" << line << ": the value of " << name << " is out of range (32 bits at most)\n";
      ++errors_;
    } else if (auto it = defines_.find(value); it != defines_.end()) {
      // Copies the value as it is now. The other name must have been defined above this line, and
      // redefining it later does not change this one.
      defines_[name] = it->second;
    } else {
      std::cerr << file << ":" << line << ": cannot read the value of " << name << "\n";
      ++errors_;
    }
  }

  // Numbers are 32 bits wide, as the resources keep them; a larger one is
  // an error (outOfRange tells it from a malformed one).
  static bool ParseNumber(const std::string& s, unsigned long* out, bool* outOfRange = nullptr) {
    // Base 0 lets the prefix choose: "0x10" is 16, "010" is 8 and "10" is 10. Trailing L and U
    // letters in either case are accepted, so "100UL" is 100. On failure *out is left untouched.
    if (outOfRange) *outOfRange = false;
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good number look too large.
    errno = 0;
    unsigned long v = std::strtoul(s.c_str(), &end, 0);
    // Both tests are needed because unsigned long is 32 bits wide on Windows and 64 on many other
    // platforms: overflow shows as ERANGE on the first, while 0x100000000 converts without an
    // error on the second.
    const bool tooLarge = errno == ERANGE || v > 0xFFFFFFFFul;
    while (end && (*end == 'L' || *end == 'l' || *end == 'U' || *end == 'u')) ++end;
    // Malformed text is rejected before the range is judged, so outOfRange is set only for text
    // that is otherwise a proper number.
    if (!end || *end) return false;
    if (tooLarge) {
      if (outOfRange) *outOfRange = true;
      return false;
    }
    *out = v;
    return true;
  }

  // Fills tokens_ for the parser and closes it with an End token, which Peek() and Next() rely on.
  // Errors here are counted and scanning goes on, so one pass can report several.
  void Tokenize(const std::string& src) {
    int line = 1;
    size_t i = 0;
    bool lineStart = true;
    while (i < src.size()) {
      char c = src[i];
      if (c == '\n') {
        ++line;
        ++i;
        lineStart = true;
        continue;
      }
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
        continue;
      }
      // A '#' starts a directive only with nothing but blanks before it on its line.
      if (lineStart && c == '#') {
        size_t end = src.find('\n', i);
        if (end == std::string::npos) end = src.size();
        Directive(src.substr(i, end - i), line);
        // Stops on the newline instead of after it, so the branch for '\n' counts the line. The //
        // comment does the same.
        i = end;
        continue;
      }
      lineStart = false;
      if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
        while (i < src.size() && src[i] != '\n') ++i;
        continue;
      }
      if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
        i += 2;
        while (i + 1 < src.size() && !(src[i] == '*' && src[i + 1] == '/')) {
          // Newlines inside a block comment must be counted here, since the main loop does not see
          // them and later errors would name the wrong line.
          if (src[i] == '\n') ++line;
          ++i;
        }
        i += 2;
        continue;
      }
      Token t;
      t.line = line;
      if (c == '"') {
        t.kind = Tok::String;
        ++i;
        bool closed = false;
        while (i < src.size()) {
          char d = src[i];
          // A text cannot span lines. The newline is left unread for the main loop to count, and
          // the missing quote is reported below.
          if (d == '\n') break;
          if (d == '"') {
            // The doubled quote has to be tested before the closing one: "a""b" is read as the
            // single text a"b, not as two texts.
            if (i + 1 < src.size() && src[i + 1] == '"') {  // "" is a quote
              t.text.push_back('"');
              i += 2;
              continue;
            }
            closed = true;
            ++i;
            break;
          }
          if (d == '\\' && i + 1 < src.size()) {
            char e = src[i + 1];
            i += 2;
            // Both characters of the escape have been consumed by now, so an unknown one is
            // reported and dropped and the rest of the text is still read.
            switch (e) {
              case 'n': t.text.push_back('\n'); break;
              case 't': t.text.push_back('\t'); break;
              case 'r': t.text.push_back('\r'); break;
              case '\\': t.text.push_back('\\'); break;
              case '"': t.text.push_back('"'); break;
              case 'a': t.text.push_back('\b'); break;
              default:
                Error(line, std::string("unknown escape \\") + e);
                break;
            }
            continue;
          }
          t.text.push_back(d);
          ++i;
        }
        if (!closed) Error(line, "a text without its closing quote");
        // Checked after the escapes are resolved, on the bytes that will be stored. Plain ASCII
        // passes, as it is also UTF-8.
        if (!ValidUtf8(t.text)) Error(line, "the text is not UTF-8");
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        t.kind = Tok::Number;
        // Letters are taken along with digits so that "0x1F" and "100L" stay whole and "12ab" is
        // reported as one bad number. After an error the token is still added, with the value 0,
        // which keeps the parser in step.
        size_t start = i;
        while (i < src.size() && (std::isalnum(static_cast<unsigned char>(src[i])))) ++i;
        t.text = src.substr(start, i - start);
        bool outOfRange = false;
        if (!ParseNumber(t.text, &t.value, &outOfRange))
          Error(line, outOfRange ? "the number " + t.text + " is out of range (32 bits at most)"
                                 : "bad number '" + t.text + "'");
      } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
        t.kind = Tok::Word;
        size_t start = i;
        while (i < src.size() && (std::isalnum(static_cast<unsigned char>(src[i])) || src[i] == '_')) ++i;
        t.text = src.substr(start, i - start);
      } else if (std::string(",|{}()+-~").find(c) != std::string::npos) {
        // A minus is a token of its own: numbers are unsigned here, and Signed() applies the sign.
        t.kind = Tok::Punct;
        t.text = std::string(1, c);
        ++i;
      } else {
        Error(line, std::string("unexpected character '") + c + "'");
        ++i;
        // Skips the push below, so the parser does not receive an empty token for a character that
        // was already reported.
        continue;
      }
      tokens_.push_back(t);
    }
    // Carries the last line number, so an error about a script that breaks off points at its end.
    Token end;
    end.line = line;
    tokens_.push_back(end);
  }

  // ---- Tokens ----
  const Token& Peek(size_t ahead = 0) const {
    // Reading past the end gives the End token again, so callers need no bounds check. The
    // returned reference stays valid while parsing, because tokens_ no longer changes after
    // Tokenize().
    size_t k = pos_ + ahead;
    return k < tokens_.size() ? tokens_[k] : tokens_.back();
  }
  Token Next() {
    Token t = Peek();
    // The position stops at the End token and never passes it. A loop that waits for a closing
    // word must therefore also end on an error, or it would see End forever.
    if (pos_ < tokens_.size() - 1) ++pos_;
    return t;
  }
  bool IsPunct(const char* p, size_t ahead = 0) const {
    return Peek(ahead).kind == Tok::Punct && Peek(ahead).text == p;
  }
  bool IsWord(const char* w, size_t ahead = 0) const { return Peek(ahead).kind == Tok::Word && Peek(ahead).text == w; }
  // Stops reading the file: the first error of a statement ends it.
  void Fail(const std::string& what) {
    // Takes the line of the token not yet read, so call it before consuming the wrong token. Code
    // that has already moved on saves the line first and uses Error() with ok_ = false.
    Error(Peek().line, what);
    ok_ = false;
  }
  // Consumes the token only on a match. The parsing helpers return false once an error is
  // reported, so they can be chained with && and the chain stops at the first failure.
  bool Expect(const char* punct) {
    if (IsPunct(punct)) {
      Next();
      return true;
    }
    Fail(std::string("expected '") + punct + "'" + Found());
    return false;
  }
  std::string Found() const {
    const Token& t = Peek();
    if (t.kind == Tok::End) return " at the end of the file";
    return " before '" + t.text + "'";
  }
  bool Comma() { return Expect(","); }
  bool Begin() {
    if (IsWord("BEGIN") || IsPunct("{")) {
      Next();
      return true;
    }
    Fail("expected BEGIN" + Found());
    return false;
  }
  // Looks without consuming; the block's own parser steps over the closing word. The end of the
  // file does not count as END, so an unclosed block fails when its next entry is read.
  bool AtEnd() const { return IsWord("END") || IsPunct("}"); }

  // ---- Expressions: terms joined by | and +, NOT term clears bits ----
  bool Term(unsigned long* v) {
    bool negate = false;
    if (IsPunct("~")) {
      Next();
      negate = true;
    }
    if (IsPunct("(")) {
      Next();
      // The inner mask is dropped: a NOT within parentheses clears bits inside those parentheses
      // and does not reach the defaults that Style() changes.
      unsigned long inner, notMask = 0;
      if (!Expr(&inner, &notMask) || !Expect(")")) return false;
      *v = negate ? ~inner : inner;
      return true;
    }
    const Token& t = Peek();
    if (t.kind == Tok::Number) {
      *v = Next().value;
    } else if (t.kind == Tok::Word) {
      // The name is looked up before it is consumed, so Fail() reports the line it stands on.
      auto it = defines_.find(t.text);
      if (it == defines_.end()) {
        Fail("unknown identifier '" + t.text + "'");
        return false;
      }
      Next();
      *v = it->second;
    } else {
      Fail("expected a number or an identifier" + Found());
      return false;
    }
    if (negate) *v = ~*v;
    return true;
  }

  // Gives two results: the bits that are set, and in notMask the bits named after NOT. NOT clears
  // what was gathered so far, so a later term can set the same bit again. Style() needs the mask
  // to clear defaults this function does not see.
  bool Expr(unsigned long* value, unsigned long* notMask) {
    *value = 0;
    *notMask = 0;
    bool first = true;
    for (;;) {
      bool isNot = false;
      if (IsWord("NOT")) {
        Next();
        isNot = true;
      }
      unsigned long v;
      if (!Term(&v)) return false;
      if (isNot) {
        *notMask |= v;
        *value &= ~v;
      } else {
        *value = first ? v : (*value | v);
      }
      first = false;
      if (IsPunct("|") || IsPunct("+")) {
        Next();
        continue;
      }
      return true;
    }
  }

  // For places without default bits: the mask is dropped, so NOT affects only the terms before it.
  bool Value(unsigned long* v) {
    unsigned long notMask;
    return Expr(v, &notMask);
  }
  // Term() does not accept a minus, so a single leading one is read here and negates the whole
  // expression after it.
  bool Signed(long* v) {
    bool minus = false;
    if (IsPunct("-")) {
      Next();
      minus = true;
    }
    unsigned long u;
    if (!Value(&u)) return false;
    *v = minus ? -static_cast<long>(u) : static_cast<long>(u);
    return true;
  }
  // Style: ORed into the defaults; NOT clears default bits.
  bool Style(unsigned long* style) {
    // The caller fills *style with the defaults first. A PUSHBUTTON starts at 0x50010000; "NOT
    // WS_TABSTOP | BS_FLAT" gives the mask 0x10000 and the value 0x8000, so the result is
    // 0x50008000.
    unsigned long v, notMask;
    if (!Expr(&v, &notMask)) return false;
    *style = (*style & ~notMask) | v;
    return true;
  }
  bool Text(std::string* out) {
    if (Peek().kind != Tok::String) {
      Fail("expected a quoted text" + Found());
      return false;
    }
    *out = Next().text;
    return true;
  }
  // Besides ids this reads a toolbar's width and height. The 16-bit limit is what lets
  // ToolbarStatement() write each of them as two bytes.
  bool Id(unsigned* id) {
    unsigned long v;
    if (!Value(&v)) return false;
    if (v > 0xFFFF) {
      Fail("an id must be 0 to 65535");
      return false;
    }
    *id = static_cast<unsigned>(v);
    return true;
  }
  // A coordinate or size in dialog units, which the template keeps as a short.
  bool Short(long* v) {
    // Saved before reading, because after Signed() the current token may already be on the next
    // line.
    int line = Peek().line;
    if (!Signed(v)) return false;
    if (*v < -32768 || *v > 32767) {
      Error(line, std::to_string(*v) + " is out of range for a position or size (-32768 to 32767)");
      ok_ = false;
      return false;
    }
    return true;
  }
  bool Rect(long* x, long* y, long* cx, long* cy) {
    return Short(x) && Comma() && Short(y) && Comma() && Short(cx) && Comma() && Short(cy);
  }

  // ---- Statements ----
  void Statement() {
    // The line where the statement starts is handed on, so a duplicate is reported at its id and
    // not at its END. Each branch consumes tokens or clears ok_, which is what makes the loop in
    // Run() finish.
    int line = Peek().line;
    if (IsWord("STRINGTABLE")) {
      Next();
      StringTable();
    } else if (IsWord("LANGUAGE")) {
      Next();
      // Both numbers are read to step over them and are not stored: resources are kept without a
      // language.
      unsigned long a, b;
      if (Value(&a) && Comma() && Value(&b)) return;
    } else {
      unsigned id;
      if (!Id(&id)) return;
      if (Peek().kind != Tok::Word) {
        Fail("expected a resource type after the id" + Found());
      } else {
        std::string type = Next().text;
        // The plain and the EX form of dialogs and menus share one parser. The number given to
        // FileStatement() is the kind: half of the key in the binaries map, and the value
        // GenerateTables casts to BinaryKind.
        if (type == "DIALOGEX" || type == "DIALOG") DialogStatement(id, line);
        else if (type == "MENU" || type == "MENUEX") MenuStatement(id, line);
        else if (type == "BITMAP") FileStatement(2, id, line);
        else if (type == "ICON") FileStatement(14, id, line);
        else if (type == "CURSOR") FileStatement(12, id, line);
        else if (type == "AVI") FileStatement(256, id, line);  // our animations: a strip of frames
        else if (type == "TOOLBAR") ToolbarStatement(id, line);
        else Fail("unknown resource type '" + type + "'");
      }
    }
  }

  void StringTable() {
    while (IsWord("DISCARDABLE") || IsWord("MOVEABLE") || IsWord("PURE") || IsWord("PRELOAD")) Next();
    if (!Begin()) return;
    while (ok_ && !AtEnd()) {
      int line = Peek().line;
      unsigned id;
      std::string text;
      if (!Id(&id)) return;
      // The comma between id and text is optional.
      if (IsPunct(",")) Next();
      if (!Text(&text)) return;
      std::string where = path_ + ":" + std::to_string(line);
      // The first definition is kept. Reading goes on after the error, so further duplicates in
      // the table are reported too.
      if (auto it = strings_->find(id); it != strings_->end()) {
        Error(line, "string id " + std::to_string(id) + " is already defined at " + it->second.where);
      } else {
        strings_->emplace(id, StringDef{text, where});
      }
    }
    if (ok_) Next();
  }

  void DialogStatement(unsigned id, int line) {
    // Collected locally and moved into the set only after END, so a dialog that breaks off leaves
    // nothing half filled there.
    Dialog d;
    d.id = id;
    d.place = Place{path_, line};
    // These bits, 0x80C80000 together, apply only to a dialog without a STYLE line. STYLE starts
    // again from 0, so it has to name them itself to keep them.
    d.style = 0x80000000 | 0x00C00000 | 0x00080000;  // WS_POPUP | WS_CAPTION | WS_SYSMENU
    if (!Rect(&d.x, &d.y, &d.cx, &d.cy)) return;
    if (IsPunct(",")) {
      Next();
      if (!Value(&d.helpId)) return;
    }
    // Options may come in any order, and a repeated one overwrites the earlier. The loop also ends
    // at "{", which is punctuation and not a word.
    while (ok_ && Peek().kind == Tok::Word && !IsWord("BEGIN")) {
      std::string option = Next().text;
      if (option == "STYLE") {
        d.style = 0;
        if (!Style(&d.style)) return;
      } else if (option == "EXSTYLE") {
        if (!Value(&d.exStyle)) return;
      } else if (option == "CAPTION") {
        if (!Text(&d.caption)) return;
      } else if (option == "FONT") {
        unsigned long size;
        int at = Peek().line;
        if (!Value(&size)) return;
        if (size > 0xFFFF) {
          Error(at, "the font size " + std::to_string(size) + " is out of range (0 to 65535)");
          ok_ = false;
          return;
        }
        if (!Comma() || !Text(&d.fontFace)) return;
        d.hasFont = true;
        d.fontSize = static_cast<int>(size);
        // These extra font values are parsed so that the statement stays in step, then dropped;
        // only face and size are kept.
        while (IsPunct(",")) {  // weight, italic, charset
          Next();
          unsigned long ignored;
          if (!Value(&ignored)) return;
        }
      } else if (option == "MENU") {
        if (!Id(&d.menuId)) return;
      } else if (option == "LANGUAGE") {
        unsigned long a, b;
        if (!Value(&a) || !Comma() || !Value(&b)) return;
      } else {
        Fail("unknown dialog option '" + option + "'");
        return;
      }
    }
    if (!Begin()) return;
    while (ok_ && !AtEnd()) {
      if (Peek().kind != Tok::Word) {
        Fail("expected a control" + Found());
        return;
      }
      Control c;
      if (!ControlStatement(&c)) return;
      d.controls.push_back(std::move(c));
    }
    if (!ok_) return;
    Next();
    // Tested after the whole dialog has been read, so the next statement starts at the right
    // token. The earlier dialog stays in the set.
    if (auto it = set_->dialogs.find(id); it != set_->dialogs.end()) {
      Error(line, "dialog id " + std::to_string(id) + " is already used at " + it->second.place.Text());
      return;
    }
    set_->dialogs.emplace(id, std::move(d));
  }

  // What a short control statement such as LTEXT implies: its window class, the style bits it
  // adds, and whether a text comes before the id.
  struct Kind {
    const char* className;
    unsigned long style;
    bool hasText;
  };

  // Handles two layouts. CONTROL is text, id, class, style, rectangle and an optional extended
  // style. The short forms are an optional text, id, rectangle, then optional style and extended
  // style, with the class taken from kinds.
  bool ControlStatement(Control* c) {
    static const std::map<std::string, Kind> kinds = {
        {"PUSHBUTTON", {"Button", 0x0 | 0x00010000, true}},
        {"DEFPUSHBUTTON", {"Button", 0x1 | 0x00010000, true}},
        {"LTEXT", {"Static", 0x0 | 0x00020000, true}},
        {"RTEXT", {"Static", 0x2 | 0x00020000, true}},
        {"CTEXT", {"Static", 0x1 | 0x00020000, true}},
        {"GROUPBOX", {"Button", 0x7, true}},
        {"AUTOCHECKBOX", {"Button", 0x3 | 0x00010000, true}},
        {"AUTORADIOBUTTON", {"Button", 0x9 | 0x00010000, true}},
        {"EDITTEXT", {"Edit", 0x0 | 0x00800000 | 0x00010000, false}},
        {"LISTBOX", {"ListBox", 0x1 | 0x00800000, false}},
        {"COMBOBOX", {"ComboBox", 0x1 | 0x00010000, false}},
        {"ICON", {"Static", 0x3, true}},
    };
    // Default bits of both layouts. They are defaults and not fixed, so "NOT WS_VISIBLE" in the
    // style gives a control that starts hidden.
    const unsigned long childVisible = 0x40000000 | 0x10000000;
    Token word = Next();
    if (word.text == "CONTROL") {
      if (!ControlText(c) || !Comma() || !Id(&c->id) || !Comma()) return false;
      if (Peek().kind == Tok::String) {
        c->className = Next().text;
      } else if (Peek().kind == Tok::Word) {
        c->className = ClassKeyword(Next().text);
      } else {
        Fail("expected the control's class" + Found());
        return false;
      }
      c->style = childVisible;
      if (!Comma() || !Style(&c->style) || !Comma() || !Rect(&c->x, &c->y, &c->cx, &c->cy)) return false;
      if (IsPunct(",")) {
        Next();
        if (!Value(&c->exStyle)) return false;
      }
      return true;
    }
    auto it = kinds.find(word.text);
    if (it == kinds.end()) {
      // The word is already consumed, so its own line is used; Fail() would name the line of the
      // token after it.
      Error(word.line, "unknown control type '" + word.text + "'");
      ok_ = false;
      return false;
    }
    const Kind& k = it->second;
    c->className = k.className;
    c->style = childVisible | k.style;
    if (k.hasText) {
      if (!ControlText(c) || !Comma()) return false;
    }
    if (!Id(&c->id) || !Comma()) return false;
    if (word.text == "ICON") {
      // ICON id, id, x, y [, cx, cy [, style [, exstyle]]]
      if (!Short(&c->x) || !Comma() || !Short(&c->y)) return false;
      if (IsPunct(",")) {
        Next();
        // Without a size, cx and cy keep the values a new Control starts with.
        if (!Short(&c->cx) || !Comma() || !Short(&c->cy)) return false;
      }
    } else if (!Rect(&c->x, &c->y, &c->cx, &c->cy)) {
      return false;
    }
    if (IsPunct(",")) {
      Next();
      if (!Style(&c->style)) return false;
      if (IsPunct(",")) {
        Next();
        if (!Value(&c->exStyle)) return false;
      }
    }
    return true;
  }

  // A control's text: a quoted text, or (for icons) the id of a resource.
  bool ControlText(Control* c) {
    if (Peek().kind == Tok::String) {
      c->text = Next().text;
      return true;
    }
    return Id(&c->textId);
  }

  static std::string ClassKeyword(const std::string& word) {
    static const std::map<std::string, std::string> names = {
        {"BUTTON", "Button"}, {"STATIC", "Static"}, {"EDIT", "Edit"},
        {"LISTBOX", "ListBox"}, {"COMBOBOX", "ComboBox"}, {"SCROLLBAR", "ScrollBar"}};
    auto it = names.find(word);
    // A word outside the list is returned unchanged, so a custom window class can be named without
    // quotes.
    return it == names.end() ? word : it->second;
  }

  void MenuStatement(unsigned id, int line) {
    Menu m;
    m.id = id;
    m.place = Place{path_, line};
    // Begin() takes the opening word and MenuItems() the matching END, so nothing is left to
    // consume here.
    if (!Begin() || !MenuItems(&m, 0)) return;
    if (auto it = set_->menus.find(id); it != set_->menus.end()) {
      Error(line, "menu id " + std::to_string(id) + " is already used at " + it->second.place.Text());
      return;
    }
    set_->menus.emplace(id, std::move(m));
  }

  bool MenuFlags(unsigned* flags) {
    static const std::map<std::string, unsigned> names = {
        {"GRAYED", 0x1}, {"INACTIVE", 0x2}, {"CHECKED", 0x8}, {"MENUBARBREAK", 0x20}, {"MENUBREAK", 0x40},
        {"HELP", 0x4000}};
    // Commas between options are optional: ", GRAYED, CHECKED" and "GRAYED CHECKED" both give 0x9.
    // A word is taken only if it is a known option, so the MENUITEM or BEGIN that follows ends the
    // loop; after a comma an option is required.
    while (IsPunct(",") || (Peek().kind == Tok::Word && names.count(Peek().text))) {
      if (IsPunct(",")) Next();
      if (Peek().kind != Tok::Word || !names.count(Peek().text)) {
        Fail("unknown menu option" + Found());
        return false;
      }
      *flags |= names.at(Next().text);
    }
    return true;
  }

  // Writes the menu tree as one flat list in which depth holds the nesting. A popup "File"
  // containing "Open", followed by an item "Help", gives the depths 0, 1, 0. Each call consumes
  // the END of its own level.
  bool MenuItems(Menu* m, int depth) {
    while (ok_ && !AtEnd()) {
      MenuEntry e;
      e.depth = depth;
      if (IsWord("POPUP")) {
        Next();
        if (!Text(&e.text)) return false;
        e.flags = 0x10;  // MF_POPUP
        if (!MenuFlags(&e.flags)) return false;
        // Stored before its children are read; a popup is followed directly by its deeper entries,
        // and that order is the only link between them.
        m->items.push_back(e);
        if (!Begin() || !MenuItems(m, depth + 1)) return false;
      } else if (IsWord("MENUITEM")) {
        Next();
        if (IsWord("SEPARATOR")) {
          Next();
          e.separator = true;
          e.flags = 0x800;  // MF_SEPARATOR
        } else {
          if (!Text(&e.text) || !Comma() || !Id(&e.id) || !MenuFlags(&e.flags)) return false;
        }
        m->items.push_back(e);
      } else {
        Fail("expected POPUP or MENUITEM" + Found());
        return false;
      }
    }
    if (!ok_) return false;
    Next();
    return true;
  }

  // ID TOOLBAR width, height BEGIN BUTTON id | SEPARATOR ... END, kept as
  // Win32 keeps it: WORD version (1), width, height, count, then one WORD
  // per button (0 for a separator), little-endian.
  void ToolbarStatement(unsigned id, int line) {
    while (IsWord("DISCARDABLE") || IsWord("MOVEABLE") || IsWord("PURE") || IsWord("PRELOAD")) Next();
    unsigned width, height;
    if (!Id(&width) || !Comma() || !Id(&height)) return;
    if (width == 0 || height == 0) {
      Error(line, "a toolbar's button pictures need a width and a height");
      return;
    }
    if (!Begin()) return;
    std::vector<unsigned> buttons;
    while (ok_ && !AtEnd()) {
      if (IsWord("SEPARATOR")) {
        Next();
        buttons.push_back(0);
      } else if (IsWord("BUTTON")) {
        int at = Next().line;
        unsigned button;
        if (!Id(&button)) return;
        // 0 is the mark for a separator in the stored words, so a button with that id could not be
        // told from one.
        if (button == 0) {
          Error(at, "a toolbar button needs a command id other than 0");
          ok_ = false;
          return;
        }
        buttons.push_back(button);
      } else {
        Fail("expected BUTTON or SEPARATOR" + Found());
        return;
      }
    }
    if (!ok_) return;
    Next();
    Binary b;
    b.kind = 241;
    b.id = id;
    b.place = Place{path_, line};
    // The second byte is v >> 8 without a mask, as the values read through Id() are at most
    // 0xFFFF. A 16 by 15 toolbar with button 100, a separator and button 101 is stored as the
    // words 1, 16, 15, 3, 100, 0, 101, which makes 14 bytes.
    auto word = [&b](unsigned v) {
      b.bytes.push_back(static_cast<unsigned char>(v & 0xFF));
      b.bytes.push_back(static_cast<unsigned char>(v >> 8));
    };
    word(1);
    word(width);
    word(height);
    word(static_cast<unsigned>(buttons.size()));
    for (unsigned button : buttons) word(button);
    Keep(std::move(b));
  }

  void Keep(Binary b) {
    // The kind is part of the key, so a bitmap and an icon may share an id while two bitmaps may
    // not. The key is built before b is moved into the map.
    auto key = std::make_pair(b.kind, b.id);
    if (auto it = set_->binaries.find(key); it != set_->binaries.end()) {
      Error(b.place.line, "id " + std::to_string(b.id) + " is already used at " + it->second.place.Text());
      return;
    }
    set_->binaries.emplace(key, std::move(b));
  }

  void FileStatement(int kind, unsigned id, int line) {
    while (IsWord("DISCARDABLE") || IsWord("MOVEABLE") || IsWord("PURE") || IsWord("LOADONCALL")) Next();
    std::string name;
    if (!Text(&name)) return;
    Binary b;
    b.kind = kind;
    b.id = id;
    b.place = Place{path_, line};
    std::string file = Dir() + "/" + name;
    std::string bytes;
    // A missing or wrong file is only counted as an error. The statement has been read to its end
    // by then, so the remaining files are still checked.
    if (!Load(file, &bytes)) {
      Error(line, "cannot read the file '" + name + "'");
      return;
    }
    // 54 bytes are the 14-byte BMP file header plus the usual 40-byte info header. For icons and
    // cursors 22 bytes are the 6-byte directory header plus one 16-byte entry, and byte 2 tells
    // them apart: 1 for an icon, 2 for a cursor. These keep the whole file.
    if (kind == 2 || kind == 256) {
      // Bitmaps are kept as Win32 keeps them: without the file header.
      if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
        Error(line, "'" + name + "' is not a BMP file");
        return;
      }
      bytes.erase(0, 14);
    } else if (bytes.size() < 22 || bytes[0] != 0 || bytes[1] != 0 || bytes[2] != (kind == 14 ? 1 : 2)) {
      Error(line, "'" + name + "' is not " + (kind == 14 ? "an icon" : "a cursor") + " file");
      return;
    }
    b.bytes.assign(bytes.begin(), bytes.end());
    Keep(std::move(b));
  }

  std::string path_;
  ResourceSet* set_;
  StringMap* strings_;
  // Starts as the built-in names and is complete when Tokenize() returns; the parser only reads
  // it.
  std::map<std::string, unsigned long> defines_;
  std::vector<Token> tokens_;
  // Index of the next unread token; it stays within tokens_, whose last element is End.
  size_t pos_ = 0;
  // False means the tokens can no longer be followed, and the parsing loops stop.
  bool ok_ = true;
  int errors_ = 0;
};

}  // namespace

// Tests the shape of the bytes: the lead byte gives the length, and the bytes after it must have
// 10 as their top bits. For C3 A9, C3 >> 5 is 6, so two bytes are expected, and A9 >> 6 is 2, so
// it passes. An empty text is valid; a sequence cut off at the end is not.
bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n;
  }
  return true;
}

// Makes a C++ string literal of printable ASCII. Other bytes become three-digit octal escapes,
// which end after three digits, so a digit behind them is not swallowed as it would be with \x:
// the bytes C3 A9 and then "1" give \303\2511. The question mark is escaped so that no trigraph
// can form.
std::string Literal(const std::string& text) {
  std::string out = "\"";
  // The loop variable is unsigned, so bytes from 0x80 up print as at most 377 and the escape fits
  // the buffer.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof(buf), "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

// May be called for several scripts with the same maps; ids must then be unique across all of
// them.
bool ReadRc(const std::string& path, ResourceSet* set, StringMap* strings) {
  return Script(path, set, strings).Run();
}

// The arrays of single resources come first, in an unnamed namespace, because the summary tables
// after them refer to them by name. Rows are positional, so the order of the printed fields must
// match the structs in the included header. std::hex stays on until changed, hence the std::dec
// before the decimal fields.
std::string GenerateTables(const ResourceSet& set) {
  std::ostringstream out;
  out << "#include \"platform/res/ResourceTables.h\"\n\nnamespace platform::res {\nnamespace {\n\n";
  for (const auto& [id, d] : set.dialogs) {
    out << "const DialogItem kItems" << id << "[] = {\n";
    for (const Control& c : d.controls)
      out << "    {" << Literal(c.className) << ", " << Literal(c.text) << ", " << c.textId << "u, " << c.id << "u, 0x"
          << std::hex << c.style << "u, 0x" << c.exStyle << "u" << std::dec << ", " << c.x << ", " << c.y << ", "
          << c.cx << ", " << c.cy << "},\n";
    // C++ has no arrays of length zero, so an empty list gets one filler row. The printed count is
    // still 0, and readers must go by the count.
    if (d.controls.empty()) out << "    {\"\", \"\", 0u, 0u, 0u, 0u, 0, 0, 0, 0},\n";
    out << "};\n";
  }
  for (const auto& [id, m] : set.menus) {
    out << "const MenuItem kMenu" << id << "[] = {\n";
    // A separator prints nullptr in place of a text, which keeps it apart from an item whose text
    // is empty.
    for (const MenuEntry& e : m.items)
      out << "    {" << (e.separator ? "nullptr" : Literal(e.text)) << ", " << e.id << "u, 0x" << std::hex << e.flags
          << std::dec << "u, " << e.depth << "},\n";
    if (m.items.empty()) out << "    {nullptr, 0u, 0u, 0},\n";
    out << "};\n";
  }
  for (const auto& [key, b] : set.binaries) {
    // Kind and id are both in the name, as an id can occur once per kind: kData2_100 and
    // kData14_100 can stand side by side. No filler is needed for data from ReadRc: a bitmap keeps
    // at least 40 bytes, an icon or cursor 22 and a toolbar 8.
    out << "const unsigned char kData" << key.first << "_" << key.second << "[] = {";
    // The cast to int prints each byte as a number; an unsigned char would go out as a character.
    // Lines break after 24 values.
    for (size_t i = 0; i < b.bytes.size(); ++i) out << (i % 24 == 0 ? "\n    " : "") << static_cast<int>(b.bytes[i]) << ",";
    out << "\n};\n";
  }
  // A const at namespace scope is private to its source file by default, so the tables and counts
  // are printed with extern to be reachable from others.
  out << "\n}  // namespace\n\nextern const DialogTemplate kDialogs[] = {\n";
  for (const auto& [id, d] : set.dialogs)
    out << "    {" << id << "u, 0x" << std::hex << d.style << "u, 0x" << d.exStyle << "u" << std::dec << ", " << d.x
        << ", " << d.y << ", " << d.cx << ", " << d.cy << ", " << Literal(d.caption) << ", "
        << (d.hasFont ? Literal(d.fontFace) : "nullptr") << ", " << d.fontSize << ", " << d.menuId << "u, "
        << d.helpId << "u, kItems" << id << ", " << d.controls.size() << "u, " << Literal(d.place.Text()) << "},\n";
  // The same filler rule holds for the summary tables of dialogs, menus and binaries, each
  // followed by its true count.
  if (set.dialogs.empty()) out << "    {0u, 0u, 0u, 0, 0, 0, 0, \"\", nullptr, 0, 0u, 0u, nullptr, 0u, \"\"},\n";
  out << "};\nextern const std::size_t kDialogCount = " << set.dialogs.size() << ";\n\n";
  out << "extern const MenuTemplate kMenus[] = {\n";
  for (const auto& [id, m] : set.menus) out << "    {" << id << "u, kMenu" << id << ", " << m.items.size() << "u},\n";
  if (set.menus.empty()) out << "    {0u, nullptr, 0u},\n";
  out << "};\nextern const std::size_t kMenuCount = " << set.menus.size() << ";\n\n";
  out << "extern const BinaryResource kBinaries[] = {\n";
  // The kind is stored as a plain int, so the generated code needs the cast to turn it into the
  // enum.
  for (const auto& [key, b] : set.binaries)
    out << "    {static_cast<BinaryKind>(" << key.first << "), " << key.second << "u, kData" << key.first << "_"
        << key.second << ", " << b.bytes.size() << "u},\n";
  if (set.binaries.empty()) out << "    {BinaryKind::Bitmap, 0u, nullptr, 0u},\n";
  out << "};\nextern const std::size_t kBinaryCount = " << set.binaries.size() << ";\n\n}  // namespace platform::res\n";
  return out.str();
}

}  // namespace rc
