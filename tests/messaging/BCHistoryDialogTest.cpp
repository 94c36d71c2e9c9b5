// The history window through its launcher and its controls: what each tab
// of both modes lists, the order and its preference, the viewer's steps,
// deleting with the close rules, the outbox and the reminder rows, and the
// window's size limits; pictures of every tab at 96 and 192 dpi.
#include <gtest/gtest.h>

#include <string>

#include "HistoryFixture.h"
#include "core/BCResults.h"
#include "core/seams/BCDesktopSeam.h"
#include "data/BCUtil.h"
#include "platform/system/WinClipboard.h"
#include "core/BCTimers.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "support/ScopedOps.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCOwner.h"
#include "platform/ctl/WinCommonControls.h"
#include "data/BCEventRecord.h"
#include "data/BCOwnerStores.h"
#include "data/BCReminder.h"
#include "messaging/BCEventViewerDialog.h"
#include "messaging/BCHistoryMessages.h"
#include "platform/ctl/WinListView.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"

namespace {

using historytest::HistoryFixture;
using historytest::ScopedDpi;

// Drives the history window on a headless desktop against events kept in storage. A test stores
// events, drops the copies held in memory, opens the window for Alice or for the owner, then acts
// through clicks and keys and checks both the controls and the data behind them. The two modes
// share the tab constants: the third tab is the message log for a contact and the mail list for
// the owner. Modal windows, message boxes and menus run inside the click that opens them, so their
// answers have to be registered before that click.
class HistoryDialog : public HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    m_owner->SetNick("Bob");
    m_alice = User(2002, 2, "Alice", "alice@example.org");
  }

  // Three messages from Alice (one of several lines, one of 600
  // characters), a URL from her, and Bob's answer, a day apart each.
  void StoreConversation() {
    // The last two arguments are a day offset and the seconds within that day. Offset 0 shows as
    // 03/15/26, so -3 with 9 * 3600 is 03/12/26 at 09:00.
    Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, "Hello Bob", -3, 9 * 3600);
    Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, "first line\r\nsecond line\r\nthird line", -2, 23 * 3600);
    Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, std::string(600, 'x').c_str(), -1, 10 * 3600);
    // The byte FE parts the description from the address. The literal can run on because h is not
    // a hexadecimal digit and so ends the escape.
    Store(m_alice, EVT_URL, EVENT_DIR_RECEIVED, "A page\xFEhttp://example.org/page", 0, 8 * 3600);
    // Being at noon of day 0, this is the newest event of all, four hours after the URL; it heads
    // the log when the newest come first.
    Store(m_alice, EVT_MESSAGE, EVENT_DIR_SENT, "Hello Alice", 0, 12 * 3600);
    // The memory copies go, so the window has to load the events from storage itself.
    m_alice->DropStoredEvents();
  }

  BCContact* m_alice = nullptr;
};

TEST_F(HistoryDialog, ContactModeListsEachDirectionAndTheMessagesOfBoth) {
  StoreConversation();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_THIRD);
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(Caption(history->m_hWnd), "History Events Of : Alice");
  EXPECT_EQ(history->GetCurrentTab(), HISTORY_TAB_THIRD);
  BCEventListCtrl& incoming = *history->ListOfTab(HISTORY_TAB_FIRST);
  BCEventListCtrl& outgoing = *history->ListOfTab(HISTORY_TAB_SECOND);
  // Of the five events stored, four were received, the URL among them, and one was sent. The log
  // takes messages of both directions but no URL: three from Alice and one from Bob make four.
  EXPECT_EQ(incoming.GetItemCount(), 4);
  EXPECT_EQ(outgoing.GetItemCount(), 1);
  EXPECT_EQ(history->GetLog().GetCount(), 4);
  // Newest first by default: the URL heads the incoming list.
  const std::vector<std::string> url = Row(incoming, 0);
  // Fatal on purpose: the lines below index the cells, and a shorter row would be read past its
  // end.
  ASSERT_EQ(url.size(), 4u);
  EXPECT_EQ(url[0], "URL Message");
  // 8 * 3600 seconds into the day give 08:00.
  EXPECT_EQ(url[1], "08:00");
  EXPECT_EQ(url[2], "03/15/26");
  EXPECT_EQ(Row(outgoing, 0)[0], "Message");
  // The log's newest message is chosen and the buttons follow the log.
  EXPECT_EQ(history->GetLog().GetCurrent(), 0);
  EXPECT_TRUE(Enabled(history->m_hWnd, IDC_HISTORY_FIND));
  EXPECT_TRUE(Visible(history->m_hWnd, IDC_HISTORY_LOG));
  EXPECT_FALSE(Visible(history->m_hWnd, IDC_HISTORY_FIRST));
  EXPECT_EQ(history->GetLog().DrawnContactName(), "Alice");
  Snapshot(history->m_hWnd, "history-contact-log");
  ClickTab(history, HISTORY_TAB_FIRST);
  EXPECT_TRUE(Visible(history->m_hWnd, IDC_HISTORY_FIRST));
  EXPECT_FALSE(Visible(history->m_hWnd, IDC_HISTORY_LOG));
  EXPECT_FALSE(Enabled(history->m_hWnd, IDC_HISTORY_FIND));
  // IDCANCEL is this window's delete button, not a cancel button. No row of the incoming list has
  // been chosen yet, so there is nothing for it to delete.
  EXPECT_FALSE(Enabled(history->m_hWnd, IDCANCEL));
  Snapshot(history->m_hWnd, "history-contact-incoming");
  ClickTab(history, HISTORY_TAB_SECOND);
  Snapshot(history->m_hWnd, "history-contact-outgoing");
}

