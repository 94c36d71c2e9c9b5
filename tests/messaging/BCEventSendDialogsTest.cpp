// The message, URL and contact-list windows on the headless desktop: the
// event texts as they leave, byte for byte (limits 450, 255 and 100, the
// 0xFE separator), their checks, and the captions by route and status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCLoginFlow.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "messaging/BCEventSendDialogs.h"
#include "messaging/BCSendMessages.h"
#include "resources/ids.h"
#include "SendFixture.h"
#include "support/ScopedOps.h"

namespace {

using sendtest::SendFixture;

constexpr DWORD kCarol = 2003;
// Written to m_connection by ServerOnly, the setting under which an event shows up in ServerEvents
// instead of going straight to the contact.
constexpr BYTE kServerOnly = 6;
// Kept apart from the literals because a hex escape takes every hex digit that follows it:
// "a\xFEb" would be read as the one escape \xFEb, which does not fit a char. As a std::string it
// also makes the + chains below concatenate.
const std::string kFE = "\xFE";

// Opens each window through its launcher and returns the handle found by contact and window kind,
// so the tests work on real controls and then compare what left. The contact must be prepared
// before the window is opened.
class EventSendTest : public SendFixture {
 protected:
  // A recipient the server carries every event to (command 1110), so that
  // the text can be read back whole.
  BCContact* ServerOnly(DWORD uin = kCarol) {
    BCContact* c = Listed(uin, KIND_LISTED_ONLINE, "Carol");
    c->m_connection = kServerOnly;
    return c;
  }
  HWND OpenMessage(BCContact* c) {
    // EXPECT and not ASSERT, since the ASSERT macros return without a value and so work only in
    // void functions. A failed launch is recorded and the caller goes on with whatever Window
    // finds.
    EXPECT_EQ(OpenMessageSend(c), 1);
    m_desktop.Pump();
    return Window(c, WK_MESSAGE_SEND);
  }
  HWND OpenUrl(BCContact* c, const char* url) {
    EXPECT_EQ(OpenUrlSend(c, url), 1);
    m_desktop.Pump();
    return Window(c, WK_URL_SEND);
  }
  // The one event the server was asked to carry.
  std::string SentText() {
    auto events = ServerEvents();
    // A second event would be an error too, so the count is checked and not just the first text.
    // The guard on the next line keeps a failing test from indexing an empty vector.
    EXPECT_EQ(events.size(), 1u);
    return events.empty() ? std::string() : events[0].text;
  }
  // A text pasted into a field: the edit takes it as it is.
  static void Paste(HWND dialog, int id, const std::string& text) { SetDlgItemText(dialog, id, text.c_str()); }
};

TEST_F(EventSendTest, AMessageLeavesByteForByte) {
  BCContact* carol = ServerOnly();
  HWND window = OpenMessage(carol);
  // The text mixes characters of one, two and three bytes in UTF-8, so a detour through a code
  // page or a cut inside a character would show up in the comparison.
  const std::string text = "Grüße aus Köln – ☺ 你好";
  TypeInto(window, IDC_SEND_TEXT, "   " + text);
  CtrlEnter();
  EXPECT_EQ(SentText(), text) << "leading blanks go, the rest is kept";
  // The event has already left at this point; the window going away and the delivered count are
  // looked at only after this answer, which completes the send.
  Ack(window, RESULT_DONE);
  EXPECT_FALSE(IsWindow(window)) << "the server carried it: nothing more to wait for";
  EXPECT_EQ(m_owner->m_kindStats[EVT_MESSAGE].delivered, 1);
}

TEST_F(EventSendTest, AMessageStopsAt450Bytes) {
  BCContact* carol = ServerOnly();
  HWND window = OpenMessage(carol);
  // Ten bytes more than kMessageLimit: of 460 the first 450 are expected to leave, without a
  // refusal.
  TypeInto(window, IDC_SEND_TEXT, std::string(460, 'x'));
  Click(window, IDC_SEND);
  EXPECT_EQ(SentText(), std::string(kMessageLimit, 'x'));
}

TEST_F(EventSendTest, AMessageOfBlanksIsRefused) {
  BCContact* carol = ServerOnly();
  HWND window = OpenMessage(carol);
  // A line break stands between the spaces, so a check that skipped spaces alone would let this
  // text through as a message.
  TypeInto(window, IDC_SEND_TEXT, "  \r\n  ");
  Click(window, IDC_SEND);
  // ASSERT stops the test here, because the next line reads the first box and would run past the
  // end if none had been shown.
  ASSERT_EQ(s_boxes.size(), 1u);
  EXPECT_EQ(s_boxes[0].text, "Can't send an empty message");
  EXPECT_TRUE(ServerEvents().empty());
  EXPECT_TRUE(Enabled(window, IDC_SEND)) << "still composing";
}

// One row of the table. An empty sent can mark a refusal because no accepted text is empty: even
// without a description the separator and the address are left. The box text is compared only for
// refused rows.
struct UrlRow {
  const char* name;
  std::string description;
  std::string url;
  std::string sent;   // empty: refused
  std::string box;    // the refusal
};

// The parameter comes in through WithParamInterface because EventSendTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class UrlTexts : public EventSendTest, public ::testing::WithParamInterface<UrlRow> {};

TEST_P(UrlTexts, AreDescriptionSeparatorAndAddress) {
  const UrlRow& row = GetParam();
  BCContact* carol = ServerOnly();
  HWND window = OpenUrl(carol, nullptr);
  // Both fields are set whole instead of typed, so a lone 0xFE byte gets into them and it is the
  // check on sending that has to catch it.
  Paste(window, IDC_SEND_TEXT, row.description);
  Paste(window, IDC_SEND_URL, row.url);
  Click(window, IDC_SEND);
  if (row.sent.empty()) {
    ASSERT_EQ(s_boxes.size(), 1u);
    EXPECT_EQ(s_boxes[0].text, row.box);
    EXPECT_TRUE(ServerEvents().empty());
    return;
  }
  // An accepted row must raise no box at all, so a warning that still let the event go would fail
  // here.
  EXPECT_TRUE(s_boxes.empty());
  auto events = ServerEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, EVT_URL);
  EXPECT_EQ(events[0].text, row.sent);
}

