/*
 * Reads a small text file that names a user and acts on its section: add the user, open a message
 * to him, or open a chat request. ReadUinFile gathers the fields line by line, checks the number,
 * then looks for a known contact before making any record, so one user is not entered twice.
 * Message and chat work on temporary records, while adding puts the user in the address book.
 * WriteUinFile goes the other way and saves the owner's own details as an add file.
 */
#include "core/BCUinFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCFileHead.h"
#include "core/BCOwners.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCSeams.h"
#include "data/BCOwner.h"
#include "data/BCStream.h"
#include "data/BCUtil.h"
#include "platform/system/WinFiles.h"

namespace {

enum Section { NONE, ADD, MESSAGE, CHAT };

// Holds the values as found in the file, cut to length but not yet checked. An empty string stands
// for a field that was missing or thrown away.
struct UinFileFields {
  Section section = NONE;
  std::string nick, last, first, email, number, address;
};

constexpr int kMaxLine = 259;

// Cut to at most max bytes, not inside a UTF-8 sequence.
std::string CutText(const std::string& text, size_t max) {
  if (text.size() <= max) return text;
  // text[n] is the first byte to be dropped; while it is a continuation byte, the cut would split
  // a character. With max 19 and a two-byte character at offsets 18 and 19, n steps back to 18 and
  // the whole character goes.
  size_t n = max;
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return text.substr(0, n);
}

std::string Trim(const std::string& text) {
  size_t from = text.find_first_not_of(" \t\r\n");
  if (from == std::string::npos) return std::string();
  size_t to = text.find_last_not_of(" \t\r\n");
  return text.substr(from, to - from + 1);
}

// The texts with the field separator are emptied.
std::string CleanText(const std::string& text) {
  std::string trimmed = Trim(text);
  // FE separates the fields inside event texts, so a name holding one could be taken for several
  // fields there.
  return trimmed.find('\xFE') != std::string::npos ? std::string() : trimmed;
}

// The next line of text (cut to kMaxLine bytes); false at the end.
bool ReadLine(std::string_view* text, std::string* line) {
  if (text->empty()) return false;
  std::size_t end = text->find('\n');
  std::string_view whole = text->substr(0, end);
  line->assign(whole.substr(0, kMaxLine));
  // Moves past the whole line, not just the part kept, so the tail of an over-long line is not
  // read as a line of its own. A last line without a newline is still returned.
  text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
  return true;
}

Section SectionOf(const std::string& line) {
  if (line.find("[ZEL User]") != std::string::npos) return ADD;
  if (line.find("[ZEL Message User]") != std::string::npos) return MESSAGE;
  if (line.find("[ZEL Chat User]") != std::string::npos) return CHAT;
  return NONE;
}

// The key that starts first in the line takes it.
void TakeField(const std::string& line, UinFileFields* fields) {
  struct Key {
    const char* name;
    std::string UinFileFields::*field;
    size_t max;
  };
  static const Key kKeys[] = {{"NickName=", &UinFileFields::nick, 19},   {"LastName=", &UinFileFields::last, 19},
                              {"FirstName=", &UinFileFields::first, 19}, {"Email=", &UinFileFields::email, 59},
                              {"UIN=", &UinFileFields::number, kMaxLine}, {"Address=", &UinFileFields::address, 299}};
  const Key* best = nullptr;
  size_t bestAt = std::string::npos;
  for (const Key& key : kKeys) {
    // An address matters only to a chat file; elsewhere the key is passed over and cannot hide
    // another one later in the line.
    if (key.field == &UinFileFields::address && fields->section != CHAT) continue;
    size_t at = line.find(key.name);
    // A key that is absent gives npos, which is never below bestAt, so it cannot win. In
    // "NickName=UIN=5" the nick starts first and becomes "UIN=5"; the number is untouched.
    if (at < bestAt) {
      bestAt = at;
      best = &key;
    }
  }
  if (!best) return;
  // A key that comes again in a later line replaces the earlier value.
  fields->*(best->field) = CutText(line.substr(bestAt + std::strlen(best->name)), best->max);
}

// All digits, 1001 to 2147483646.
bool ParseNumber(const std::string& text, DWORD* number) {
  // Ten digits are enough for the largest number allowed and keep the conversion far from
  // overflow.
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (value < 1001 || value > 0x7FFFFFFEull) return false;
  *number = static_cast<DWORD>(value);
  return true;
}

// Reads six unsigned numbers parted by blanks or tabs, each of at most 32 bits. Anything after the
// sixth is ignored.
bool ParseAddress(const std::string& text, unsigned long long out[6]) {
  const char* p = text.c_str();
  for (int i = 0; i < 6; ++i) {
    while (*p == ' ' || *p == '\t') ++p;
    // Checked by hand because strtoull would accept a sign and turn "-1" into a huge value.
    if (*p < '0' || *p > '9') return false;
    char* end = nullptr;
    out[i] = std::strtoull(p, &end, 10);
    if (out[i] > 0xFFFFFFFFull) return false;
    p = end;
  }
  return true;
}

// Returns 0, the refusal result of ReadUinFile, so that a caller can report and leave in one
// statement.
int Refuse(const char* fileName, const char* reason) {
  std::fprintf(stderr, "zel: contact file %s refused: %s\n", fileName ? fileName : "", reason);
  return 0;
}

BCContact* NewRecord(int kind, DWORD number, const UinFileFields& f) {
  auto orNull = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
  return new BCContact(kind, number, orNull(f.nick), orNull(f.first), orNull(f.last), orNull(f.email), AUTH_NOT_GIVEN);
}

BCContact* TemporaryRecord(DWORD number, const UinFileFields& f) {
  // A temporary record that already exists is returned as it is; the names in the file do not
  // overwrite it.
  if (BCContact* record = FindTemporaryContact(number)) return record;
  BCContact* record = NewRecord(KIND_FOUND, number, f);
  record->m_temporary = 1;
  g_TemporaryContacts.Add(record);
  return record;
}

}  // namespace