TEST_F(HistoryDialog, AtTwiceTheResolutionEveryTabIsDrawnLarger) {
  // Set before the window is opened, so that it is laid out at 192 dpi, twice the usual 96.
  ScopedDpi dpi(192);
  StoreConversation();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_THIRD);
  ASSERT_NE(history, nullptr);
  Snapshot(history->m_hWnd, "history-contact-log-192");
  // The find window is modal: the click on Find does not return until this handler has cancelled
  // it.
  m_desktop.OnModal(IDD_FIND_TEXT, [&](HWND find) {
    Snapshot(find, "history-find-192");
    Click(find, IDCANCEL);
  });
  Click(history->m_hWnd, IDC_HISTORY_FIND);
  ClickTab(history, HISTORY_TAB_FIRST);
  Snapshot(history->m_hWnd, "history-contact-incoming-192");
  m_desktop.OnModal(IDD_EVENT_VIEWER, [&](HWND viewer) {
    Snapshot(viewer, "history-viewer-192");
    Click(viewer, IDCANCEL);
  });
  // With the newest first, row 0 is the URL and row 1 the 600-character message, so the viewer is
  // pictured with a text that has no blank to wrap at.
  DoubleClickRow(*history->ListOfTab(HISTORY_TAB_FIRST), 1);
}