// Refusals name the field at fault, so a separator has a row for each field. Three blanks count as
// no URL, because leading blanks are dropped first, as in LeadingBlanks. The lambda turns the
// row's name into the last part of the test's name, for example
// Table/UrlTexts.AreDescriptionSeparatorAndAddress/Plain; GoogleTest needs these names unique and
// without blanks.
INSTANTIATE_TEST_SUITE_P(
    Table, UrlTexts,
    ::testing::Values(
        UrlRow{"Plain", "Look", "http://example.com/a", "Look" + kFE + "http://example.com/a", ""},
        UrlRow{"EmptyDescription", "", "http://example.com/", kFE + "http://example.com/", ""},
        UrlRow{"LeadingBlanks", "  Look", "  ftp://x/y", "Look" + kFE + "ftp://x/y", ""},
        UrlRow{"SeparatorInDescription", "a" + kFE + "b", "http://example.com/", "",
               "The field 'URL Description' can't contain escape chars"},
        UrlRow{"SeparatorInUrl", "Look", "http://a" + kFE + "b/", "", "The field 'URL' can't contain escape chars"},
        UrlRow{"NoUrl", "Look", "   ", "", "You must enter a URL"}),
    [](const ::testing::TestParamInfo<UrlRow>& info) { return std::string(info.param.name); });

