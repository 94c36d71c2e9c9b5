/*
 * Expands a mail text with placeholders. Load or SetText stores the text and Parse notes where
 * each known placeholder stands; BuildFor then joins the stretches between them with the owner's
 * values. The stored text is never altered by that, so one template can be expanded again for
 * other fields.
 */
#include "integration/BCMessageTemplate.h"

#include <fstream>
#include <iterator>

namespace {

int FieldOf(char letter) {
  switch (letter) {
    case 'H': return BCMessageTemplate::kNick;
    case 'F': return BCMessageTemplate::kFirst;
    case 'L': return BCMessageTemplate::kLast;
    case 'U': return BCMessageTemplate::kNumber;
    case 'E': return BCMessageTemplate::kEmail;
    case 'C': return BCMessageTemplate::kComment;
    case 'X': return BCMessageTemplate::kFullName;
    default: return -1;
  }
}

std::string ValueOf(int field, const BCMailFields& f) {
  switch (field) {
    case BCMessageTemplate::kNick: return f.nick;
    case BCMessageTemplate::kFirst: return f.first;
    case BCMessageTemplate::kLast: return f.last;
    case BCMessageTemplate::kNumber: return std::to_string(f.number);
    case BCMessageTemplate::kEmail: return f.email;
    case BCMessageTemplate::kComment: return f.comment;
    // The full name ends up here.
    default: return FullNameFor(f);
  }
}

}  // namespace

std::string FullNameFor(const BCMailFields& f) {
  if (!f.first.empty() && !f.last.empty()) return f.first + " " + f.last;
  if (!f.first.empty()) return f.first;
  if (!f.last.empty()) return f.last;
  if (!f.nick.empty()) return f.nick;
  if (!f.email.empty()) return f.email;
  return "Subscriber #" + std::to_string(f.number) + " on the ZEL Network";
}

int BCMessageTemplate::Load(const char* path) {
  // Cleared before the path is looked at, so a failed load leaves no old template behind.
  m_text.clear();
  m_expansion.clear();
  m_placeholders.clear();
  m_loaded = false;
  if (!path || !*path) return 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  m_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A file of no bytes is no template.
  if (m_text.empty()) return 0;
  m_loaded = true;
  Parse();
  return 1;
}

void BCMessageTemplate::SetText(const std::string& text) {
  m_text = text;
  m_expansion.clear();
  // Unlike in Load, an empty text counts as a template here.
  m_loaded = true;
  Parse();
}

void BCMessageTemplate::Parse() {
  m_placeholders.clear();
  // Stopping one short leaves a final "%" as plain text, and i + 1 also copes with an empty text.
  for (size_t i = 0; i + 1 < m_text.size(); ++i) {
    if (m_text[i] != '%') continue;
    int field = FieldOf(m_text[i + 1]);
    if (field >= 0) m_placeholders.push_back({static_cast<int>(i), field});
    // This holds for unknown letters too: in "%%H" the second "%" is skipped, so the whole stays
    // as it is.
    ++i;  // the search goes on after the letter
  }
}

int BCMessageTemplate::BuildFor(const BCMailFields& fields) {
  if (!m_loaded) return 0;
  std::string out;
  size_t at = 0;
  for (const Placeholder& p : m_placeholders) {
    // For "Hi %F!" and "Ann" the offset is 3: "Hi " is copied, "Ann" added, and at becomes 5,
    // where the "!" follows. Inserted values are not searched for placeholders.
    out.append(m_text, at, static_cast<size_t>(p.offset) - at);
    out += ValueOf(p.field, fields);
    at = static_cast<size_t>(p.offset) + 2;
  }
  out.append(m_text, at, std::string::npos);
  m_expansion = std::move(out);
  return 1;
}