TEST_F(HistoryDialog, NewestFirstReordersEveryListAndHoldsForTheNextOpening) {
  StoreConversation();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  // Column 2 is the date, after the kind and the time. The URL of day 0 is on top.
  EXPECT_EQ(Cell(*history->ListOfTab(HISTORY_TAB_FIRST), 0, 2), "03/15/26");
  // The box starts ticked, so this click clears it and turns the order round.
  Click(history->m_hWnd, IDC_HISTORY_NEWEST_FIRST);
  // The choice is kept with the owner and not in the window, which is how it can outlive the
  // window closed below.
  EXPECT_EQ(m_owner->m_historyLastFirst, 0);
  EXPECT_EQ(Cell(*history->ListOfTab(HISTORY_TAB_FIRST), 0, 2), "03/12/26");
  // A log row carries its event's pointer as item data. The text is copied into a string, so the
  // result does not depend on the record staying alive.
  auto logText = [&](int row) {
    return std::string(reinterpret_cast<BCEventRecord*>(history->GetLog().GetItemData(row))->m_text);
  };
  EXPECT_EQ(logText(0), "Hello Bob");
  // Oldest first, the three messages of Alice take rows 0 to 2 and Bob's answer, the newest, takes
  // row 3.
  EXPECT_EQ(logText(3), "Hello Alice");
  // Closed with its button: the loaded events go with the window.
  HWND window = history->m_hWnd;
  Click(window, IDOK);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(m_alice->m_storedEvents, nullptr);
  // A second window, whose box and order can come from nothing but the stored preference.
  history = OpenHistory(m_alice, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  EXPECT_EQ(IsDlgButtonChecked(history->m_hWnd, IDC_HISTORY_NEWEST_FIRST), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(Cell(*history->ListOfTab(HISTORY_TAB_FIRST), 0, 2), "03/12/26");
}

TEST_F(HistoryDialog, AClosingRequestFromTheRegistryFreesTheLoadedEventsToo) {
  StoreConversation();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  // Shows that opening did load the events; without this, the null after the close would prove
  // nothing.
  ASSERT_NE(m_alice->m_storedEvents, nullptr);
  Close(history->m_hWnd);
  EXPECT_EQ(m_alice->m_storedEvents, nullptr);
}

TEST_F(HistoryDialog, TheViewerStepsThroughTheTabAndANewMessageEnablesNext) {
  StoreConversation();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  BCEventListCtrl& incoming = *history->ListOfTab(HISTORY_TAB_FIRST);
  // What the viewer showed at one step. The values are copied out because the viewer is gone by
  // the time the double click returns and the checks run.
  struct Seen {
    std::string kind, nick, email, number, who, action, second, text;
    bool previous = false, next = false;
  };
  std::vector<Seen> seen;
  auto look = [&](HWND viewer) {
    Seen s;
    s.kind = Text(viewer, IDC_VIEWER_KIND);
    s.nick = Text(viewer, IDC_VIEWER_NICK);
    s.email = Text(viewer, IDC_VIEWER_EMAIL);
    s.number = Text(viewer, IDC_VIEWER_NUMBER);
    s.who = Text(viewer, IDC_VIEWER_WHO);
    // A hidden button may still hold a text, so its caption counts only while the button can be
    // seen.
    s.action = Visible(viewer, IDC_VIEWER_ACTION) ? Text(viewer, IDC_VIEWER_ACTION) : "";
    s.second = Visible(viewer, IDC_VIEWER_SECOND_ACTION) ? Text(viewer, IDC_VIEWER_SECOND_ACTION) : "";
    s.text = Text(viewer, IDC_VIEWER_TEXT);
    s.previous = Enabled(viewer, IDC_VIEWER_PREVIOUS);
    s.next = Enabled(viewer, IDC_VIEWER_NEXT);
    seen.push_back(s);
  };
  bool nextAfterArrival = false;
  std::string kindAfterEnd;
  // This runs inside the double click further down. Rows 0 to 3 are the URL, the long message, the
  // one of three lines and "Hello Bob"; the first Next reaches row 1 and the next two reach row 3,
  // with a look at rows 0, 1 and 3.
  m_desktop.OnModal(IDD_EVENT_VIEWER, [&](HWND viewer) {
    look(viewer);
    Snapshot(viewer, "history-viewer-url");
    Click(viewer, IDC_VIEWER_NEXT);
    look(viewer);
    Click(viewer, IDC_VIEWER_NEXT);
    Click(viewer, IDC_VIEWER_NEXT);
    look(viewer);
    // At the end a message arrives: Next comes back; there is still no row
    // after this one, so a step leaves the viewer as it is.
    BCEventRecord* arrived = Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, "Late news", 1, 3600);
    // The window is told of the event while its viewer is up. Dated a day after the others, the
    // event sorts to the top, so "Hello Bob" stays the last row.
    HistoryEventAdded(history, arrived);
    // Lets waiting window messages be handled before the state of Next is read.
    m_desktop.Pump();
    nextAfterArrival = Enabled(viewer, IDC_VIEWER_NEXT);
    Click(viewer, IDC_VIEWER_NEXT);
    // Holds the message body, by which the check at the end tells that the viewer did not move.
    kindAfterEnd = Text(viewer, IDC_VIEWER_TEXT);
    Click(viewer, IDCANCEL);
  });
  DoubleClickRow(incoming, 0);
  // Guards the indexing below, and also fails when the viewer never opened and the handler did not
  // run.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].kind, "URL Message");
  EXPECT_EQ(seen[0].nick, "Alice");
  EXPECT_EQ(seen[0].email, "alice@example.org");
  EXPECT_EQ(seen[0].number, "2002");
  EXPECT_EQ(seen[0].who, "From:");
  EXPECT_EQ(seen[0].action, "GoTo URL");
  EXPECT_EQ(seen[0].second, "Bookmark");
  // The viewer opened on row 0, so there is no earlier row to go back to.
  EXPECT_FALSE(seen[0].previous);
  EXPECT_TRUE(seen[0].next);
  EXPECT_EQ(seen[1].kind, "Message");
  EXPECT_EQ(seen[1].action, "Reply");
  EXPECT_EQ(seen[1].second, "Forward");
  EXPECT_TRUE(seen[1].previous);
  // The body is searched for and not compared whole, so other text around it in the viewer does no
  // harm.
  EXPECT_NE(seen[2].text.find("Hello Bob"), std::string::npos);
  EXPECT_FALSE(seen[2].next);
  EXPECT_TRUE(nextAfterArrival);
  EXPECT_NE(kindAfterEnd.find("Hello Bob"), std::string::npos);
}

TEST_F(HistoryDialog, EscapeNeitherDeletesNorClosesAndTheLastDeleteCloses) {
  Store(m_alice, EVT_MESSAGE, EVENT_DIR_RECEIVED, "Only one", 0, 3600);
  m_alice->DropStoredEvents();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  BCEventListCtrl& incoming = *history->ListOfTab(HISTORY_TAB_FIRST);
  // A row must be chosen first: with the delete button disabled, Escape would have nothing to set
  // off and the test would pass for the wrong reason.
  ClickRow(incoming, 0);
  EXPECT_TRUE(Enabled(history->m_hWnd, IDCANCEL));
  // A Windows dialog turns Escape into IDCANCEL, which here is the identifier of the delete
  // button. The window has to tell the key from the button, or Escape would start a delete.
  m_desktop.Key(VK_ESCAPE);
  m_desktop.Pump();
  ASSERT_TRUE(IsWindow(history->m_hWnd));
  EXPECT_EQ(incoming.GetItemCount(), 1);
  // The handle is kept apart, because the window object must not be used once the delete has
  // closed the window.
  HWND window = history->m_hWnd;
  std::string caption;
  AnswerBox(IDYES, &caption);
  Click(window, IDCANCEL);
  EXPECT_EQ(caption, "Delete Messages");
  // The deleted event was the last one of the contact, so the window closes by itself; while other
  // events remain it stays open, as the next test shows.
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(m_alice->HasStoredEvents());
}

TEST_F(HistoryDialog, DeleteKeyAsksAndDeletesEveryRowCtrlAChose) {
  StoreConversation();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_SECOND);
  ASSERT_NE(history, nullptr);
  ClickTab(history, HISTORY_TAB_FIRST);
  BCEventListCtrl& incoming = *history->ListOfTab(HISTORY_TAB_FIRST);
  // The click gives the list the keyboard focus as well as a chosen row, so the keys below reach
  // this list.
  ClickRow(incoming, 1);
  m_desktop.Key('A', {VK_CONTROL});
  m_desktop.Pump();
  EXPECT_EQ(static_cast<int>(incoming.GetSelectedCount()), 4);
  // One answer covers all four rows: the question is asked for the whole choice, not row by row.
  AnswerBox(IDYES);
  m_desktop.Key(VK_DELETE);
  m_desktop.Pump();
  EXPECT_EQ(incoming.GetItemCount(), 0);
  // The messages left the log too; Bob's answer stays, so the window does.
  ASSERT_TRUE(IsWindow(history->m_hWnd));
  EXPECT_EQ(history->GetLog().GetCount(), 1);
  // Five events less the four received leave Bob's answer in storage.
  EXPECT_EQ(m_alice->CountStoredEvents(), 1);
}

