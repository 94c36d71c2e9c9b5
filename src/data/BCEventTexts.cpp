// The history texts and one-line summaries of every event kind.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCEventTexts.h"
#include "data/BCUtil.h"
#include "platform/res/WinResources.h"

namespace {

// Parts the fields inside an event's text. The functions below find a field by its position alone,
// so the order of the fields is part of each kind's format.
constexpr char kSeparator = static_cast<char>(0xFE);

// Cuts the text at each separator and keeps empty fields, so that positions stay stable: "a", two
// separators and "b" give "a", "" and "b". A null text gives no fields, an empty text gives one
// empty field.
std::vector<std::string> SplitFields(const char* text) {
  std::vector<std::string> fields;
  if (text == nullptr) return fields;
  const char* start = text;
  // The loop has no end condition because the terminator must also close the last field; the break
  // comes after that field is stored.
  for (const char* p = text;; ++p) {
    if (*p == kSeparator || *p == '\0') {
      fields.emplace_back(start, p);
      if (*p == '\0') break;
      start = p + 1;
    }
  }
  return fields;
}

// A field past the end reads as empty, so callers can ask for any position in a short text without
// checking the count first.
std::string FieldAt(const std::vector<std::string>& fields, size_t i) {
  return i < fields.size() ? fields[i] : std::string();
}

std::string Text(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// The part of a notice's text after its basic-info block and separator.
std::string MessagePart(const char* text) {
  if (text == nullptr) return std::string();
  size_t length = std::strlen(text);
  // The 1 steps over the separator after the block. When nothing follows it, start is not below
  // length and the result is empty: a block of 10 in a text of 11 characters gives start 11.
  size_t start = static_cast<size_t>(BasicInfoLength(text)) + 1;
  return start < length ? std::string(text + start) : std::string();
}

// Returns the line at a zero-based index. A carriage return ends a line, with or without a line
// feed after it; a line feed alone does not. In "a\r\nb", index 1 finds the return at 1, moves
// begin to 2, skips the line feed and returns "b". An index past the last line gives an empty
// text.
std::string LineAt(const std::string& text, int index) {
  size_t begin = 0;
  for (int i = 0; i < index; ++i) {
    size_t cr = text.find('\r', begin);
    if (cr == std::string::npos) return std::string();
    begin = cr + 1;
    if (begin < text.size() && text[begin] == '\n') ++begin;
  }
  // Without a further carriage return, find gives npos, and npos minus begin is still longer than
  // the rest, so substr takes everything to the end. begin may equal the size, which substr
  // answers with an empty text.
  std::string line = text.substr(begin, text.find('\r', begin) - begin);
  if (line.size() > 511) line.resize(511);
  return line;
}

// The buffer starts out empty so that a phrase that puts nothing into it comes back as an empty
// text instead of uninitialised bytes.
std::string LoadPhrase(unsigned id) {
  char buffer[256] = "";
  LoadString(nullptr, id, buffer, sizeof buffer);
  return buffer;
}

// Fills up to four %s places. The format has to be one of the code's own literals and message text
// has to come in as an argument, so that a percent sign typed by a user is not read as a
// conversion. Surplus arguments are ignored.
std::string Format(const char* format, const std::string& a, const std::string& b = "",
                   const std::string& c = "", const std::string& d = "") {
  // The format's length still counts the two characters of each %s, so the sum is enough as long
  // as each argument is used once. "%s!" with "abc" reserves 3 + 3 + 1 = 7 bytes and needs 5.
  std::vector<char> out(std::strlen(format) + a.size() + b.size() + c.size() + d.size() + 1);
  std::snprintf(out.data(), out.size(), format, a.c_str(), b.c_str(), c.c_str(), d.c_str());
  return out.data();
}

// An empty text leaves the buffer exactly as it was, without writing a terminator, so a caller
// that may meet a kind without a text has to set the buffer beforehand.
void Put(char* buffer, int size, const std::string& text) {
  if (text.empty() || size <= 0) return;
  CopyTextCut(buffer, static_cast<std::size_t>(size), text);
}

// Used for sent messages and URLs. Results without a case, among them the -1 that a new event
// starts with, add nothing.
std::string ResultSuffix(int result) {
  switch (result) {
    case 4: return "\r\nAnd the user was away";
    case 12: return "\r\nAnd the user was busy and it went to his/her InBox";
    case 14: return "\r\nAnd the user was out";
    default: return "";
  }
}

// Result 0 selects the first wording and 3 the second, whatever the caller passes: for a URL these
// are the bookmark and the browser. Other results add nothing.
std::string AddedSuffix(int result, const char* list, const char* book) {
  if (result == 0) return list;
  if (result == 3) return book;
  return "";
}

// Field 0 is the subject, 1 the location, 3 the number and 5 the flag that selects the layout.
// Flag "1" leaves out location and number. With fewer than six fields the flag reads as empty and
// so the result is empty too.
std::string PhoneDetails(const char* text) {
  std::vector<std::string> f = SplitFields(text);
  std::string flag = FieldAt(f, 5);
  if (flag == "0")
    return Format("%s\r\nSubject:%s\r\nLocation:%s\r\nNumber:%s", LoadPhrase(IDS_PHONE_MAY_I_CALL),
                  FieldAt(f, 0), FieldAt(f, 1), FieldAt(f, 3));
  if (flag == "1") return Format("%s\r\nSubject:%s", LoadPhrase(IDS_PHONE_PLEASE_CALL), FieldAt(f, 0));
  return "";
}

// Field 0 holds the count and pairs follow it: contact i has its uin at 1 + 2i and its nickname at
// 2 + 2i.
std::string ContactLines(const char* text) {
  std::vector<std::string> f = SplitFields(text);
  int count = std::atoi(FieldAt(f, 0).c_str());
  std::string lines;
  // The count comes from the text and may promise more than follows, so the uin field must exist
  // as well. Fields "2", "111", "A" have size 3: i = 0 needs 2 and passes, i = 1 needs 4 and
  // stops. A missing last nickname prints as empty.
  for (int i = 0; i < count && 2 + 2 * static_cast<size_t>(i) <= f.size(); ++i)
    lines += Format("Nickname:  %s , Uin: %s\r\n", FieldAt(f, 2 + 2 * i), FieldAt(f, 1 + 2 * i));
  return lines;
}

// Selects the wording by kind, then by direction. Sent and received are tested by name, and the
// two send-later directions take the remaining branch. Chat, file and external request classes
// override GetHistoryText and do not come through here. A kind without a case gives an empty text,
// which Put does not write.
std::string HistoryOf(const BCEventRecord& e) {
  const int dir = e.m_direction;
  const std::string text = Text(e.m_text);
  std::vector<std::string> f = SplitFields(e.m_text);
  switch (e.m_kind) {
    case EVT_MESSAGE:
      // The outcome is added in the sent branch alone; a message still waiting to be sent has none
      // yet.
      if (dir == EVENT_DIR_SENT) return Format("You have sent a message!\r\n%s", text) + ResultSuffix(e.m_result);
      if (dir != EVENT_DIR_RECEIVED) return Format("Your message will be sent!\r\n%s", text);
      return Format("You have received a message!\r\n%s", text);
    case EVT_URL:
      // The text holds the description in field 0 and the address in field 1, so the two are
      // printed in reverse order.
      if (dir == EVENT_DIR_SENT)
        return Format("You have sent a URL request.\r\nURL:%s\r\nURL's description: %s\r\n", FieldAt(f, 1), FieldAt(f, 0)) +
               ResultSuffix(e.m_result);
      if (dir != EVENT_DIR_RECEIVED)
        return Format("Your URL request will be sent.\r\nURL:%s\r\n URL's description: %s\r\n", FieldAt(f, 1), FieldAt(f, 0));
      return Format("You have a received a URL request.\r\nURL:%s\r\n URL's description: %s\r\n", FieldAt(f, 1), FieldAt(f, 0)) +
             AddedSuffix(e.m_result, "It was added to your bookmark's file", "You opened it in your browser");
    case EVT_FUTURE_USER_REGISTERED:
      return "The user had registered to the ZEL network.\r\n" +
             AddedSuffix(e.m_result, "You have added him/her to your Contact List", "You have added him/her to your address book");
    case EVT_AUTH_REQUEST: {
      // The reason follows the basic-info block and has to be separated from it. A denial, below,
      // uses its whole text as the reason.
      std::string reason = MessagePart(e.m_text);
      if (dir == EVENT_DIR_SENT)
        return Format("You have asked the user authorization to add him/her to your Contact List\r\nThe following reason for the authorize request was given\r\n %s\r\n", reason);
      if (dir != EVENT_DIR_RECEIVED)
        return Format("You wish to request the user's authorization to add him/her to your Contact List\r\nThe reason for the authorization request :\r\n %s\r\n", reason);
      std::string out = Format("You have received an authorize request\r\nThe following reason for the authorize request was given\r\n %s\r\n", reason);
      // Result 0 means authorized and 1 denied. The starting value -1 adds neither line, so an
      // unanswered request shows just its reason.
      if (e.m_result == 0) out += "You have authorized him/her to add you to his/her Contact List";
      if (e.m_result == 1) out += "You have denied the user's request to add you to his/her Contact List";
      return out;
    }
    case EVT_AUTH_DENIED: {
      std::string reason = text.empty() ? "No reason was given" : "The following reason was given:\r\n" + text;
      if (dir != EVENT_DIR_RECEIVED) return "You wish to deny the user's request to add you to his/her Contact List\r\n" + reason;
      return "The user has denied your request to add him/her to your Contact List\r\n" + reason;
    }
    case EVT_AUTH_GRANTED:
      if (dir != EVENT_DIR_RECEIVED) return "You want to accept the user's request to add you to his/her Contact List";
      return "The user has accepted your request to add him/her to your Contact List";
    case EVT_SYSTEM_MESSAGE: return Format("You have received a message!\r\n%s", MessagePart(e.m_text));
    case EVT_ASKED_TO_BE_ADDED:
      return "The user has asked to be added to your Contact List\r\n" +
             AddedSuffix(e.m_result, "You added him/her to your Contact List", "You added him/her to your address book");
    case EVT_ADDED_YOU:
      return "The user has added you to his/her Contact List\r\n" +
             AddedSuffix(e.m_result, "You added him/her to your Contact List", "You added him/her to your address book");
    case EVT_PAGER_MESSAGE: return Format("You have received a flk message!\r\n%s", MessagePart(e.m_text));
    case EVT_POSTRUNE_MESSAGE: return Format("You have received an postrune message!\r\n%s", MessagePart(e.m_text));
    case EVT_EMAIL_NOTICE:
      // The message part is itself the number of emails, which is why it is placed before
      // "email(s)".
      return Format("ZEL has notified you about new email\r\n%s email(s)", MessagePart(e.m_text)) +
             (e.m_result == 0 ? "You launched your E-Mailer" : "");
    case EVT_CONTACTS:
      // Field 0 is the count shown in the heading; ContactLines reads the same field again to
      // limit its list.
      if (dir != EVENT_DIR_RECEIVED)
        return Format("You sent a contact list message!\r\nContact Sent :  %s\r\n", FieldAt(f, 0)) + ContactLines(e.m_text);
      return Format("You received a contact list!\r\nContact Received :  %s\r\n", FieldAt(f, 0)) + ContactLines(e.m_text);
    case EVT_PHONE_REQUEST:
      if (dir != EVENT_DIR_RECEIVED) return "You sent a phone request!\r\n" + PhoneDetails(e.m_text);
      // A reminder's text is shown whole, not split into fields, so this case has to be caught
      // before PhoneDetails, which would look for a flag in field 5.
      if (e.m_reminderFlag) return Format("Reminder for a phone request.\r\n%s", text);
      return "You received a phone request!\r\n" + PhoneDetails(e.m_text);
    case EVT_PHONE_REPLY:
      if (dir != EVENT_DIR_RECEIVED) return "You sent a phone request!\r\n" + PhoneDetails(e.m_text);
      return "You received a phone request!\r\n" + PhoneDetails(e.m_text);
    case EVT_PHONE_DETAILS_REQUEST: return "You received a phone info request!";
    case EVT_REMINDER: return Format("You received a reminder message.\r\n%s", text);
    default: return "";
  }
}

// Selects like HistoryOf but keeps to one line: message texts are reduced by LineAt to a single
// line of at most 511 characters, and the result of the event is left out.
std::string SummaryOf(const BCEventRecord& e) {
  const int dir = e.m_direction;
  const std::string text = Text(e.m_text);
  std::vector<std::string> f = SplitFields(e.m_text);
  switch (e.m_kind) {
    case EVT_MESSAGE: return LineAt(text, 0);
    case EVT_CHAT_REQUEST: return "Chat Request";
    case EVT_URL: return e.m_reminderFlag ? LineAt(text, 0) : Format("URL:%s", FieldAt(f, 1));
    case EVT_FUTURE_USER_REGISTERED: return "The user had registered to the ZEL network.";
    case EVT_AUTH_REQUEST:
      if (dir == EVENT_DIR_SENT) return "You have asked the user authorization to add him/her to your Contact List";
      if (dir != EVENT_DIR_RECEIVED) return "You wish to request the user's authorization to add him/her to your Contact List";
      return "You have received an authorize request";
    case EVT_AUTH_DENIED:
      if (dir != EVENT_DIR_RECEIVED) return "You wish to deny the user's request to add you to his/her Contact List";
      return "The user has denied your request to add him/her to your Contact List";
    case EVT_AUTH_GRANTED:
      if (dir != EVENT_DIR_RECEIVED) return "You want to accept the user's request to add you to his/her Contact List";
      return "The user has accepted your request to add him/her to your list";
    case EVT_SYSTEM_MESSAGE:
    case EVT_POSTRUNE_MESSAGE: return LineAt(MessagePart(e.m_text), 0);
    case EVT_ASKED_TO_BE_ADDED: return "The user has asked to be added to your Contact List";
    case EVT_ADDED_YOU: return "The user has added you to his/her Contact List";
    // Takes the second line, where the kinds above take the first. A message part of one line
    // therefore gives an empty summary.
    case EVT_PAGER_MESSAGE: return LineAt(MessagePart(e.m_text), 1);
    case EVT_EMAIL_NOTICE: return "ZEL has notified you about new email";
    case EVT_CONTACTS:
      return Format(dir != EVENT_DIR_RECEIVED ? "Contacts sent: %s" : "Contacts received: %s", FieldAt(f, 0));
    case EVT_PHONE_REQUEST: {
      if (e.m_reminderFlag) return LineAt(text, 0);
      // The subject is preferred; the phrase for the flag stands in when the subject is empty.
      std::string subject = FieldAt(f, 0);
      if (!subject.empty()) return subject;
      std::string flag = FieldAt(f, 5);
      if (flag == "0") return LoadPhrase(IDS_PHONE_MAY_I_CALL);
      if (flag == "1") return LoadPhrase(IDS_PHONE_PLEASE_CALL);
      return "";
    }
    case EVT_PHONE_REPLY: return "Phone Reply";
    case EVT_PHONE_DETAILS_REQUEST: return "Phone Locations Info Request";
    case EVT_REMINDER: {
      // Falls back to the number when the contact is not found or has no display name. The null
      // test is needed because a std::string cannot be made from a null pointer.
      BCContact* contact = FindContact(e.m_number);
      if (contact != nullptr && contact->GetDisplayName() != nullptr)
        return Format("Reminder Message From %s", contact->GetDisplayName());
      return Format("Reminder Message From %s", std::to_string(e.m_number));
    }
    default: return "";
  }
}

enum class Side { Sent, WillBeSent, Received };

// Folds both send-later directions into one side. Any other value than sent or received lands
// there too.
Side SideOf(int direction) {
  if (direction == EVENT_DIR_SENT) return Side::Sent;
  if (direction == EVENT_DIR_RECEIVED) return Side::Received;
  return Side::WillBeSent;
}

// One result with its wording for each side; null means that the side has no wording for it. The
// last row of a table is the fallback: its result is not compared, and both its texts must be set
// because they are returned unchecked.
struct Outcome {
  int result;
  const char* sent;
  const char* received;
};

// In the chat table, result 4 finds its row. Result 1 finds none and gets the last row. Result 7
// on the sent side finds a row with null, leaves the loop and gets the last row as well, as does
// the -1 of a new event.
const char* OutcomeLine(const Outcome* table, size_t n, int result, bool sent) {
  const Outcome* other = &table[n - 1];
  for (size_t i = 0; i + 1 < n; ++i) {
    if (table[i].result != result) continue;
    const char* line = sent ? table[i].sent : table[i].received;
    if (line != nullptr) return line;
    break;
  }
  return sent ? other->sent : other->received;
}

// New results go above the last row, which has to stay last because OutcomeLine takes it as the
// fallback.
const Outcome kChatOutcomes[] = {
    {0, "The user has accepted your chat request.", "You have accepted a chat request."},
    {4, "The user was away.", "A chat request was received while you were away."},
    {5, "You were disconnected before the user answered your chat request", "You were disconnected before you answered the chat request"},
    {6, "The user left before answering your chat request", "User left before you answered their chat request"},
    {7, nullptr, "User has canceled the chat request before you answered it"},
    {8, "You have canceled the chat request before the user answered it", nullptr},
    {11, nullptr, "A chat request was received while you were busy."},
    {12, "The user was busy and the request went to his/her InBox.", nullptr},
    {-1, "The user has denied your chat request.", "You have denied a chat request."},
};

// Has one result more than the chat table: 2, for a missing program.
const Outcome kExternalOutcomes[] = {
    {0, "You have sent an external request and it was accepted.", "You have accepted an external request."},
    {2, "The user did not have an external program.", "You did not have an external program."},
    {4, "The user was away", "An external request was received while you were away."},
    {5, "You were disconnected before the user answered the external request", "You were disconnected before you answered the external request"},
    {6, "The user left before he answered your external request", "User left before you answered their external request"},
    {7, nullptr, "User has canceled the external request before you answered it"},
    {8, "You have canceled the external request before the user answered it", nullptr},
    {11, nullptr, "An external request was received while you were busy."},
    {12, "The user was busy and the request went to his/her InBox.", nullptr},
    {-1, "The user has denied your external request.", "You have denied an external request."},
};

// The received texts of 5, 6 and 7 have no full stop, which GetSummary relies on when it appends
// the file names after one.
const Outcome kFileOutcomes[] = {
    {0, "You have sent a file request and it was accepted.", "You have accepted a file request."},
    {4, "You have sent a file request but the user was away.", "A file request was received while you were away."},
    {5, "You were disconnected before the user answered the file request", "You were disconnected before you answered the file request"},
    {6, "User left before he answered your file request", "User left before you answered their file request"},
    {7, nullptr, "User has canceled the file request before you answered it"},
    {8, "you have canceled the file request before the user answered it", nullptr},
    {11, nullptr, "A file request was received while you were N/A."},
    {12, "The user was busy and the request went to his/her InBox.", nullptr},
    {-1, "The user has denied your file request.", "You have denied a file request."},
};

template <size_t N>
std::string Line(const Outcome (&table)[N], const BCEventRecord& e) {
  // A side of WillBeSent would read as received here, so callers deal with that side before they
  // ask for a line.
  return OutcomeLine(table, N, e.m_result, SideOf(e.m_direction) == Side::Sent);
}

}  // namespace

void BCEventRecord::GetHistoryText(char* buffer, int size) { Put(buffer, size, HistoryOf(*this)); }

void BCEventRecord::GetSummary(char* buffer, int size) { Put(buffer, size, SummaryOf(*this)); }

void BCChatRequestEvent::GetHistoryText(char* buffer, int size) {
  // A request that is still to be sent has no result to look up, so the table is bypassed.
  std::string line = SideOf(m_direction) == Side::WillBeSent ? "Your chat request will be sent" : Line(kChatOutcomes, *this);
  Put(buffer, size,
      line + Format("\r\nThe following reason for a chat request was given: \r\n %s\r\n", Text(m_text)));
}

void BCChatRequestEvent::GetSummary(char* buffer, int size) {
  switch (SideOf(m_direction)) {
    // The sent side states just the fact; how the request ended is told by the history text.
    case Side::Sent: Put(buffer, size, "You have sent a chat request."); break;
    case Side::WillBeSent: Put(buffer, size, "Your chat request will be sent"); break;
    case Side::Received: Put(buffer, size, Line(kChatOutcomes, *this)); break;
  }
}

void BCExternalRequestEvent::GetHistoryText(char* buffer, int size) {
  std::string line = SideOf(m_direction) == Side::WillBeSent ? "Your external request will be sent" : Line(kExternalOutcomes, *this);
  Put(buffer, size,
      line + Format("\r\n External application: \r\n%s\r\nThe following reason for an external request was given: \r\n%s\r\n",
                    Text(m_appName), Text(m_text)));
}

void BCExternalRequestEvent::GetSummary(char* buffer, int size) {
  const std::string name = Text(m_appName);
  std::string out;
  switch (SideOf(m_direction)) {
    case Side::Sent: out = Format("You have sent an external request for %s", name); break;
    case Side::WillBeSent: out = Format("Your external request for %s will be sent", name); break;
    case Side::Received:
      switch (m_result) {
        case 0: out = Format("You have accepted an external request for %s.", name); break;
        case 2: out = Format("You did not have an external program :  %s.", name); break;
        case 4: out = Format("An external request was received while you were away for %s.", name); break;
        // The table's wording for these results does not name the program. The other results are
        // spelled out here so that the name can be put in, and an unlisted result reads as denied,
        // as in the table's last row.
        case 5: case 6: case 7: case 11: out = Line(kExternalOutcomes, *this); break;
        default: out = Format("You have denied an external request for %s.", name); break;
      }
      break;
  }
  Put(buffer, size, out);
}

void BCFileRequestEvent::GetHistoryText(char* buffer, int size) {
  std::string line = SideOf(m_direction) == Side::WillBeSent ? "Your file request will be sent" : Line(kFileOutcomes, *this);
  char sizeText[64];
  FormatByteSize(m_totalSize, sizeText, sizeof sizeText);
  Put(buffer, size,
      line + Format("\r\nFile(s) Name:%s\r\nFile(s) Size: %s\r\nFile(s) description:\r\n %s\r\n", Text(m_fileNames), sizeText, Text(m_text)));
}

void BCFileRequestEvent::GetSummary(char* buffer, int size) {
  std::string line;
  switch (SideOf(m_direction)) {
    case Side::Sent: line = "You have sent a file request"; break;
    case Side::WillBeSent: line = "Your file request will be sent"; break;
    case Side::Received:
      // The lines written here drop the full stop that the table's rows carry, because the file
      // names are appended after one: result 4 gives "A file request was received while you were
      // away. File(s) Name:a.txt". The rows for 5, 6 and 7 have none and can be used as they are.
      switch (m_result) {
        case 0: line = "You have accepted a file request"; break;
        case 4: line = "A file request was received while you were away"; break;
        case 5: case 6: case 7: line = Line(kFileOutcomes, *this); break;
        case 11: line = "A file request was received while you were N/A."; break;
        default: line = "You have denied a file request"; break;
      }
      break;
  }
  Put(buffer, size, line + Format(". File(s) Name:%s", Text(m_fileNames)));
}
