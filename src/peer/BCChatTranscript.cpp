/*
 * Keeps the finished chat lines in order; Forget cuts their link to a departing participant while
 * the lines and names stay readable.
 */
#include "peer/BCChatTranscript.h"

bool BCChatLine::WriteTo(std::FILE* file) const {
  return std::fprintf(file, "<%s> %s\n", name ? name->c_str() : "", text.c_str()) >= 0;
}

// The returned reference holds only until the next Add or Clear, as the vector may move its lines.
BCChatLine& BCChatTranscript::Add(BCChatParticipant* participant, const char* name, std::string text) {
  // Lines of one participant share one name copy until he goes.
  std::shared_ptr<const std::string> shared;
  // Searched from the newest line back. A changed name matches nothing and gets a fresh copy, so
  // older lines keep the old name.
  for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
    if (it->participant == participant && it->name && *it->name == (name ? name : "")) {
      shared = it->name;
      break;
    }
  }
  if (!shared) shared = std::make_shared<const std::string>(name ? name : "");
  m_lines.push_back({participant, std::move(shared), std::move(text), false});
  return m_lines.back();
}

void BCChatTranscript::Forget(const BCChatParticipant* participant) {
  std::shared_ptr<const std::string> kept;
  for (BCChatLine& line : m_lines) {
    if (line.participant != participant) continue;
    if (!kept) {
      kept = line.name;
      m_keptNames.push_back(kept);
    }
    line.participant = nullptr;
  }
}

void BCChatTranscript::MarkCleared(const BCChatParticipant* participant) {
  for (BCChatLine& line : m_lines)
    if (line.participant == participant) line.cleared = true;
}

void BCChatTranscript::Clear() {
  m_lines.clear();
  m_keptNames.clear();
}