TEST_F(EventSendTest, UrlFieldsStopAtTheirLimits) {
  BCContact* carol = ServerOnly();
  HWND window = OpenUrl(carol, nullptr);
  // Twenty more than kUrlDescriptionLimit, so 100 of the 120 are expected in the event.
  TypeInto(window, IDC_SEND_TEXT, std::string(120, 'd'));
  // The combo's edit part is its top line.
  RECT combo{};
  GetWindowRect(GetDlgItem(window, IDC_SEND_URL), &combo);
  // The click lands 10 to the right and 6 below the combo's top left corner, inside the edit part,
  // so that the typed characters go there.
  m_desktop.Click(POINT{combo.left + 10, combo.top + 6});
  m_desktop.Type("http://" + std::string(300, 'u'));
  // The first click closes the combo's open list.
  Click(window, IDC_SEND_TEXT);
  Click(window, IDC_SEND);
  EXPECT_EQ(SentText(), std::string(kUrlDescriptionLimit, 'd') + kFE + "http://" + std::string(kUrlLimit - 7, 'u'));
}

TEST_F(EventSendTest, AGivenUrlIsTheFirstEntry) {
  BCContact* carol = ServerOnly();
  HWND window = OpenUrl(carol, "https://example.org/page");
  // Read before anything is typed, which shows that the launcher's argument alone filled the
  // field. The later send leaves it untouched.
  EXPECT_EQ(ItemText(window, IDC_SEND_URL), "https://example.org/page");
  TypeInto(window, IDC_SEND_TEXT, "see");
  Click(window, IDC_SEND);
  EXPECT_EQ(SentText(), "see" + kFE + "https://example.org/page");
}

// Stands in for the browser with fixed answers: two typed addresses, and one page on show with its
// title.
BCIntegrationSeamOps Browsing() {
  BCIntegrationSeamOps ops;
  // The result agrees with the number of addresses appended, so the two must be changed together.
  ops.GetUrlHistory = [](std::vector<std::string>* urls) {
    urls->push_back("http://typed.example/one");
    urls->push_back("http://typed.example/two");
    return 2;
  };
  // Both buffers belong to the caller and come with their sizes; snprintf cuts and terminates
  // within them.
  ops.GetBrowserWindowInfo = [](char* address, int addressSize, char* title, int titleSize) {
    std::snprintf(address, static_cast<std::size_t>(addressSize), "%s", "http://shown.example/");
    std::snprintf(title, static_cast<std::size_t>(titleSize), "%s", "The page shown");
    return 1;
  };
  return ops;
}

