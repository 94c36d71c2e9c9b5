// The phone reply's text as a peer receives it, phone texts from peers of
// every shape (cut at each 0xFE, long fields, unknown kinds), the when
// texts that make reminders, the locations a request or reply leaves with
// the user, and the failure choice of a reply that could not be sent.
#include <gtest/gtest.h>

#include <string>

#include "core/BCLoginFlow.h"
#include "data/BCNumberedRecords.h"
#include "messaging/BCSendMessages.h"
#include "phone/BCPhoneReplyText.h"
#include "phone/BCSendingPhoneReplyDialog.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

// Kept as a separate string because a hex escape takes in every hex digit after it: "\xFE"
// followed directly by "a" or "1" in one literal would be read as a single longer escape.
const std::string FE = "\xFE";

// A reply is its text, a separator and a kind digit. Only a call-me reply with a location goes on
// with name, area code, country, number and extension. Country precedes number here, the reverse
// of the constructor: Office is built with "5678", "Israel" and written as "Israel", then "5678".
// Other kinds ignore a location they are given.
TEST(PhoneReplyText, EachKindIsWrittenAsThePeerReadsIt) {
  BCPhoneLocation office("Office", "040", "5678", "Israel", "", "1", "011", 1, 0, nullptr);
  BCPhoneLocation bare;
  struct Case {
    const char* name;
    char kind;
    std::string text;
    const BCPhoneLocation* location;
    std::string wire;
  };
  const Case cases[] = {
      {"will call now", PHONE_REPLY_WILL_CALL, "Now", nullptr, "Now" + FE + "0"},
      {"will call in 15", PHONE_REPLY_WILL_CALL, "15", &office, "15" + FE + "0"},
      {"call me, no extension keeps its separator", PHONE_REPLY_CALL_ME, "Now", &office,
       "Now" + FE + "1" + FE + "Office" + FE + "040" + FE + "Israel" + FE + "5678" + FE},
      {"call me, nothing set: five empty fields", PHONE_REPLY_CALL_ME, "5", &bare, "5" + FE + "1" + FE + FE + FE + FE + FE},
      {"call me without a location", PHONE_REPLY_CALL_ME, "10", nullptr, "10" + FE + "1"},
      {"other text", PHONE_REPLY_OTHER, "I am busy now.", nullptr, "I am busy now." + FE + "2"},
      {"no answer", PHONE_REPLY_NO_ANSWER, "", &office, FE + "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuildPhoneReplyText(c.kind, c.text, c.location), c.wire);
  }
  EXPECT_EQ(BuildPhoneReplyText(PHONE_REPLY_NO_ANSWER, "", nullptr).size(), 2u) << "exactly FE 33";
}

// Every field has a different value, so two fields swapped between writer and reader would show
// up.
TEST(PhoneReplyText, ARepliedLocationComesBackField_by_field) {
  BCPhoneLocation cabin("Cabin", "718", "5559876", "USA", "", "1", "011", 1, 0, "22");
  const BCPhoneReplyText reply = ParsePhoneReply(BuildPhoneReplyText(PHONE_REPLY_CALL_ME, "25", &cabin).c_str());
  EXPECT_EQ(reply.kind, PHONE_REPLY_CALL_ME);
  EXPECT_EQ(reply.text, "25");
  ASSERT_TRUE(reply.hasLocation);
  EXPECT_EQ(reply.location, "Cabin");
  EXPECT_EQ(reply.areaCode, "718");
  EXPECT_EQ(reply.country, "USA");
  EXPECT_EQ(reply.number, "5559876");
  EXPECT_EQ(reply.extension, "22");
}

// Each text goes through both parsers. A request needs six fields with a last one of "0" or "1"; a
// reply has its kind in the second field, and kind 1 needs seven fields in all. Anything else
// becomes plain text with spaces for the separators: "5", "1", "a", "b" names kind 1 but has four
// fields, so it is shown as "5 1 a b".
TEST(PhoneReplyText, TextsFromPeersOfAnyShapeAreReadOrShownAsText) {
  // Longer than kPhoneFieldLimit, so each place that keeps it has to cut it.
  const std::string longField(5000, 'x');
  struct Case {
    const char* name;
    const char* text;
    char requestKind;      // 0: not a request, the text is the subject
    std::string subject;
    char replyKind;
    std::string replyText;
  };
  // The cases hold plain pointers into these strings, so they are named locals that outlive the
  // table, not temporaries.
  const std::string request = "call" + FE + "Home" + FE + "030" + FE + "1234" + FE + "Germany" + FE + "0";
  const std::string longRequest = longField + FE + "Home" + FE + "030" + FE + "1" + FE + "DE" + FE + "1";
  const std::string sevenFields = "5" + FE + "1" + FE + "a" + FE + "b" + FE + "c" + FE + "d" + FE + "e";
  const std::string shortLocation = "5" + FE + "1" + FE + "a" + FE + "b";
  const std::string unknownKind = "hi" + FE + "a" + FE + "b" + FE + "c" + FE + "d" + FE + "9";
  const std::string sevenReply = "soon" + FE + "7";
  // The kind must be exactly one character, so "00" is not taken as kind 0.
  const std::string twoCharacters = "soon" + FE + "00";
  const Case cases[] = {
      {"null", nullptr, 0, "", PHONE_REPLY_OTHER, ""},
      {"empty", "", 0, "", PHONE_REPLY_OTHER, ""},
      {"only separators", "\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE", 0, "", PHONE_REPLY_OTHER, ""},
      {"a well-formed request", request.c_str(), PHONE_ASK_MAY_I_CALL, "call", PHONE_REPLY_OTHER,
       "call Home 030 1234 Germany 0"},
      {"unknown request kind", unknownKind.c_str(), 0,
       "hi a b c d 9", PHONE_REPLY_OTHER, "hi a b c d 9"},
      {"over-long subject cut", longRequest.c_str(), PHONE_ASK_CALL_ME, std::string(kPhoneFieldLimit, 'x'),
       PHONE_REPLY_OTHER, std::string(kPhoneFieldLimit, 'x')},
      {"a reply of kind 1 with its location", sevenFields.c_str(), 0, "5 1 a b c d e", PHONE_REPLY_CALL_ME, "5"},
      {"a kind 1 reply with a short location", shortLocation.c_str(), 0, "5 1 a b", PHONE_REPLY_OTHER, "5 1 a b"},
      {"unknown reply kind", sevenReply.c_str(), 0, "soon 7", PHONE_REPLY_OTHER, "soon 7"},
      {"kind of two characters", twoCharacters.c_str(), 0, "soon 00", PHONE_REPLY_OTHER, "soon 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BCPhoneRequestText asked = ParsePhoneRequest(c.text);
    EXPECT_EQ(asked.kind, c.requestKind);
    EXPECT_EQ(asked.subject, c.subject);
    EXPECT_LE(asked.subject.size(), kPhoneFieldLimit);
    const BCPhoneReplyText replied = ParsePhoneReply(c.text);
    EXPECT_EQ(replied.kind, c.replyKind);
    EXPECT_EQ(replied.text, c.replyText);
    EXPECT_LE(replied.text.size(), kPhoneFieldLimit);
  }
  // The limit applies to each field by itself: two long fields come back as two cut ones, and the
  // first does not use up the room of the second.
  for (const std::string& field : SplitPhoneFields((longField + FE + longField).c_str()))
    EXPECT_EQ(field.size(), kPhoneFieldLimit);
}

// Zero means no reminder. The whole text has to be a number, so "5 " with its trailing space gives
// 0, as do a sign and a value as large as 99999.
TEST(PhoneReplyText, OnlyMinutesMakeAReminder) {
  const std::pair<const char*, int> cases[] = {{"Now", 0}, {"", 0},    {"15", 15},  {"60", 60},
                                               {"abc", 0}, {"-5", 0},  {"99999", 0}, {"5 ", 0}};
  for (const auto& [when, minutes] : cases) EXPECT_EQ(PhoneWhenMinutes(when), minutes) << when;
}

// The calls build on one another, so their order matters. Locations are matched by name: a known
// one is updated in place, an unknown one is added, and either becomes the only current one.
TEST(PhoneReplyText, AKeptLocationBecomesTheUsersCurrentOne) {
  BCPhoneLocationList list;
  list.Add(new BCPhoneLocation("Home", "030", "1", "Germany", "", "1", "011", 1, 0, "7"));
  list.Add(new BCPhoneLocation("Office", "040", "2", "Germany", "", "1", "011", 0, 0, nullptr));
  KeepCurrentLocation(&list, "", "089", "3", "Germany", nullptr);
  EXPECT_EQ(list.GetCount(), 2) << "an empty name keeps nothing";
  EXPECT_STREQ(list.FindCurrent()->m_location, "Home");
  // A null extension means none was given, so the stored "7" stays while the area code changes to
  // 089. A pointer to a string, as in the Office call, replaces it.
  KeepCurrentLocation(&list, "Home", "089", "3", "Austria", nullptr);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_STREQ(list.GetLocation(0)->m_areaCode, "089");
  EXPECT_STREQ(list.GetLocation(0)->m_extension, "7") << "a request carries no extension";
  const std::string extension = "12";
  KeepCurrentLocation(&list, "Office", "040", "9", "Germany", &extension);
  EXPECT_STREQ(list.FindCurrent()->m_location, "Office");
  EXPECT_EQ(list.GetLocation(0)->m_isCurrent, 0);
  EXPECT_STREQ(list.GetLocation(1)->m_extension, "12");
  KeepCurrentLocation(&list, "Car", "0170", "42", "Germany", &extension);
  ASSERT_EQ(list.GetCount(), 3);
  EXPECT_STREQ(list.FindCurrent()->m_location, "Car");
  list.DeleteLocations();
}

TEST(PhoneReplyFailure, EachCodeGetsItsButtonsAndItsOwnTextOrTheGenericOne) {
  struct Case {
    int code;
    bool later;
    std::string text;
  };
  // The expected texts come from the same resources as the code under test, so the table checks
  // which string is picked, not its wording.
  const std::string generic = static_cast<const char*>(FormatWithName(ResourceText(IDS_SEND_FAILED), "Phone", 512));
  const Case cases[] = {
      {RESULT_CONNECTION_LOST, true, static_cast<const char*>(ResourceText(61239))},
      {RESULT_NOT_SENT, true, static_cast<const char*>(ResourceText(61304))},
      {RESULT_DIRECT_DISABLED, false, static_cast<const char*>(ResourceText(61831))},
      {61239, true, generic},  // a code that happens to be a string id is not looked up
      {777, true, generic},
  };
  // The wording is pinned here once. Otherwise a missing resource could leave both sides equally
  // wrong.
  EXPECT_EQ(generic, "The Phone could not be sent.");
  EXPECT_EQ(PhoneReplyFailureCaption(), "Can't Send Phone");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const BCPhoneReplyChoice choice = PhoneReplyFailureButtons(c.code);
    // The slots are fixed. Without the first two choices their places stay null and Cancel remains
    // in slot 2, so code walking the array can't stop at the first null. For
    // RESULT_DIRECT_DISABLED, Cancel is the only button.
    EXPECT_EQ(choice.buttons[0] != nullptr, c.later);
    EXPECT_EQ(choice.buttons[1] != nullptr, c.later);
    ASSERT_NE(choice.buttons[2], nullptr);
    EXPECT_STREQ(choice.buttons[2], "Cancel");
    EXPECT_EQ(choice.buttons[3], nullptr);
    EXPECT_EQ(PhoneReplyFailureText(c.code), c.text);
    // Two missing strings would compare equal, so the text must also not be empty.
    EXPECT_FALSE(PhoneReplyFailureText(c.code).empty());
  }
}

}  // namespace
