/*
 * Splits event texts and mail headers into the values the panes show. The contact list and
 * broadcast readers share SplitFields, which copies each field into its own string, so later steps
 * test field indexes rather than walk the raw text. The URL reader looks for just one separator,
 * and the rest are small string cuts. TextAfterBasicInfo alone returns a pointer into the caller's
 * text, which must outlive the result.
 */
#include "messaging/BCPaneTexts.h"

#include <cstdlib>
#include <cstring>

#include "data/BCContact.h"
#include "data/BCUtil.h"

namespace {

constexpr std::size_t kMaxDescription = 511;
constexpr std::size_t kMaxAddress = 99;
constexpr int kMaxBookmarkName = 260;

// The fields of a text, split at every separator (empty ones kept).
std::vector<std::string> SplitFields(const char* text) {
  std::vector<std::string> fields;
  // A null text has no fields, while an empty one has a single empty field. Two separators in a
  // row give an empty field between them.
  if (!text) return fields;
  const char* start = text;
  for (const char* p = text;; ++p) {
    if (*p == kFieldSeparator || *p == '\0') {
      fields.emplace_back(start, static_cast<std::size_t>(p - start));
      if (*p == '\0') break;
      start = p + 1;
    }
  }
  return fields;
}

// A field that holds a number the way the sender wrote it: digits only,
// with an optional sign, and not too long to be one.
bool ReadNumber(const std::string& field, long long* value) {
  std::size_t i = field[0] == '-' || field[0] == '+' ? 1 : 0;
  // A lone sign is refused here, and so is an empty field. Ten digits at most keep the value well
  // inside a long long.
  if (field.size() <= i || field.size() - i > 10) return false;
  for (std::size_t k = i; k < field.size(); ++k)
    if (field[k] < '0' || field[k] > '9') return false;
  *value = std::strtoll(field.c_str(), nullptr, 10);
  return true;
}

std::string Cut(const std::string& text, std::size_t size) {
  return text.size() <= size ? text : text.substr(0, size);
}

}  // namespace

const char* TextAfterBasicInfo(const char* text) {
  if (!text) return "";
  const std::size_t length = std::strlen(text);
  // The extra 1 is the separator. With basic info of 6 bytes in a text of 10, the result starts at
  // offset 7; a skip of 10 or more gives the terminator.
  const std::size_t skip = static_cast<std::size_t>(BasicInfoLength(text)) + 1;
  return skip >= length ? text + length : text + skip;
}

std::vector<BCReceivedContact> ReadContactListText(const char* text, std::size_t maxRows) {
  std::vector<BCReceivedContact> rows;
  const std::vector<std::string> fields = SplitFields(text);
  long long count = 0;
  if (fields.empty() || !ReadNumber(fields[0], &count) || count <= 0) return rows;
  // The limit counts accepted rows, so skipped pairs do not use it up. Pair 0 sits in fields 1 and
  // 2, pair 1 in fields 3 and 4.
  for (std::size_t pair = 0; pair < static_cast<std::size_t>(count) && rows.size() < maxRows; ++pair) {
    const std::size_t at = 1 + 2 * pair;
    if (at >= fields.size()) break;
    long long uin = 0;
    // The number must fit a DWORD and not be zero; its nick is skipped along with it.
    if (!ReadNumber(fields[at], &uin) || uin <= 0 || uin > 0xFFFFFFFFLL) continue;
    BCReceivedContact row;
    row.uin = static_cast<DWORD>(uin);
    if (at + 1 < fields.size()) row.nick = fields[at + 1];
    rows.push_back(row);
  }
  return rows;
}

BCUrlText ReadUrlText(const char* text) {
  BCUrlText out;
  if (!text) return out;
  const char* separator = std::strchr(text, kFieldSeparator);
  char description[kMaxDescription + 1];
  CopyUntil(text, description, kFieldSeparator, sizeof description);
  out.description = description;
  // Taken from the whole text, so a description that was cut short does not affect the address.
  if (separator) out.url = separator + 1;
  return out;
}

BCBroadcastText ReadBroadcastText(const char* text) {
  BCBroadcastText out;
  std::vector<std::string> kept;
  for (std::string& field : SplitFields(text))
    if (!field.empty()) kept.push_back(std::move(field));
  // With fields "x", "", "news" and "link", three are kept: the text is "news", the address
  // "link", and the caption stays empty.
  if (kept.size() > 1) out.text = kept[1];
  if (kept.size() > 2) out.url = kept[2];
  if (kept.size() > 3) out.caption = kept[3];
  return out;
}

std::string AddressFromHeader(const char* from) {
  if (!from) return {};
  std::string text(from);
  const std::size_t open = text.find('<');
  if (open != std::string::npos) {
    const std::size_t close = text.find('>', open + 1);
    // In "Ann <a@b>" the brackets are at 4 and 8, so 8 - 4 - 1 = 3 characters are taken from
    // position 5.
    text = text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  }
  return Cut(text, kMaxAddress);
}

std::string ProposedBookmarkName(const std::string& description, const std::string& url) {
  std::size_t start = description.find_first_not_of(" \t");
  // A description of blanks alone counts as empty, too.
  std::string name = start == std::string::npos ? url : description.substr(start);
  char safe[kMaxBookmarkName];
  SanitizeFileName(name.c_str(), safe, sizeof safe);
  return safe;
}
