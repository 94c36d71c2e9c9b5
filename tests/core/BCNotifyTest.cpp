// Telling the owner about waiting events: the tray's tip and picture, the
// pop-up, row and opening rules of a new event, a due reminder, and the
// floating-window table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCEventQueues.h"
#include "core/BCFloatingWindows.h"
#include "core/BCIncomingEvents.h"
#include "core/BCLoginFlow.h"
#include "core/BCNotify.h"
#include "core/BCRequests.h"
#include "core/BCSessionEvents.h"
#include "core/BCSharedIcons.h"
#include "core/CoreFixture.h"
#include "core/SoundScheme.h"
#include "core/seams/BCFloatingSeam.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPrefs.h"
#include "support/EventWindows.h"
#include "support/ScopedOps.h"

namespace coretest {
namespace {

// The tests drive the notification code with the program's windows replaced by recorders. SetUp
// installs operations that write their calls into the static Seen, and Waiting queues an event and
// announces it as an arriving one would be. A test then compares the tray text, the recorded
// calls, the pending list or the messages counted by a WaitingWindow with what it expects. Much of
// the state is global, so TearDown puts the replaced operations back and removes pointers to test
// windows before those windows are freed.
constexpr DWORD kOwner = 5500;
constexpr DWORD kAnn = 5601;
constexpr DWORD kBob = 5602;

struct Seen {
  static inline int fronts = 0;
  static inline std::vector<DWORD> toTop, selected, opened, onlineNotices;
  static inline bool visible = false;
  static inline std::vector<std::unique_ptr<WaitingWindow>> windows;
  // Events reported as removed from a history view. The pointers are not owned and serve for
  // identity comparison.
  static inline std::vector<BCEventRecord*> leftView;
  static void Reset() {
    fronts = 0;
    toTop.clear();
    selected.clear();
    opened.clear();
    onlineNotices.clear();
    visible = false;
    windows.clear();
    leftView.clear();
  }
};

class NotifyTest : public CoreFixture {
 protected:
  // Each Install call returns the set it replaces, which is kept for TearDown. The messaging and
  // integration sets start as copies of the current ones, so operations not overridden here keep
  // their present behaviour.
  void SetUp() override {
    CoreFixture::SetUp();
    Seen::Reset();
    BCMainWindowOps main;
    main.BringToFront = [] { ++Seen::fronts; };
    main.MoveContactToTop = [](BCContact* c) { Seen::toTop.push_back(c->m_number); };
    main.SelectContact = [](BCContact* c) { Seen::selected.push_back(c->m_number); };
    main.IsVisible = [] { return Seen::visible ? 1 : 0; };
    m_main = InstallMainWindowOps(main);
    BCMessagingOps windows = MessagingOps();
    windows.OpenIncomingEventWindow = [](BCContact* c) -> CWnd* {
      Seen::opened.push_back(c->m_number);
      Seen::windows.push_back(std::make_unique<WaitingWindow>());
      // The window is registered with the contact as well as returned, so the contact keeps a
      // pointer that must be cleared before Seen::windows lets go of the window.
      c->m_windows.Add(Seen::windows.back().get(), WK_INCOMING_EVENT, KEY_NONE, 1);
      return Seen::windows.back().get();
    };
    windows.HistoryEventRemoved = [](CWnd*, BCEventRecord* e) { Seen::leftView.push_back(e); };
    m_windows = InstallMessagingOps(windows);
    BCFloatingOps floating;
    floating.OpenFloatingWindow = [](BCContact*, int, int, int, CWnd*) -> CWnd* {
      Seen::windows.push_back(std::make_unique<WaitingWindow>());
      return Seen::windows.back().get();
    };
    m_floating = InstallFloatingOps(floating);
    BCIntegrationSeamOps steps = IntegrationSeamOps();
    steps.NotifyOnlineListChange = [](int code) { Seen::onlineNotices.push_back(static_cast<DWORD>(code)); };
    m_steps = InstallIntegrationSeamOps(steps);
    owner = MakeOwner(kOwner);
    ann = AddListed(kAnn, KIND_LISTED_ONLINE, "Ann");
    g_ScreenSaver = 0;
    g_UserMenuOpen = 0;
    g_BlinkPhase = 0;
  }
  // The order matters: pointers leave the floating table, the contacts and the owner first, then
  // posted messages are delivered while their windows still exist, and then the windows are freed.
  // The operations are restored before the base fixture is torn down.
  void TearDown() override {
    g_FloatingWindows.Clear();
    for (int i = 0; i < g_Contacts.GetCount(); ++i) static_cast<BCContact*>(g_Contacts.GetAt(i))->m_windows.Clear();
    if (owner) {  // a test that freed the globals freed him too
      owner->m_floatingWindow = nullptr;
      owner->m_windows.Clear();
    }
    Pump();
    Seen::windows.clear();
    g_ConnectState = 0;
    g_QuietReconnect = 0;
    g_ReconnectAttempt = 0;
    g_ScreenSaver = 0;
    g_UserMenuOpen = 0;
    InstallMainWindowOps(m_main);
    InstallMessagingOps(m_windows);
    InstallFloatingOps(m_floating);
    InstallIntegrationSeamOps(m_steps);
    CoreFixture::TearDown();
  }