// The browser's typed addresses fill the list; without a given address the
// page it shows comes first, its title as the description.
TEST_F(EventSendTest, TheBrowsersAddressesFillTheUrlList) {
  // Has to be in place before OpenUrl, since the list and the description are already filled when
  // the window is first looked at.
  ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps> browsing(Browsing());
  BCContact* carol = ServerOnly();
  HWND shown = OpenUrl(carol, nullptr);
  HWND combo = GetDlgItem(shown, IDC_SEND_URL);
  // Three entries: the page on show at index 0, then the two typed addresses in the order the
  // history gave them.
  EXPECT_EQ(SendMessage(combo, CB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(ItemText(shown, IDC_SEND_URL), "http://shown.example/");
  EXPECT_EQ(ItemText(shown, IDC_SEND_TEXT), "The page shown");
  // CB_GETLBTEXT is given no buffer size, so the array must be large enough for the entry; the
  // address read here has 24 characters.
  char second[64] = "";
  SendMessage(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(second));
  EXPECT_STREQ(second, "http://typed.example/one");
}

class ContactListTest : public EventSendTest {
 protected:
  // The contact-list window of an off-line recipient: its event waits in
  // the outbox, whose text is read back whole.
  HWND OpenContacts(BCContact* to) {
    EXPECT_EQ(OpenContactListSend(to, nullptr), 1);
    m_desktop.Pump();
    return Window(to, WK_CONTACTS);
  }
  // Moves an entry the way a user would. LB_GETITEMRECT answers in the list's client coordinates,
  // while the desktop's pointer works in screen coordinates, so the row's centre is converted
  // before the double click.
  void DoubleClickRow(HWND dialog, int listId, int row) {
    HWND list = GetDlgItem(dialog, listId);
    RECT r{};
    SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(list, &at);
    m_desktop.DoubleClick(at);
  }
  int Rows(HWND dialog, int listId) { return static_cast<int>(SendDlgItemMessage(dialog, listId, LB_GETCOUNT, 0, 0)); }
};

TEST_F(ContactListTest, TheTextCountsAndNamesEachContact) {
  BCContact* dave = Listed(2004, KIND_LISTED_OFFLINE, "Dave");
  Listed(2005, KIND_LISTED_ONLINE, "Eve");
  Listed(2006, KIND_AWAITING_AUTH, "Fay");  // not offered
  HWND window = OpenContacts(dave);
  EXPECT_EQ(Rows(window, IDC_CONTACTS_PICK), 3) << "the owner, Dave and Eve";
  // Nothing has been chosen yet, so there is nothing to remove; the button comes on once the
  // chosen list has rows.
  EXPECT_FALSE(Enabled(window, IDC_CONTACTS_REMOVE));
  // The pick list is sorted by name: 1001 (the owner's number), Dave, Eve.
  DoubleClickRow(window, IDC_CONTACTS_PICK, 2);
  // Eve was moved first, from the last row, so Dave is still at index 1. The expected text has
  // Dave before Eve all the same: its order is not that of the clicks.
  DoubleClickRow(window, IDC_CONTACTS_PICK, 1);
  EXPECT_EQ(Rows(window, IDC_CONTACTS_CHOSEN), 2);
  EXPECT_TRUE(Enabled(window, IDC_CONTACTS_REMOVE));
  Click(window, IDC_SEND);
  m_desktop.Pump();
  // The count comes first, then number and name for each contact, and a separator follows every
  // item including the last.
  EXPECT_EQ(Outbox(), std::vector<std::string>{"2" + kFE + "2004" + kFE + "Dave" + kFE + "2005" + kFE + "Eve" + kFE});
}

TEST_F(ContactListTest, AnEmptyListIsRefused) {
  BCContact* dave = Listed(2004, KIND_LISTED_OFFLINE, "Dave");
  HWND window = OpenContacts(dave);
  Click(window, IDC_SEND);
  ASSERT_EQ(s_boxes.size(), 1u);
  EXPECT_EQ(s_boxes[0].text, "Can't send an empty contact list!");
  EXPECT_TRUE(Outbox().empty());
}

TEST_F(ContactListTest, FortyShortEntriesAreTooMany) {
  BCContact* dave = Listed(2004, KIND_LISTED_OFFLINE, "Dave");
  // Numbers 3000 to 3039. Each entry takes 13 bytes, four digits and seven letters with a
  // separator after both, so these forty alone make 520 bytes.
  for (DWORD uin = 3000; uin < 3040; ++uin) Listed(uin, KIND_LISTED_OFFLINE, "Someone");
  HWND window = OpenContacts(dave);
  while (Rows(window, IDC_CONTACTS_PICK) > 0) DoubleClickRow(window, IDC_CONTACTS_PICK, 0);
  // The forty, Dave and the owner. Adding is then disabled because the pick list has run empty,
  // not because of the size, which is checked on sending.
  EXPECT_EQ(Rows(window, IDC_CONTACTS_CHOSEN), 42);
  EXPECT_FALSE(Enabled(window, IDC_CONTACTS_ADD));
  Click(window, IDC_SEND);
  ASSERT_EQ(s_boxes.size(), 1u);
  EXPECT_EQ(s_boxes[0].text, "Too many contacts!\nPlease remove some.");
  EXPECT_TRUE(Outbox().empty());
}

TEST_F(ContactListTest, TheTextIsCutOnceItReachesTheLimit) {
  // These contacts are created directly and put into no list, so the test owns them and deletes
  // them at the end.
  std::vector<BCContact*> many;
  for (DWORD uin = 3000; uin < 3100; ++uin) {
    many.push_back(new BCContact(KIND_LISTED_OFFLINE, uin, std::string(200, 'n').c_str()));
    many.back()->SetNick(std::string(200, 'n').c_str());
  }
  std::string text = ContactsEventText(many.data(), static_cast<int>(many.size()));
  EXPECT_GE(text.size(), kContactsTextLimit);
  // An entry is 4 digits, a separator, 200 letters and a separator, 206 bytes. Before the last
  // entry was added the text was still below the limit, so it ends less than 206 bytes beyond it;
  // all hundred entries would take 20600.
  EXPECT_LT(text.size(), kContactsTextLimit + 4 + 1 + 200 + 1) << "one entry beyond the limit at most";
  for (BCContact* c : many) delete c;
}

// One contact state with the caption it must give. The list kind decides between sending online
// and later, and the status flags can add a remark.
struct CaptionRow {
  const char* name;
  int eventKind;  // window kind
  int listKind;
  DWORD status;
  const char* caption;
};

class Captions : public EventSendTest, public ::testing::WithParamInterface<CaptionRow> {};

TEST_P(Captions, FollowRouteAndStatus) {
  const CaptionRow& row = GetParam();
  BCContact* carol = Listed(kCarol, row.listKind, "Carol");
  // Set before the window opens, so that the caption is made from this status and not from a later
  // change.
  carol->m_statusFlags = row.status;
  if (row.eventKind == WK_MESSAGE_SEND) OpenMessageSend(carol);
  if (row.eventKind == WK_URL_SEND) OpenUrlSend(carol, nullptr);
  if (row.eventKind == WK_CONTACTS) OpenContactListSend(carol, nullptr);
  m_desktop.Pump();
  HWND window = Window(carol, row.eventKind);
  // The launchers' results are not looked at above; a window that failed to open is caught here,
  // before its caption is read.
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Caption(window), row.caption);
}

// The combined rows fix which part wins: away together with not available reads as Away, occupied
// goes before do not disturb, and a recipient listed off-line gets the plain "Later" caption
// although his status says away.
INSTANTIATE_TEST_SUITE_P(
    Table, Captions,
    ::testing::Values(
        CaptionRow{"Online", WK_MESSAGE_SEND, KIND_LISTED_ONLINE, 0, "Send Online Message"},
        CaptionRow{"Offline", WK_MESSAGE_SEND, KIND_LISTED_OFFLINE, 0, "Send Message Later"},
        CaptionRow{"Away", WK_MESSAGE_SEND, KIND_LISTED_ONLINE, STATUS_AWAY, "Send Online Message (User is Away)"},
        CaptionRow{"NotAvailable", WK_MESSAGE_SEND, KIND_LISTED_ONLINE, STATUS_NA | STATUS_AWAY,
                   "Send Online Message (User is Away)"},
        CaptionRow{"Dnd", WK_MESSAGE_SEND, KIND_LISTED_ONLINE, STATUS_DND,
                   "Send Online Message (User is in Do Not Disturb)"},
        CaptionRow{"OccupiedFirst", WK_URL_SEND, KIND_LISTED_ONLINE, STATUS_OCCUPIED | STATUS_DND,
                   "Send Online URL Message (User is Occupied)"},
        CaptionRow{"UrlOffline", WK_URL_SEND, KIND_LISTED_OFFLINE, STATUS_AWAY, "Send URL Message Later"},
        CaptionRow{"Contacts", WK_CONTACTS, KIND_LISTED_ONLINE, 0, "Send Online Contacts List"}),
    [](const ::testing::TestParamInfo<CaptionRow>& info) { return std::string(info.param.name); });

}  // namespace