// Opens the same window for the owner, which gives the system mode: system notices, pager
// messages, mail, the outbox and the reminders. Alice serves as the addressee of queued messages
// and as the contact of reminders.
class OwnerHistory : public HistoryDialog {
 protected:
  // A message for Alice in the outbox, for the server (2) or a direct link (3).
  BCEventRecord* QueueOut(const char* text, int mode) {
    return coretest::CoreFixture::Queue(m_alice, EVT_MESSAGE, text, mode);
  }

  void StoreOwnerEvents() {
    Store(m_owner, EVT_SYSTEM_MESSAGE, EVENT_DIR_RECEIVED, "System notice", -1, 3600);
    // A notice's text has its sender's fields first and its body last, parted by FE bytes. The
    // literals are broken after the escapes because a, b and 1 are hexadecimal digits and would be
    // drawn into the escape before them.
    Store(m_owner, EVT_PAGER_MESSAGE, EVENT_DIR_RECEIVED, "Pager\xFE" "a\xFE" "b\xFE" "p@example.org\xFE" "1\xFEpaged text", -1, 7200);
    // Two mails are stored, so that deleting all of them differs from deleting the first.
    Store(m_owner, EVT_POSTRUNE_MESSAGE, EVENT_DIR_RECEIVED, "Mail\xFE" "a\xFE" "b\xFE" "m@example.org\xFE" "1\xFEmail text", -1, 9000);
    Store(m_owner, EVT_POSTRUNE_MESSAGE, EVENT_DIR_RECEIVED, "Mail\xFE" "a\xFE" "b\xFE" "m@example.org\xFE" "1\xFEmore mail", -1, 9900);
    m_owner->DropStoredEvents();
  }
};

