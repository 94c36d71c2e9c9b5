#pragma once
// BCChatTranscript: the completed lines of a chat in order, each with the
// participant that wrote it and that participant's name; a participant that
// goes leaves a kept copy of his name behind for his lines.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class BCChatParticipant;

struct BCChatLine {
  BCChatParticipant* participant;  // null once he was deleted
  std::shared_ptr<const std::string> name;
  std::string text;
  bool cleared = false;

  // "<name> text" and a line end.
  bool WriteTo(std::FILE* file) const;
};

class BCChatTranscript {
 public:
  BCChatLine& Add(BCChatParticipant* participant, const char* name, std::string text);
  // The participant's lines keep a copy of his name and lose him.
  void Forget(const BCChatParticipant* participant);
  void MarkCleared(const BCChatParticipant* participant);
  void Clear();
  int Count() const { return static_cast<int>(m_lines.size()); }
  const BCChatLine& At(int i) const { return m_lines[static_cast<size_t>(i)]; }
  const std::vector<BCChatLine>& Lines() const { return m_lines; }
  int KeptNames() const { return static_cast<int>(m_keptNames.size()); }

 private:
  std::vector<BCChatLine> m_lines;
  std::vector<std::shared_ptr<const std::string>> m_keptNames;
};