int ReadUinFile(const char* fileName, int bringToFront) {
  if (!g_CurrentOwner || g_CurrentOwner->m_registrationState == 0 || g_CurrentOwner->m_number == 0)
    return Refuse(fileName, "no owner is logged in");
  std::string contents;
  if (!ReadFileHead(fileName, kUinFileReadMax, &contents))
    return Refuse(fileName, "it is no regular file that can be read");
  UinFileFields fields;
  std::string line;
  std::string_view text = contents;
  while (ReadLine(&text, &line)) {
    // Lines before the first section line are skipped, fields among them. That first section
    // decides; a later one is searched for fields like any other line.
    if (fields.section == NONE) {
      fields.section = SectionOf(line);
      continue;
    }
    TakeField(line, &fields);
  }
  if (fields.section == NONE) return Refuse(fileName, "it has no section line");
  DWORD number = 0;
  if (!ParseNumber(Trim(fields.number), &number)) return Refuse(fileName, "its number is not one of a user");
  fields.email = CleanText(fields.email);
  fields.nick = CleanText(fields.nick);
  fields.first = CleanText(fields.first);
  fields.last = CleanText(fields.last);
  if (number == g_CurrentOwner->m_number) return Refuse(fileName, "it names the owner himself");

  // For a contact already known, the file only chooses what to open; its names, e-mail and address
  // are not used.
  if (BCContact* known = FindUserExceptKind(number, -1)) {
    switch (fields.section) {
      case MESSAGE:
        OpenMessageSend(known);
        return 1;
      case CHAT:
        OpenChatRequestSend(known, "");
        return 1;
      default:
        if (known->m_windows.HasKind(WK_USER_NOTICE)) return Refuse(fileName, "its user's notice is open");
        ShowContactNotice(known, NOTICE_ALREADY_LISTED, 0);
        return 1;
    }
  }
  if (fields.section == MESSAGE) {
    OpenMessageSend(TemporaryRecord(number, fields));
    return 1;
  }
  if (fields.section == CHAT) {
    unsigned long long address[6];
    // Taken, with nothing more done: there is no way to reach him.
    if (!ParseAddress(fields.address, address)) return 1;
    BCContact* record = TemporaryRecord(number, fields);
    record->m_ip = static_cast<DWORD>(address[0]);
    // A real address of 0 means none was given, and the first address stands in for it.
    record->m_realIp = address[1] != 0 ? static_cast<DWORD>(address[1]) : record->m_ip;
    record->m_port = static_cast<int>(address[2]);
    record->m_connection = static_cast<BYTE>(address[3]);
    record->m_protocolVersion = static_cast<WORD>(address[4]);
    record->m_protocolVersion2 = static_cast<short>(address[5]);
    OpenChatRequestSend(record, "");
    return 1;
  }
  // An address-book entry is reused instead of being doubled. If it exists and there is no
  // connection, nothing is sent or shown, yet the file counts as taken.
  BCContact* record = FindAddressBookContact(number);
  if (!record) {
    record = NewRecord(KIND_ADDRESS_BOOK, number, fields);
    InsertContact(record, 0, 1);
    if (IsConnected())
      AddUserToList(record, 0);
    else
      ShowContactNotice(record, NOTICE_ADDED_TO_ADDRESS_BOOK, 0);
  } else if (IsConnected()) {
    AddUserToList(record, 0);
  }
  // Reached only when adding a user who was not known; the message and chat branches have returned
  // before this.
  if (bringToFront) mainwnd::BringToFront();
  return 1;
}

int WriteUinFile() {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || owner->m_number == 0) return 0;
  char folder[MAX_PATH];
  if (!GetUinDirSetting(folder, sizeof folder) || !*folder) return 0;
  auto text = [](const char* s) { return s ? s : ""; };
  char body[512];
  std::snprintf(body, sizeof body, "[ZEL User]\nUIN=%u\nEmail=%s\nNickName=%s\nFirstName=%s\nLastName=%s\n",
                owner->m_number, text(owner->m_email), text(owner->m_nick), text(owner->m_firstName),
                text(owner->m_lastName));
  char path[MAX_PATH + 32];
  std::snprintf(path, sizeof path, "%s\\%u.uin", folder, owner->m_number);
  // The temporary file lies in the same folder, so the final move is a plain rename on one volume.
  std::string fresh = std::string(path) + ".new";
  FILE* file = platform::OpenStreamFile(fresh.c_str(), TAG_WRIT);
  if (!file) return 0;
  bool written = std::fputs(body, file) >= 0;
  // fclose stands first so that the file is closed even after a failed write. Its result counts
  // too, because buffered text may reach the disk only at this point.
  written = std::fclose(file) == 0 && written;
  // The old file stays whole until the new one is complete.
  if (!written || !MoveFileEx(fresh.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
    DeleteFile(fresh.c_str());
    return 0;
  }
  return 1;
}