  // An event waiting on the user as the incoming side leaves it.
  BCEventRecord* Waiting(BCContact* on, int kind, DWORD from, bool urgent = false, const char* text = "x") {
    auto* event = new BCEventRecord(kind, from, text);
    if (urgent) event->m_flags |= EVF_URGENT;
    // The tick is raised before it is added, so the first event is moved one second ahead, the
    // second two and the third three. Events made within the same second thus still have rising
    // times, which the order by time depends on.
    event->m_time.m_seconds += ++m_tick;
    // The event is on its contact's unread list before it is announced, and from then on the list
    // holds it; a test that wants it gone must take it out and delete it.
    on->QueueUnreadEvent(event);
    NotifyNewEvent(on, event);
    return event;
  }

  // Both pointers are borrowed from the program's globals. A test that frees those globals must
  // set them to null, as TearDown tests owner before using it.
  BCOwner* owner = nullptr;
  BCContact* ann = nullptr;
  int m_tick = 0;
  BCMainWindowOps m_main;
  BCMessagingOps m_windows;
  BCFloatingOps m_floating;
  BCIntegrationSeamOps m_steps;
};

// Returns the tip and passes the picture's index out through icon. The icon handle that
// UpdateTrayText returns is dropped here; it is null when nothing has changed, so callers that
// care about it call that function directly.
std::string Tray(int* icon) {
  char text[128];
  UpdateTrayText(text, sizeof text, icon);
  return text;
}

// Each row sets the connection state, the owner's status, the blink phase and at most one pending
// event, then checks the unread answer, the tip and the picture together.
TEST_F(NotifyTest, TrayTipAndPictureFollowStateStatusAndTheFirstWaitingEvent) {
  owner->m_allOptions = 0;  // nothing opens or moves here
  struct Row {
    const char* name;
    int state;
    DWORD status;
    int event;  // -1: none
    DWORD from;
    bool urgent;
    int blink;
    int blinkInTray;
    bool visible;
    int awayBusy;
    const char* text;
    int icon;
    int unread;
  };
  // In state 1 a message from Ann shows picture 1 with the blink phase at 1 and picture 34 with it
  // at 0. Under DND a plain message keeps picture 1 even at phase 0, while an urgent one goes to
  // 34. With awayBusy 0, a plain message under Away or Occupied leaves the status tip in place and
  // counts as no unread event; an urgent one is still shown.
  const Row rows[] = {
      {"online", 1, 0, -1, 0, false, 0, 0, false, 1, "ZEL Online [5500]", 23, 0},
      {"invisible before away", 1, STATUS_INVISIBLE | STATUS_AWAY, -1, 0, false, 0, 0, false, 1, "Invisible [5500]",
       61, 0},
      {"occupied", 1, STATUS_OCCUPIED, -1, 0, false, 0, 0, false, 1, "Occupied [5500]", 59, 0},
      {"dnd", 1, STATUS_DND, -1, 0, false, 0, 0, false, 1, "DND [5500]", 87, 0},
      {"away", 1, STATUS_AWAY, -1, 0, false, 0, 0, false, 1, "Away [5500]", 24, 0},
      {"na", 1, STATUS_NA, -1, 0, false, 0, 0, false, 1, "N/A [5500]", 91, 0},
      {"free for chat", 1, STATUS_FREE_FOR_CHAT, -1, 0, false, 0, 0, false, 1, "Chat [5500]", 81, 0},
      {"connecting", 2, 0, -1, 0, false, 0, 0, false, 1, "Connecting [5500]", 35, 0},
      {"offline", 0, 0, -1, 0, false, 0, 0, false, 1, "Disconnected [5500]", 25, 0},
      {"registering with an event", 3, 0, EVT_MESSAGE, kAnn, false, 1, 0, false, 1, "Register", 38, 1},
      {"message, blink on", 1, 0, EVT_MESSAGE, kAnn, false, 1, 0, false, 1, "Message from Ann", 1, 1},
      {"message, blink off", 1, 0, EVT_MESSAGE, kAnn, false, 0, 0, false, 1, "Message from Ann", 34, 1},
      {"offline with a message", 0, 0, EVT_MESSAGE, kAnn, false, 0, 0, false, 1, "Message from Ann", 34, 1},
      {"unlisted sender", 1, 0, EVT_URL, 9999, false, 1, 0, false, 1, "URL Message", 3, 1},
      {"dnd keeps a plain event lit", 1, STATUS_DND, EVT_MESSAGE, kAnn, false, 0, 0, false, 1, "Message from Ann", 1,
       1},
      {"dnd blinks an urgent one", 1, STATUS_DND, EVT_MESSAGE, kAnn, true, 0, 0, false, 1, "Message from Ann", 34, 1},
      {"away, no blinking when busy", 1, STATUS_AWAY, EVT_MESSAGE, kAnn, false, 1, 0, false, 0, "Away [5500]", 24, 0},
      {"occupied, urgent still told", 1, STATUS_OCCUPIED, EVT_MESSAGE, kAnn, true, 1, 0, false, 0,
       "Message from Ann", 1, 1},
      {"occupied, plain not told", 1, STATUS_OCCUPIED, EVT_MESSAGE, kAnn, false, 1, 0, false, 0, "Occupied [5500]", 59,
       0},
      {"blink in tray, window shown", 1, 0, EVT_MESSAGE, kAnn, false, 1, 1, true, 1, "ZEL Online [5500]", 23, 0},
      {"blink in tray, window hidden", 1, 0, EVT_MESSAGE, kAnn, false, 1, 1, false, 1, "Message from Ann", 1, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Neighbouring rows can expect the same result, as the two with \"Message from Ann\" and
    // picture 34 do. Forgetting the last tip and picture lets each row be judged by itself.
    ResetTrayText();
    g_ConnectState = row.state;
    owner->m_statusFlags = row.status;
    owner->m_blinkInTray = row.blinkInTray;
    owner->m_blinkTrayInAwayBusy = row.awayBusy;
    Seen::visible = row.visible;
    g_BlinkPhase = row.blink;
    EmptyList(g_PendingEvents);
    // The record belongs to this pointer and the pending list merely refers to it. The list is
    // therefore emptied at the end of the pass, before the record is deleted.
    std::unique_ptr<BCEventRecord> event;
    if (row.event >= 0) {
      event = std::make_unique<BCEventRecord>(row.event, row.from, "x");
      if (row.urgent) event->m_flags |= EVF_URGENT;
      g_PendingEvents.Add(event.get());
    }
    EXPECT_EQ(HasUnreadEvents(), row.unread);
    int icon = -1;
    EXPECT_EQ(Tray(&icon), row.text);
    EXPECT_EQ(icon, row.icon);
    EmptyList(g_PendingEvents);
  }
}

// Bob is not added to the contact list here, so the name has to come from the event's text, whose
// first field is the nick. The literal is split before \"b\" and \"1\" because both are
// hexadecimal digits and would otherwise be read as part of the \\xFE escape.
TEST_F(NotifyTest, TheOwnersNoticesNameTheSenderTheyCarry) {
  g_ConnectState = 1;
  g_BlinkPhase = 1;
  owner->m_allOptions = 0;
  // The sender's basic information leads the text: nick, first, last, e-mail.
  BCEventRecord* notice = Waiting(owner, EVT_AUTH_REQUEST, kBob, false, "Bobby\xFE\xFE\xFE" "b@x\xFE" "1\xFEplease");
  int icon = -1;
  EXPECT_EQ(Tray(&icon), "Request For Authorization from Bobby");
  EXPECT_EQ(icon, 12);
  EXPECT_EQ(g_PendingEvents.GetAt(0), notice);
}

TEST_F(NotifyTest, AnUnchangedTipAndPictureAnswerNoIcon) {
  // Ties the shared image list to the test's scope, so it is deleted even when an assertion ends
  // the test early.
  struct SharedList {
    SharedList() { EXPECT_TRUE(CreateSharedImageList()); }
    ~SharedList() { DeleteSharedImageList(); }
  } shared;
  g_ConnectState = 1;
  int icon = -1;
  char text[128];
  HICON first = UpdateTrayText(text, sizeof text, &icon);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(first, GetSharedIcon(icon)) << "the tray shows the shared list's picture";
  // A null answer means that tip and picture are the same as at the last call, so the tray needs
  // no update. The picture index is still 23 afterwards.
  EXPECT_EQ(UpdateTrayText(text, sizeof text, &icon), nullptr);
  EXPECT_EQ(icon, 23);
  owner->m_statusFlags = STATUS_AWAY;
  EXPECT_NE(UpdateTrayText(text, sizeof text, &icon), nullptr);
  EXPECT_EQ(UpdateTrayText(text, sizeof text, &icon), nullptr);
  // The same picture with another tip is a change too.
  g_ConnectState = 0;
  owner->m_statusFlags = 0;
  EXPECT_NE(UpdateTrayText(text, sizeof text, &icon), nullptr);
  // A short buffer gets what fits.
  char small[5];
  // The tip is \"Disconnected [5500]\"; five bytes hold its first four characters and the
  // terminating zero.
  UpdateTrayText(small, sizeof small, &icon);
  EXPECT_STREQ(small, "Disc");
}

TEST_F(NotifyTest, TheConnectingPictureStepsThroughItsEightFramesAndTheFirstQuietAttemptLooksOnline) {
  std::vector<int> frames;
  // Nine reads are needed to see the wrap: the frames run from 35 to 42 and the ninth read gives
  // 35 again. The ninth advance then leaves the frame at 36, which the last check of this test
  // relies on.
  for (int i = 0; i < 9; ++i) {
    frames.push_back(GetReadEventIcon(25));
    AdvanceConnectingIcon();
  }
  EXPECT_EQ(frames, (std::vector<int>{35, 36, 37, 38, 39, 40, 41, 42, 35}));
  g_ConnectState = 2;
  g_QuietReconnect = 1;
  // Still in state 2, the first attempt of a quiet reconnect keeps the online tip, and the second
  // shows that the program is connecting.
  g_ReconnectAttempt = 1;
  int icon = -1;
  EXPECT_EQ(Tray(&icon), "ZEL Online [5500]");
  g_ReconnectAttempt = 2;
  EXPECT_EQ(Tray(&icon), "Connecting [5500]");
  EXPECT_EQ(icon, 36);
}

TEST_F(NotifyTest, ANewEventTakesItsPlaceUrgentFirstThenByTime) {
  owner->m_allOptions = 0;
  BCContact* bob = AddListed(kBob, KIND_LISTED_OFFLINE, "Bob");
  BCEventRecord* first = Waiting(ann, EVT_MESSAGE, kAnn);
  BCEventRecord* second = Waiting(bob, EVT_URL, kBob);
  // This event has the latest time of the three, yet it must come first, since urgency outranks
  // time. The pending list spans contacts: Ann's and Bob's events share one order.
  BCEventRecord* urgent = Waiting(bob, EVT_MESSAGE, kBob, true);
  ASSERT_EQ(g_PendingEvents.GetCount(), 3);
  EXPECT_EQ(g_PendingEvents.GetAt(0), urgent);
  EXPECT_EQ(g_PendingEvents.GetAt(1), first);
  EXPECT_EQ(g_PendingEvents.GetAt(2), second);
}

// The option bits act independently: 8 moves the contact up, 2 selects it and 1 opens the event.
// The pop-up has its own settings on the owner and the contact, and either is enough.
TEST_F(NotifyTest, TheAllOptionsMasksAndThePopUpDecideWhatANewEventDoes) {
  struct Row {
    const char* name;
    int options;
    DWORD status;
    int screenSaver;
    int ownerPopup;
    int contactPopup;
    bool floating;
    int menuOpen;
    int fronts;
    bool toTop;
    bool selected;
    bool opened;
  };
  // For example, 10 is 8 + 2: under N/A the contact is moved and selected, but nothing opens. 15
  // also contains 1, and as free for chat counts as present, that row expects the move, the
  // selection, the opening and the pop-up together.
  const Row rows[] = {
      {"nothing asked", 0, 0, 0, 0, 0, false, 0, 0, false, false, false},
      {"8 moves the row up", 8, 0, 0, 0, 0, false, 0, 0, true, false, false},
      {"2 selects", 2, 0, 0, 0, 0, false, 0, 0, false, true, false},
      {"2 not while a user menu is open", 2, 0, 0, 0, 0, false, 1, 0, false, false, false},
      {"1 opens at once", 1, 0, 0, 0, 0, false, 0, 0, false, false, true},
      {"1 not when away-like", 1, STATUS_OCCUPIED, 0, 0, 0, false, 0, 0, false, false, false},
      {"1 not under the screen saver", 1, 0, 1, 0, 0, false, 0, 0, false, false, false},
      {"8 and 2 also when away", 10, STATUS_NA, 0, 0, 0, false, 0, 0, true, true, false},
      {"the owner's pop-up", 0, 0, 0, 1, 0, false, 0, 1, false, false, false},
      {"the contact's pop-up", 0, 0, 0, 0, 1, false, 0, 1, false, false, false},
      {"no pop-up when away", 0, STATUS_AWAY, 0, 1, 1, false, 0, 0, false, false, false},
      {"no pop-up under the screen saver", 0, 0, 1, 1, 0, false, 0, 0, false, false, false},
      {"no pop-up for a floating contact", 0, 0, 0, 1, 1, true, 0, 0, false, false, false},
      {"free for chat is present", 15, STATUS_FREE_FOR_CHAT, 0, 1, 0, false, 0, 1, true, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // This frees the windows of the row before, which is why the end of the loop has already
    // cleared the contact's pointers to them.
    Seen::Reset();
    owner->m_allOptions = row.options;
    owner->m_statusFlags = row.status;
    owner->m_contactListPopup = row.ownerPopup;
    ann->m_contactListPopup = row.contactPopup;
    g_ScreenSaver = row.screenSaver;
    g_UserMenuOpen = row.menuOpen;
    if (row.floating) ShowFloatingWindow(kAnn, 10, 10);
    Waiting(ann, EVT_MESSAGE, kAnn);
    EXPECT_EQ(Seen::fronts, row.fronts);
    EXPECT_EQ(Seen::toTop, row.toTop ? std::vector<DWORD>{kAnn} : std::vector<DWORD>{});
    EXPECT_EQ(Seen::selected, row.selected ? std::vector<DWORD>{kAnn} : std::vector<DWORD>{});
    EXPECT_EQ(Seen::opened, row.opened ? std::vector<DWORD>{kAnn} : std::vector<DWORD>{});
    // The next row starts without waiting events or windows.
    ann->m_windows.Clear();
    // The table and the contact each hold a pointer to the floating window, so both are cleared.
    // Left in place, they would also make Ann count as floating in the next row and suppress its
    // pop-up.
    g_FloatingWindows.Clear();
    ann->m_floatingWindow = nullptr;
    while (BCEventRecord* e = ann->TakeUnreadEvent(0, 0)) {
      ann->RemoveUnreadEvent(e);  // also out of the saved list
      delete e;
    }
    EmptyList(g_PendingEvents);
  }
}

TEST_F(NotifyTest, ADueReminderSoundsQueuesOnTheOwnerAndTellsHisWindows) {
  SoundScheme sounds({"ZELReminder"});
  WaitingWindow reminderWindow, view;
  // The window's registered kind decides what it gets: the one under EVT_REMINDER receives
  // WM_EVENT_QUEUED, while the history view receives none and is told through HistoryEventRemoved
  // instead.
  owner->m_windows.Add(&reminderWindow, EVT_REMINDER, KEY_NONE, 1);
  owner->m_windows.Add(&view, WK_HISTORY, KEY_NONE, 1);
  owner->m_allOptions = 4;
  // The sound needs option bit 4, no screen saver and a status other than DND. Queuing and the
  // messages to windows do not depend on these, so they are expected in silent rows too.
  struct Row {
    DWORD status;
    int screenSaver;
    int options;
    bool sounds;
  } rows[] = {{0, 0, 4, true},           {STATUS_DND, 0, 4, false}, {STATUS_FREE_FOR_CHAT, 0, 4, true},
              {0, 1, 4, false},          {0, 0, 0, false},          {STATUS_INVISIBLE, 0, 4, true}};
  // Events are left queued from row to row, so after the third row, for example, the window's
  // message count, the owner's unread list and the pending list must all stand at 3.
  int queued = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status * 10 + row.screenSaver);
    SoundScheme::played.clear();
    Seen::leftView.clear();
    owner->m_statusFlags = row.status;
    owner->m_allOptions = row.options;
    g_ScreenSaver = row.screenSaver;
    auto* event = new BCEventRecord(EVT_REMINDER, kAnn, "call Ann");
    PlayReminderEvent(event);
    ++queued;
    // The window message is posted, so it is counted once the queue has been pumped.
    Pump();
    EXPECT_EQ(SoundScheme::played, row.sounds ? std::vector<std::string>{"ZELReminder"} : std::vector<std::string>{});
    EXPECT_EQ(reminderWindow.Count(WM_EVENT_QUEUED), queued);
    EXPECT_EQ(view.Count(WM_EVENT_QUEUED), 0);
    EXPECT_EQ(Seen::leftView, std::vector<BCEventRecord*>{event});
    EXPECT_EQ(owner->m_unreadEvents ? owner->m_unreadEvents->GetCount() : 0, queued);
    EXPECT_EQ(g_PendingEvents.GetCount(), queued);
  }
}

TEST_F(NotifyTest, FloatingWindowsAreOnePerUserAndCloseByWindowKeyOrUser) {
  BCContact* bob = AddListed(kBob, KIND_LISTED_OFFLINE, "Bob");
  AddListed(5603, KIND_AWAITING_AUTH, "Cy");
  ShowFloatingWindow(kOwner, 100, 100);
  ShowFloatingWindow(kAnn, 100, 130);
  ShowFloatingWindow(kAnn, 300, 300);  // one per user
  ShowFloatingWindow(kBob, 100, 160);
  ShowFloatingWindow(5603, 100, 190);  // not a kind that floats
  ShowFloatingWindow(7777, 100, 220);  // not listed
  ASSERT_EQ(g_FloatingWindows.GetCount(), 3);
  EXPECT_TRUE(HasFloatingWindow(kOwner) && HasFloatingWindow(kAnn) && HasFloatingWindow(kBob));
  EXPECT_FALSE(HasFloatingWindow(5603));
  EXPECT_EQ(Seen::onlineNotices, std::vector<DWORD>{2});  // Ann is on line, Bob is not
  ASSERT_NE(owner->m_floatingWindow, nullptr);
  // The casts hold because the operation installed in SetUp makes every floating window here a
  // WaitingWindow.
  auto* ownerWindow = static_cast<WaitingWindow*>(owner->m_floatingWindow);
  auto* annWindow = static_cast<WaitingWindow*>(ann->m_floatingWindow);
  auto* bobWindow = static_cast<WaitingWindow*>(bob->m_floatingWindow);

  PostToFloatingWindows(WM_POPUP_SET_STATE, 24, 0, FLOATING_OWNER);
  PostToFloatingWindows(WM_USER + 500, 1, 0, FLOATING_CONTACTS);
  PostToFloatingWindows(WM_USER + 501, 2, 0, FLOATING_ALL);
  Pump();
  EXPECT_EQ(ownerWindow->Count(WM_POPUP_SET_STATE), 1);
  EXPECT_EQ(annWindow->Count(WM_POPUP_SET_STATE), 0);
  EXPECT_EQ(ownerWindow->Count(WM_USER + 500), 0);
  EXPECT_EQ(annWindow->Count(WM_USER + 500), 1);
  EXPECT_EQ(bobWindow->Count(WM_USER + 500), 1);
  // FLOATING_ALL reaches the owner's window and both contacts', one message each, hence the sum of
  // 3.
  EXPECT_EQ(ownerWindow->Count(WM_USER + 501) + annWindow->Count(WM_USER + 501) + bobWindow->Count(WM_USER + 501), 3);

  Seen::onlineNotices.clear();
  CloseFloatingWindow(annWindow, 0);
  Pump();
  EXPECT_EQ(annWindow->Count(WM_CLOSE_DIALOG), 1);
  EXPECT_EQ(ann->m_floatingWindow, nullptr);
  EXPECT_FALSE(HasFloatingWindow(kAnn));
  EXPECT_EQ(Seen::onlineNotices, std::vector<DWORD>{2});

  CloseUserFloatingWindow(kOwner);
  Pump();
  EXPECT_EQ(ownerWindow->Count(WM_CLOSE_DIALOG), 1);
  EXPECT_EQ(owner->m_floatingWindow, nullptr);

  // The owner's window is opened again to show that closing the contacts' group leaves it alone.
  ShowFloatingWindow(kOwner, 100, 100);
  Seen::onlineNotices.clear();
  // With no window given, the second argument picks the group. Ann's window is already closed, so
  // Bob's is the one left to close. Opening his sent no online notice, but closing the group sends
  // one.
  CloseFloatingWindow(nullptr, FLOATING_CONTACTS);
  Pump();
  EXPECT_EQ(bobWindow->Count(WM_CLOSE_DIALOG), 1);
  EXPECT_EQ(bob->m_floatingWindow, nullptr);
  EXPECT_EQ(Seen::onlineNotices, std::vector<DWORD>{2});  // one notice for all
  EXPECT_TRUE(HasFloatingWindow(kOwner));
  EXPECT_EQ(g_FloatingWindows.GetCount(), 1);
  EXPECT_EQ(owner->m_activityState, 1);  // a floating window remains
  CloseFloatingWindow(nullptr, FLOATING_ALL);
  EXPECT_EQ(g_FloatingWindows.GetCount(), 0);
  EXPECT_EQ(owner->m_floatingWindow, nullptr);
  EXPECT_EQ(owner->m_activityState, 255);
}

TEST_F(NotifyTest, TheStandInFloatingWindowKeepsItsPlaceAndClosesThroughTheTable) {
  // Puts back the operations that SetUp replaced, so real windows are made here and nothing lands
  // in Seen::windows.
  InstallMessagingOps(m_windows);
  InstallFloatingOps(m_floating);  // the program's own floating windows
  ShowFloatingWindow(kAnn, 200, 300);
  ASSERT_NE(ann->m_floatingWindow, nullptr);
  RECT rect;
  ann->m_floatingWindow->GetWindowRect(&rect);
  // The position passed in is the window's centre, so the midpoints of its rectangle must give
  // back 200 and 300.
  EXPECT_EQ((rect.left + rect.right) / 2, 200);
  EXPECT_EQ((rect.top + rect.bottom) / 2, 300);
  // The handle is saved first because closing clears the contact's pointer, and IsWindow needs the
  // handle afterwards.
  HWND hwnd = ann->m_floatingWindow->m_hWnd;
  ::SendMessage(hwnd, WM_CLOSE, 0, 0);
  Pump();
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(ann->m_floatingWindow, nullptr);
  EXPECT_FALSE(HasFloatingWindow(kAnn));
}

// The program closes with floating windows restored: they go with the window
// they belong to and delete themselves; the table forgets them then, so
// freeing the controller's globals deletes none of them again.
TEST_F(NotifyTest, FloatingWindowsDestroyedAtExitAreDeletedOnce) {
  InstallMessagingOps(m_windows);
  InstallFloatingOps(m_floating);  // the program's own floating windows
  CWnd top;
  ASSERT_TRUE(top.CreateEx(0, nullptr, "top", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  CWnd* hidden = g_HiddenTopWindow;
  // The global is swapped just while the two windows are made, so that they belong to top, and is
  // put back before top is destroyed.
  g_HiddenTopWindow = &top;
  ShowFloatingWindow(kOwner, 50, 50);
  ShowFloatingWindow(kAnn, 50, 80);
  g_HiddenTopWindow = hidden;
  ASSERT_EQ(g_FloatingWindows.GetCount(), 2);
  HWND ownerWindow = owner->m_floatingWindow->m_hWnd;
  // Windows destroys owned windows along with their owner, so both floating windows go here
  // without a call to CloseFloatingWindow. The checks below show that the table and both pointers
  // were cleared on the way.
  top.DestroyWindow();
  EXPECT_FALSE(IsWindow(ownerWindow));
  EXPECT_EQ(g_FloatingWindows.GetCount(), 0);
  EXPECT_EQ(owner->m_floatingWindow, nullptr);
  EXPECT_EQ(ann->m_floatingWindow, nullptr);
  // One still open at the end is destroyed then, and deletes itself.
  ShowFloatingWindow(kAnn, 50, 80);
  HWND annWindow = ann->m_floatingWindow->m_hWnd;
  FreeControllerGlobals();
  // The owner and Ann went with the globals; null pointers keep TearDown from touching them.
  owner = nullptr;
  ann = nullptr;
  EXPECT_FALSE(IsWindow(annWindow));
  EXPECT_EQ(g_FloatingWindows.GetCount(), 0);
}

TEST_F(NotifyTest, ClosingAUsersWindowsOrDeletingHimClosesHisFloatingWindow) {
  BCContact* bob = AddListed(kBob, KIND_LISTED_OFFLINE, "Bob");
  ShowFloatingWindow(kAnn, 10, 10);
  ShowFloatingWindow(kBob, 10, 40);
  auto* annWindow = static_cast<WaitingWindow*>(ann->m_floatingWindow);
  auto* bobWindow = static_cast<WaitingWindow*>(bob->m_floatingWindow);
  CloseContactWindows(ann, 0);
  Pump();
  EXPECT_EQ(annWindow->Count(WM_CLOSE_DIALOG), 1);
  EXPECT_EQ(ann->m_floatingWindow, nullptr) << "no pointer to a closed window is kept";
  EXPECT_FALSE(HasFloatingWindow(kAnn));
  // From here on bob is not used again, as the contact is deleted. bobWindow remains valid because
  // Seen::windows owns it.
  DeleteContact(bob, 1, 0);
  Pump();
  EXPECT_EQ(bobWindow->Count(WM_CLOSE_DIALOG), 1);
  EXPECT_EQ(g_FloatingWindows.GetCount(), 0);
}

}  // namespace
}  // namespace coretest
