#pragma once
// The texts of phone requests and replies between two users. A request is
// subject, location name, area code, number and country, each followed by
// 0xFE, then the kind character; a reply is a text, 0xFE and its kind
// character, and for kind '1' the replier's location as five more fields
// each after a 0xFE (name, area code, country, number, extension). Texts
// from peers are cut at every 0xFE and each field at kPhoneFieldLimit.
#include <string>
#include <vector>

class BCPhoneLocation;
class BCPhoneLocationList;

// What a request asks.
constexpr char PHONE_ASK_MAY_I_CALL = '0';
constexpr char PHONE_ASK_CALL_ME = '1';
// What a reply says.
constexpr char PHONE_REPLY_WILL_CALL = '0';
constexpr char PHONE_REPLY_CALL_ME = '1';
constexpr char PHONE_REPLY_OTHER = '2';
constexpr char PHONE_REPLY_NO_ANSWER = '3';

// The longest field kept of a peer's phone text.
constexpr std::size_t kPhoneFieldLimit = 100;
// The when text of a reply that means at once.
inline constexpr char kPhoneNow[] = "Now";

// A text cut at every 0xFE, each field at most kPhoneFieldLimit bytes.
std::vector<std::string> SplitPhoneFields(const char* text);

struct BCPhoneRequestText {
  std::string subject;
  std::string location, areaCode, number, country;
  // PHONE_ASK_MAY_I_CALL or PHONE_ASK_CALL_ME; 0 for a text of another
  // form, whose whole text is then the subject.
  char kind = 0;
};
BCPhoneRequestText ParsePhoneRequest(const char* text);

struct BCPhoneReplyText {
  std::string text;
  // '0', '1' or '2'; a reply of another kind is read as '2' over its
  // whole text (shown as it came).
  char kind = PHONE_REPLY_OTHER;
  bool hasLocation = false;
  std::string location, areaCode, country, number, extension;
};
BCPhoneReplyText ParsePhoneReply(const char* text);

// The reply: text, 0xFE, kind and, for PHONE_REPLY_CALL_ME with a
// location, its five fields (a missing one empty).
std::string BuildPhoneReplyText(char kind, const std::string& text, const BCPhoneLocation* location);

// The minutes of a when text: 0 for "Now", an empty text or one that is
// not a number of minutes.
int PhoneWhenMinutes(const std::string& when);

// Keeps a user's location as his current one: the location of that name
// takes the fields (an extension only when given) and the current mark,
// which every other loses; a new one is appended when none has the name.
// An empty name keeps nothing.
void KeepCurrentLocation(BCPhoneLocationList* list, const std::string& name, const std::string& areaCode,
                         const std::string& number, const std::string& country, const std::string* extension);
