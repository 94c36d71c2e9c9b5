/*
 * Checks the two descriptions an event gives of itself: the full text for the history and the
 * one-line summary. Each row builds an event with a kind, direction, result and raw text, and the
 * test asks for both descriptions through the base pointer and compares them exactly. Most of the
 * raw texts are split into fields by the byte 0xFE, so the rows also fix the order of those
 * fields. The contact list is shared by the whole program, and the tests at the end show how it
 * and the basic info supply a name.
 */
#include "data/BCEventTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "data/BCControllerState.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCUtil.h"

namespace {

// The separator between fields is a string of its own because a hex escape takes in all hex digits
// after it: written in one literal, "\xFE" followed by "alpha" or "111" would swallow the first
// characters of the field.
const std::string S = "\xFE";
// A basic-info block: nick, first, last, e-mail, authorization digit.
const std::string kInfo = "nick" + S + "First" + S + "Last" + S + "n@x.y" + S + "1";

// The expected texts are complete, with line breaks and odd spacing, so any change of wording in
// the program needs the same change here.
struct TextCase {
  const char* name;
  std::function<BCEventRecord*()> make;
  // Usually a heading chosen by kind and direction, the contents, and a closing phrase chosen by
  // the result. For a sent message with result 12 that is the heading, both lines of text and the
  // phrase about the busy user.
  std::string history;
  // Cut down to one line: "hi\r\nthere" gives "hi". The pager message is different, since its
  // "From:" line is passed over and the summary shows "the page".
  std::string summary;
};

BCEventRecord* Event(int kind, int direction, std::string text, int result = -1) {
  // The number 123 is shared by these events. It shows up in the reminder row, whose summary falls
  // back to the number because no contact has it there.
  auto* e = new BCEventRecord(kind, 123, text.c_str());
  // 0 is received and 1 is sent; 2 and 3 both wait to be sent and get the "will be sent" wording.
  e->m_direction = direction;
  // The result's meaning depends on kind and direction. With 4 a sent URL found the user away,
  // while with 3 a received URL was opened in the browser; the default -1 adds no closing phrase.
  e->m_result = result;
  return e;
}

template <class T>
T* Request(int direction, int result, const char* text) {
  // The object is built empty and filled by hand, so no constructor argument can influence the
  // text. The caller owns it.
  auto* e = new T;
  e->m_direction = direction;
  // The same code can read differently by kind: 11 on a received request says "busy" for a chat
  // but "N/A" for a file.
  e->m_result = result;
  e->SetText(text);
  return e;
}

BCEventRecord* FileRequest(int direction, int result) {
  auto* e = Request<BCFileRequestEvent>(direction, result, "my files");
  e->m_fileNames = StrDupOrNull("a.txt");
  // Shown in units of 1024 bytes, so 2048 appears as "2 Kb".
  e->m_totalSize = 2048;
  return e;
}

BCEventRecord* ExternalRequest(int direction, int result) {
  auto* e = Request<BCExternalRequestEvent>(direction, result, "play");
  // The summary names the program, in the middle or at the end of the sentence depending on
  // direction and result, so these rows need a name.
  e->m_appName = StrDupOrNull("Game");
  return e;
}

class EventTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(EventTexts, DescribeTheEvent) {
  const TextCase& c = GetParam();
  // Takes over the raw pointer from the row. The calls below go through the base type, so each
  // request class answers with its own text.
  std::unique_ptr<BCEventRecord> e(c.make());
  // Both buffers start empty because some kinds, such as the broadcast and kind 17, are expected
  // to have no text at all; whether or not they write to the buffer, the comparison then sees "".
  char history[kEventHistoryTextSize] = "";
  char summary[kEventSummarySize] = "";
  e->GetHistoryText(history, sizeof history);
  e->GetSummary(summary, sizeof summary);
  EXPECT_EQ(std::string(history), c.history) << c.name;
  EXPECT_EQ(std::string(summary), c.summary) << c.name;
}

// The description comes first in the raw text and the address second, while the history shows them
// the other way round.
const std::string kUrl = "a site" + S + "http://example.org";
// A count, then a number and a nickname for each contact. The history prints the pairs with the
// nickname first, and the summary uses the count alone.
const std::string kContacts = "2" + S + "111" + S + "alpha" + S + "222" + S + "beta";

// The phone rows split their text into six fields: subject, place, an unused one, number, another
// unused one, and a digit. The digit 1 asks to be called and leaves out place and number, while 0
// offers a call and prints both. With an empty subject the summary falls back to "Please call
// me.". Rows that begin with kInfo have the actual message or reason after its five fields, and
// none of the basic info may appear in the output.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EventTexts,
    ::testing::Values(
        TextCase{"sent message, busy", [] { return Event(1, 1, "hi\r\nthere", 12); },
                 "You have sent a message!\r\nhi\r\nthere\r\nAnd the user was busy and it went to his/her InBox", "hi"},
        TextCase{"message to be sent", [] { return Event(1, 2, "later"); }, "Your message will be sent!\r\nlater", "later"},
        TextCase{"received message", [] { return Event(1, 0, "hello"); }, "You have received a message!\r\nhello", "hello"},
        TextCase{"received URL opened", [] { return Event(4, 0, kUrl, 3); },
                 "You have a received a URL request.\r\nURL:http://example.org\r\n URL's description: a site\r\nYou opened it in your browser",
                 "URL:http://example.org"},
        TextCase{"sent URL, away", [] { return Event(4, 1, kUrl, 4); },
                 "You have sent a URL request.\r\nURL:http://example.org\r\nURL's description: a site\r\n\r\nAnd the user was away",
                 "URL:http://example.org"},
        TextCase{"future user", [] { return Event(5, 0, "", 3); },
                 "The user had registered to the ZEL network.\r\nYou have added him/her to your address book",
                 "The user had registered to the ZEL network."},
        TextCase{"authorization asked", [] { return Event(6, 0, kInfo + S + "let me in", 0); },
                 "You have received an authorize request\r\nThe following reason for the authorize request was given\r\n let me in\r\nYou have authorized him/her to add you to his/her Contact List",
                 "You have received an authorize request"},
        TextCase{"authorization denied, no reason", [] { return Event(7, 0, ""); },
                 "The user has denied your request to add him/her to your Contact List\r\nNo reason was given",
                 "The user has denied your request to add him/her to your Contact List"},
        TextCase{"denying with a reason", [] { return Event(7, 1, "no"); },
                 "You wish to deny the user's request to add you to his/her Contact List\r\nThe following reason was given:\r\nno",
                 "You wish to deny the user's request to add you to his/her Contact List"},
        TextCase{"authorization granted", [] { return Event(8, 0, ""); },
                 "The user has accepted your request to add him/her to your Contact List",
                 "The user has accepted your request to add him/her to your list"},
        TextCase{"system message", [] { return Event(9, 0, kInfo + S + "line one\r\nline two"); },
                 "You have received a message!\r\nline one\r\nline two", "line one"},
        TextCase{"added you", [] { return Event(12, 0, "", 0); },
                 "The user has added you to his/her Contact List\r\nYou added him/her to your Contact List",
                 "The user has added you to his/her Contact List"},
        TextCase{"pager message", [] { return Event(13, 0, kInfo + S + "From: x\r\nthe page"); },
                 "You have received a flk message!\r\nFrom: x\r\nthe page", "the page"},
        TextCase{"e-mail notice", [] { return Event(15, 0, kInfo + S + "3", 0); },
                 "ZEL has notified you about new email\r\n3 email(s)You launched your E-Mailer",
                 "ZEL has notified you about new email"},
        TextCase{"contacts received", [] { return Event(19, 0, kContacts); },
                 "You received a contact list!\r\nContact Received :  2\r\nNickname:  alpha , Uin: 111\r\nNickname:  beta , Uin: 222\r\n",
                 "Contacts received: 2"},
        TextCase{"phone request asking to be called", [] { return Event(20, 0, S + "Home" + S + "x" + S + "555" + S + "y" + S + "1"); },
                 "You received a phone request!\r\nPlease call me.\r\nSubject:", "Please call me."},
        TextCase{"phone request offering a call", [] { return Event(20, 1, "Talk" + S + "Home" + S + "x" + S + "555" + S + "y" + S + "0"); },
                 "You sent a phone request!\r\nMay I call you?\r\nSubject:Talk\r\nLocation:Home\r\nNumber:555", "Talk"},
        TextCase{"phone info request", [] { return Event(22, 0, ""); }, "You received a phone info request!",
                 "Phone Locations Info Request"},
        TextCase{"reminder of no contact", [] { return Event(24, 0, "call mum"); },
                 "You received a reminder message.\r\ncall mum", "Reminder Message From 123"},
        TextCase{"broadcast", [] { return Event(23, 0, "all"); }, "", ""},
        TextCase{"URL to be sent", [] { return Event(4, 3, kUrl); },
                 "Your URL request will be sent.\r\nURL:http://example.org\r\n URL's description: a site\r\n",
                 "URL:http://example.org"},
        TextCase{"authorization asked by the owner", [] { return Event(6, 1, kInfo + S + "please"); },
                 "You have asked the user authorization to add him/her to your Contact List\r\nThe following reason for the authorize request was given\r\n please\r\n",
                 "You have asked the user authorization to add him/her to your Contact List"},
        TextCase{"authorization to be asked", [] { return Event(6, 2, kInfo + S + "please"); },
                 "You wish to request the user's authorization to add him/her to your Contact List\r\nThe reason for the authorization request :\r\n please\r\n",
                 "You wish to request the user's authorization to add him/her to your Contact List"},
        TextCase{"accepting an authorization request", [] { return Event(8, 1, ""); },
                 "You want to accept the user's request to add you to his/her Contact List",
                 "You want to accept the user's request to add you to his/her Contact List"},
        TextCase{"asked to be added, put in the address book", [] { return Event(11, 0, "", 3); },
                 "The user has asked to be added to your Contact List\r\nYou added him/her to your address book",
                 "The user has asked to be added to your Contact List"},
        TextCase{"postrune message", [] { return Event(14, 0, kInfo + S + "first\r\nsecond"); },
                 "You have received an postrune message!\r\nfirst\r\nsecond", "first"},
        TextCase{"contacts sent", [] { return Event(19, 1, kContacts); },
                 "You sent a contact list message!\r\nContact Sent :  2\r\nNickname:  alpha , Uin: 111\r\nNickname:  beta , Uin: 222\r\n",
                 "Contacts sent: 2"},
        TextCase{"phone request reminder",
                 [] {
                   BCEventRecord* e = Event(20, 0, "ring Bob\r\nsoon");
                   // The flag changes how the text is read: it is plain text to be shown whole and
                   // not a row of fields, and the summary takes its first line, "ring Bob".
                   e->m_reminderFlag = 1;
                   return e;
                 },
                 "Reminder for a phone request.\r\nring Bob\r\nsoon", "ring Bob"},
        TextCase{"phone reply received", [] { return Event(21, 0, "Talk" + S + "Home" + S + "x" + S + "555" + S + "y" + S + "1"); },
                 "You received a phone request!\r\nPlease call me.\r\nSubject:Talk", "Phone Reply"},
        TextCase{"kind without a name", [] { return Event(17, 0, "x"); }, "", ""},
        TextCase{"file request accepted", [] { return FileRequest(0, 0); },
                 "You have accepted a file request.\r\nFile(s) Name:a.txt\r\nFile(s) Size: 2 Kb\r\nFile(s) description:\r\n my files\r\n",
                 "You have accepted a file request. File(s) Name:a.txt"},
        TextCase{"external request received while away", [] { return ExternalRequest(0, 4); },
                 "An external request was received while you were away.\r\n External application: \r\nGame\r\nThe following reason for an external request was given: \r\nplay\r\n",
                 "An external request was received while you were away for Game."},
        TextCase{"chat request received, the user left", [] { return Request<BCChatRequestEvent>(0, 6, "talk?"); },
                 "User left before you answered their chat request\r\nThe following reason for a chat request was given: \r\n talk?\r\n",
                 "User left before you answered their chat request"},
        TextCase{"chat request sent", [] { return Request<BCChatRequestEvent>(1, 0, "talk?"); },
                 "The user has accepted your chat request.\r\nThe following reason for a chat request was given: \r\n talk?\r\n",
                 "You have sent a chat request."},
        TextCase{"chat request received while busy", [] { return Request<BCChatRequestEvent>(0, 11, "talk?"); },
                 "A chat request was received while you were busy.\r\nThe following reason for a chat request was given: \r\n talk?\r\n",
                 "A chat request was received while you were busy."},
        TextCase{"chat request to be sent", [] { return Request<BCChatRequestEvent>(3, -1, "talk?"); },
                 "Your chat request will be sent\r\nThe following reason for a chat request was given: \r\n talk?\r\n",
                 "Your chat request will be sent"},
        TextCase{"file request received while N/A", [] { return FileRequest(0, 11); },
                 "A file request was received while you were N/A.\r\nFile(s) Name:a.txt\r\nFile(s) Size: 2 Kb\r\nFile(s) description:\r\n my files\r\n",
                 "A file request was received while you were N/A.. File(s) Name:a.txt"},
        TextCase{"file request sent and refused", [] { return FileRequest(1, 1); },
                 "The user has denied your file request.\r\nFile(s) Name:a.txt\r\nFile(s) Size: 2 Kb\r\nFile(s) description:\r\n my files\r\n",
                 "You have sent a file request. File(s) Name:a.txt"},
        TextCase{"external request received without program", [] { return ExternalRequest(0, 2); },
                 "You did not have an external program.\r\n External application: \r\nGame\r\nThe following reason for an external request was given: \r\nplay\r\n",
                 "You did not have an external program :  Game."},
        TextCase{"external request to be sent", [] { return ExternalRequest(2, -1); },
                 "Your external request will be sent\r\n External application: \r\nGame\r\nThe following reason for an external request was given: \r\nplay\r\n",
                 "Your external request for Game will be sent"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return "Case" + std::to_string(info.index); });

TEST(EventTextsContact, ReminderNamesTheContactWhenThereIsOne) {
  // Has the same number as the event below, which is how the reminder finds its name.
  BCContact contact(KIND_LISTED_OFFLINE, 123u);
  contact.SetNick("Mum");
  // The list is global and holds the address of an object on the stack, so the contact must be
  // taken out again before this test returns.
  g_Contacts.Add(&contact);
  BCEventRecord e(EVT_REMINDER, 123, "call");
  char summary[kEventSummarySize] = "";
  e.GetSummary(summary, sizeof summary);
  // Index 0 relies on the list having been empty at the start. Removal comes before the check, so
  // the list is restored whatever the outcome; a contact left behind would change the reminder
  // that expects "123".
  g_Contacts.RemoveAt(0);
  EXPECT_STREQ(summary, "Reminder Message From Mum");
}

TEST(EventTextsContact, SenderNameComesFromTheBasicInfo) {
  // The text opens with the basic info, whose first field, "nick", is the answer; the reason at
  // the end plays no part.
  BCEventRecord e(EVT_AUTH_REQUEST, 99, (kInfo + S + "why").c_str());
  char buffer[64];
  EXPECT_STREQ(e.GetSenderName(buffer, sizeof buffer), "nick");
  BCEventRecord bare(EVT_AUTH_REQUEST, 99, "");
  // With no basic info to take a nick from, the sender's number is written out in decimal, so the
  // caller still has something to show.
  EXPECT_STREQ(bare.GetSenderName(buffer, sizeof buffer), "99");
}

}  // namespace