TEST_F(OwnerHistory, SystemModeHasFiveTabsAndDeleteAllOnTheMailTabTakesOnlyMail) {
  StoreOwnerEvents();
  // The outbox gets entries as well, to show that deleting on the mail tab leaves them alone.
  QueueOut("queued for the server", 2);
  QueueOut("queued for a direct link", 3);
  BCHistoryDialog* history = OpenHistory(m_owner, HISTORY_TAB_THIRD);
  ASSERT_NE(history, nullptr);
  HWND tabs = GetDlgItem(history->m_hWnd, IDC_HISTORY_TABS);
  ASSERT_EQ(SendMessage(tabs, TCM_GETITEMCOUNT, 0, 0), 5);
  EXPECT_EQ(history->GetCurrentTab(), HISTORY_TAB_THIRD);
  // Searching belongs to the message log, which this mode does not have.
  EXPECT_FALSE(Visible(history->m_hWnd, IDC_HISTORY_FIND));
  EXPECT_EQ(history->ListOfTab(HISTORY_TAB_FIRST)->GetItemCount(), 1);
  EXPECT_EQ(history->ListOfTab(HISTORY_TAB_SECOND)->GetItemCount(), 1);
  EXPECT_EQ(history->ListOfTab(HISTORY_TAB_THIRD)->GetItemCount(), 2);
  EXPECT_EQ(history->ListOfTab(HISTORY_TAB_OUTBOX)->GetItemCount(), 2);
  // Column 1 names the sender, taken from the first field of the event's text.
  EXPECT_EQ(Cell(*history->ListOfTab(HISTORY_TAB_THIRD), 0, 1), "Mail");
  Snapshot(history->m_hWnd, "history-owner-mail");
  AnswerBox(IDYES);
  Click(history->m_hWnd, IDC_HISTORY_DELETE_ALL);
  EXPECT_EQ(history->ListOfTab(HISTORY_TAB_THIRD)->GetItemCount(), 0);
  EXPECT_EQ(history->ListOfTab(HISTORY_TAB_SECOND)->GetItemCount(), 1);
  EXPECT_EQ(Outbox().size(), 2u);
  // Dropping and loading again makes the count come from storage: four owner events less two mails
  // leave the system notice and the pager message.
  m_owner->DropStoredEvents();
  m_owner->LoadStoredEvents();
  ASSERT_NE(m_owner->m_storedEvents, nullptr);
  EXPECT_EQ(m_owner->m_storedEvents->GetCount(), 2);
}

TEST_F(OwnerHistory, TheOutboxNamesEachDeliveryAndSendNowOffLineSaysThereIsNoSession) {
  QueueOut("for the server", 2);
  QueueOut("for a direct link", 3);
  Store(m_owner, EVT_SYSTEM_MESSAGE, EVENT_DIR_RECEIVED, "System notice", -1, 3600);
  m_owner->DropStoredEvents();
  BCHistoryDialog* history = OpenHistory(m_owner, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  ClickTab(history, HISTORY_TAB_OUTBOX);
  EXPECT_TRUE(Visible(history->m_hWnd, IDC_HISTORY_SEND_NOW));
  EXPECT_TRUE(Enabled(history->m_hWnd, IDC_HISTORY_SEND_NOW));
  BCEventListCtrl& outbox = *history->ListOfTab(HISTORY_TAB_OUTBOX);
  ASSERT_EQ(outbox.GetItemCount(), 2);
  // The rows are told apart by their texts, so the test does not depend on the order of two events
  // queued almost at once.
  for (int row = 0; row < 2; ++row) {
    const BCEventRecord* event = outbox.EventAt(row);
    const bool server = std::string(event->m_text) == "for the server";
    EXPECT_EQ(Cell(outbox, row, 1), server ? "Online Or Offline" : "Online Only");
    // The image is asked for by the item's data and not by its row number; the delivery decides
    // which of the two images is shown.
    EXPECT_EQ(outbox.GetCellImage(static_cast<LPARAM>(outbox.GetItemData(row)), 1), server ? 25 : 23);
    EXPECT_EQ(Cell(outbox, row, 2), "Alice");
  }
  Snapshot(history->m_hWnd, "history-owner-outbox");
  // The core's error box for a request without a session.
  static int errorText = 0;
  // Starts from the operations now installed and replaces a single one, so the other dialogs go on
  // working as the fixture set them up.
  BCUiDialogOps ui = UiDialogOps();
  ui.MessageBoxById = [](int text, int, UINT) {
    errorText = text;
    return static_cast<int>(IDOK);
  };
  ScopedOps<BCUiDialogOps, InstallUiDialogOps> boxes(ui);
  Click(history->m_hWnd, IDC_HISTORY_SEND_NOW);
  int expectedText = 0, expectedCaption = 0;
  // The expected text comes from the core's own table for this result, so a change of the
  // wording's identifier there needs no change here.
  ASSERT_TRUE(ErrorBoxTexts(RESULT_NO_SESSION, &expectedText, &expectedCaption));
  EXPECT_EQ(errorText, expectedText);
  // A send refused for want of a session must leave both messages queued.
  EXPECT_EQ(Outbox().size(), 2u);
  // One row deleted: it leaves the store too.
  ClickRow(outbox, 0);
  // Copied before the delete, since afterwards row 0 is a different event.
  const std::string gone = outbox.EventAt(0)->m_text;
  AnswerBox(IDYES);
  Click(history->m_hWnd, IDCANCEL);
  EXPECT_EQ(Outbox().size(), 1u);
  EXPECT_NE(Outbox()[0], gone);
  EXPECT_EQ(CountSendLaterRecords(1), 1);
}

TEST_F(OwnerHistory, AFlushedEventLeavesTheOutboxAndItsViewerClosesWhateverTheTab) {
  // The pointer is kept because the window identifies the event that left by its record, not by a
  // row.
  BCEventRecord* queued = QueueOut("for the server", 2);
  Store(m_owner, EVT_SYSTEM_MESSAGE, EVENT_DIR_RECEIVED, "System notice", -1, 3600);
  m_owner->DropStoredEvents();
  BCHistoryDialog* history = OpenHistory(m_owner, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  ClickTab(history, HISTORY_TAB_OUTBOX);
  // The tab changes under the viewer; the event then leaves the outbox,
  // and the viewer ends by itself (nothing here ends it).
  bool opened = false;
  m_desktop.OnModal(IDD_EVENT_VIEWER, [&](HWND) {
    opened = true;
    // The switch comes before the removal, so the viewer's end cannot depend on the outbox being
    // the tab in view.
    history->SelectTab(HISTORY_TAB_FIRST);
    HistoryEventRemoved(history, queued);
  });
  DoubleClickRow(*history->ListOfTab(HISTORY_TAB_OUTBOX), 0);
  // Shows that the viewer was really up; otherwise finding no open viewer below would say little.
  EXPECT_TRUE(opened);
  EXPECT_EQ(history->GetOpenViewer(), nullptr);
  EXPECT_EQ(history->ListOfTab(HISTORY_TAB_OUTBOX)->GetItemCount(), 0);
}

TEST_F(OwnerHistory, RemindNowActsOnTheRowsOwnReminderNotAnotherOfTheSameSecond) {
  Store(m_owner, EVT_SYSTEM_MESSAGE, EVENT_DIR_RECEIVED, "System notice", -1, 3600);
  m_owner->DropStoredEvents();
  // An hour ahead, so neither reminder falls due by itself during the test. Both get the same
  // second and the same contact, which leaves the text as the one difference.
  const int due = BCTime().GetSeconds() + 3600;
  for (const char* note : {"first of the pair", "second of the pair"}) {
    BCEventRecord event(EVT_MESSAGE, m_alice->m_number, note);
    event.m_dueTime.SetSeconds(due);
    AddReminder(&event);
  }
  ASSERT_EQ(g_Reminders.GetCount(), 2);
  BCHistoryDialog* history = OpenHistory(m_owner, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  ClickTab(history, HISTORY_TAB_REMINDERS);
  BCEventListCtrl& reminders = *history->ListOfTab(HISTORY_TAB_REMINDERS);
  ASSERT_EQ(reminders.GetItemCount(), 2);
  EXPECT_EQ(Cell(reminders, 0, 1), "Alice");
  Snapshot(history->m_hWnd, "history-owner-reminders");
  // The second of the pair is chosen because a search by due time alone could stop at the first
  // one and act on the wrong reminder.
  int row = std::string(reminders.EventAt(0)->m_text) == "second of the pair" ? 0 : 1;
  ClickRow(reminders, row);
  RECT r{};
  // LVM_GETITEMRECT reads from left which part of the item is wanted, then overwrites the
  // rectangle with the answer.
  r.left = LVIR_BOUNDS;
  SendMessage(reminders.m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  // A point 8 pixels in and halfway down the row. For a row from 20 to 36 that is a height of 28.
  POINT at{r.left + 8, (r.top + r.bottom) / 2};
  ClientToScreen(reminders.m_hWnd, &at);
  m_desktop.AnswerMenu(ID_REMIND_NOW);
  m_desktop.Click(at, platform::MouseButton::Right);
  m_desktop.Pump();
  EXPECT_EQ(reminders.GetItemCount(), 1);
  // Runs the reminder check by hand. The chosen reminder is now due and leaves the store, while
  // its twin still has its hour to go.
  CheckReminders(0);
  m_desktop.Pump();
  ASSERT_EQ(g_Reminders.GetCount(), 1);
  EXPECT_STREQ(g_Reminders.GetReminder(0)->m_text, "first of the pair");
  EXPECT_EQ(reminders.GetItemCount(), 1);
  EXPECT_STREQ(reminders.EventAt(0)->m_text, "first of the pair");
  // Delete takes the row chosen and its reminder alone.
  ClickRow(reminders, 0);
  AnswerBox(IDYES);
  Click(history->m_hWnd, IDCANCEL);
  EXPECT_EQ(g_Reminders.GetCount(), 0);
}

TEST_F(HistoryDialog, TheWidthStaysAndTheHeightStopsAt150) {
  StoreConversation();
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  // The whole window is measured, not its client area, because the tracking sizes in MINMAXINFO
  // include the frame.
  RECT before{};
  GetWindowRect(history->m_hWnd, &before);
  MINMAXINFO info{};
  SendMessage(history->m_hWnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // Equal limits below and above are what fix the width.
  EXPECT_EQ(info.ptMinTrackSize.x, before.right - before.left);
  EXPECT_EQ(info.ptMaxTrackSize.x, before.right - before.left);
  EXPECT_EQ(info.ptMinTrackSize.y, 150);
  // Made lower, the lists and buttons keep their distances from the edges.
  RECT client{}, list{};
  GetClientRect(history->m_hWnd, &client);
  GetWindowRect(GetDlgItem(history->m_hWnd, IDC_HISTORY_FIRST), &list);
  // Reads right and bottom as one POINT, which works because they lie next to each other in RECT.
  // Left and top stay in screen coordinates, so nothing but the converted corner may be used.
  ScreenToClient(history->m_hWnd, reinterpret_cast<POINT*>(&list.right));
  const int gap = client.bottom - list.bottom;
  // The width is kept and the height falls by 80 pixels. SWP_NOMOVE makes the two zeros for the
  // position count for nothing.
  SetWindowPos(history->m_hWnd, nullptr, 0, 0, before.right - before.left, before.bottom - before.top - 80,
               SWP_NOMOVE | SWP_NOZORDER);
  m_desktop.Pump();
  GetClientRect(history->m_hWnd, &client);
  // Another list than the one measured before: the lists share their bottom edge, and those of the
  // other tabs must follow the resize too.
  GetWindowRect(GetDlgItem(history->m_hWnd, IDC_HISTORY_THIRD), &list);
  ScreenToClient(history->m_hWnd, reinterpret_cast<POINT*>(&list.right));
  EXPECT_EQ(client.bottom - list.bottom, gap);
}


// The row's menu, as a right click opens it, answered with the command.
void MenuOnRow(HistoryFixture* self, platform::HeadlessDesktop& desktop, BCEventListCtrl& list, int row, UINT command) {
  RECT r{};
  r.left = LVIR_BOUNDS;
  SendMessage(list.m_hWnd, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  POINT at{r.left + 8, (r.top + r.bottom) / 2};
  ClientToScreen(list.m_hWnd, &at);
  (void)self;
  desktop.AnswerMenu(command);
  desktop.Click(at, platform::MouseButton::Right);
  // The chosen command may arrive as a waiting message; it has to be carried out before the caller
  // looks at the result.
  desktop.Pump();
}

// Returns the clipboard's text, or an empty string when the clipboard cannot be opened or holds no
// text. The data handle stays the clipboard's own, so it is unlocked but not freed, and the text
// is copied before that.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const auto* bytes = static_cast<const char*>(GlobalLock(data))) text = bytes;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

TEST_F(OwnerHistory, CopyTakesANoticesTextAfterItsSenderAndNeverReadsPastItsEnd) {
  Store(m_owner, EVT_PAGER_MESSAGE, EVENT_DIR_RECEIVED, "Pager\xFE" "a\xFE" "b\xFE" "p@example.org\xFE" "1\xFEpaged text", -1, 7200);
  // Two fields where a whole notice has six, so there is no body to find after the sender.
  Store(m_owner, EVT_PAGER_MESSAGE, EVENT_DIR_RECEIVED, "Cut\xFE" "a", -1, 3600);
  m_owner->DropStoredEvents();
  BCHistoryDialog* history = OpenHistory(m_owner, HISTORY_TAB_SECOND);
  ASSERT_NE(history, nullptr);
  BCEventListCtrl& pager = *history->ListOfTab(HISTORY_TAB_SECOND);
  ASSERT_EQ(pager.GetItemCount(), 2);
  // The search is pinned to position 0, so this tests for a beginning. The other row is then 1 -
  // whole: 1 for 0 and 0 for 1.
  const int whole = std::string(pager.EventAt(0)->m_text).rfind("Pager", 0) == 0 ? 0 : 1;
  ClickRow(pager, whole);
  MenuOnRow(this, m_desktop, pager, whole, ID_COPY);
  EXPECT_EQ(ClipboardText(), "paged text");
  // A text shorter than its sender's fields copies nothing.
  ClickRow(pager, 1 - whole);
  MenuOnRow(this, m_desktop, pager, 1 - whole, ID_COPY);
  // The clipboard still holds the first copy, which is how a copy that did nothing shows; the
  // whole notice therefore has to be copied first.
  EXPECT_EQ(ClipboardText(), "paged text");
}

TEST_F(HistoryDialog, ViewUrlOpensOnlyANetworkAddress) {
  Store(m_alice, EVT_URL, EVENT_DIR_RECEIVED, "A page\xFEhttp://example.org/page", 0, 3600);
  Store(m_alice, EVT_URL, EVENT_DIR_RECEIVED, "Bad\xFE" "file:///etc/passwd", 0, 7200);
  m_alice->DropStoredEvents();
  // Static, because a lambda without captures cannot reach a local variable. It is emptied next,
  // since its contents would otherwise last into a repeated run of the test.
  static std::vector<std::string> opened;
  opened.clear();
  BCDesktopOps desktop;
  desktop.OpenUrl = [](const char* url) {
    opened.push_back(url);
    return 1;
  };
  ScopedOps<BCDesktopOps, InstallDesktopOps> browser(desktop);
  BCHistoryDialog* history = OpenHistory(m_alice, HISTORY_TAB_FIRST);
  ASSERT_NE(history, nullptr);
  BCEventListCtrl& incoming = *history->ListOfTab(HISTORY_TAB_FIRST);
  // Both rows are tried, so the order of the two does not matter: one address of the two may reach
  // the browser.
  for (int row = 0; row < 2; ++row) {
    ClickRow(incoming, row);
    MenuOnRow(this, m_desktop, incoming, row, ID_VIEW_URL);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"http://example.org/page"}));
}

}  // namespace
