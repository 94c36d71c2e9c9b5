// The event queues: a user's waiting events opened and advanced through a
// recording incoming-event window, requests refused, a user's windows
// closed, and the unread events kept from the last run handed out at
// log-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCEventQueues.h"
#include "core/BCOwners.h"
#include "core/BCRequests.h"
#include "core/BCSessionEvents.h"
#include "core/CoreFixture.h"
#include "core/RequestFixture.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCWindowRegistry.h"
#include "data/StoreTestFiles.h"
#include "net/BCPeerCodes.h"
#include "net/BCSessionCodes.h"
#include "platform/system/WinFiles.h"
#include "support/EventWindows.h"
#include "support/ScopedOps.h"

namespace coretest {
namespace {

// The numbers stand 100 apart so that tests can add small offsets for extra users. The damage test
// goes up to kBob + 11 and still does not reach kStranger.
constexpr DWORD kOwner = 8100;
constexpr DWORD kAnn = 8200;
constexpr DWORD kBob = 8300;
constexpr DWORD kStranger = 8400;
constexpr DWORD kIgnored = 8500;

// What the fakes saw.
struct Seen {
  // Owns the fake incoming windows. windowOf and the users' window registries hold bare pointers
  // to them, so an entry must not be dropped while a user still lists it.
  static inline std::vector<std::unique_ptr<WaitingWindow>> windows;
  static inline std::vector<std::pair<DWORD, std::string>> shown;  // window owner, event text
  static inline std::vector<DWORD> windowOwners;  // whose windows were made
  // Ties each fake window to the number it was made for, because ShowIncomingEvent is handed only
  // the window and the event.
  static inline std::vector<std::pair<CWnd*, DWORD>> windowOf;
  static inline std::vector<CWnd*> closedSendWindows;
  static inline std::vector<DWORD> selected;
  static inline std::vector<DWORD> reminders;
};

// Records calls in the static Seen lists rather than in members, since the lambdas in the
// operation tables capture nothing. The lists therefore outlive a test and have to be emptied for
// each one.
class EventQueuesTest : public RequestFixture {
 protected:
  // owner may be read from g_CurrentOwner only once StartOwner has run. The main window table
  // comes last, and InstallMainWindowOps hands back the table it replaced.
  void SetUp() override {
    RequestFixture::SetUp();
    Seen::windows.clear();
    Seen::shown.clear();
    Seen::windowOwners.clear();
    Seen::windowOf.clear();
    Seen::closedSendWindows.clear();
    Seen::selected.clear();
    Seen::reminders.clear();
    StartOwner(kOwner);
    owner = g_CurrentOwner;
    ann = AddListed(kAnn, KIND_LISTED_OFFLINE, "ann");
    m_main = InstallMainWindowOps(MainOps());
  }
  void TearDown() override {
    InstallMainWindowOps(m_main);
    RequestFixture::TearDown();
    // Freed after the base teardown, so that a registry that still lists one of these windows
    // while the base fixture goes down points at a live object.
    Seen::windows.clear();
  }

  // Starts from a default table and fills in the one entry the tests watch, so only selections are
  // recorded.
  static BCMainWindowOps MainOps() {
    BCMainWindowOps ops;
    ops.SelectContact = [](BCContact* c) { Seen::selected.push_back(c->m_number); };
    return ops;
  }
  // The recording incoming-event window: made, registered, told what to show.
  static BCMessagingOps RecordingWindows() {
    // Copies the table now in place, so every entry but the three replaced below keeps working as
    // the fixture set it up.
    BCMessagingOps ops = MessagingOps();
    ops.OpenIncomingEventWindow = [](BCContact* c) -> CWnd* {
      Seen::windows.push_back(std::make_unique<WaitingWindow>());
      CWnd* window = Seen::windows.back().get();
      // Registered by hand as the user's incoming-event window. The tests find it again with
      // FindByKind, and closing or dropping that kind works on this entry.
      c->m_windows.Add(window, WK_INCOMING_EVENT, KEY_NONE, 0);
      Seen::windowOwners.push_back(c->m_number);
      Seen::windowOf.push_back({window, c->m_number});
      return window;
    };
    ops.ShowIncomingEvent = [](CWnd* window, BCEventRecord* e) {
      DWORD who = 0;
      // Runs to the end without a break, so if a freed window's address is used again, the later
      // entry decides. A window not made here is recorded under number 0.
      for (const auto& [made, uin] : Seen::windowOf)
        if (made == window) who = uin;
      Seen::shown.push_back({who, e->m_text ? e->m_text : ""});
    };
    ops.CloseSendWindow = [](CWnd* window) { Seen::closedSendWindows.push_back(window); };
    return ops;
  }

  // An event received and saved, as the incoming side queues it.
  static BCEventRecord* Arrive(BCContact* on, int kind, DWORD from, const char* text) {
    // Never reset, so the added seconds rise by one with every event of the run. Events made
    // within the same second still get different, rising times.
    static int tick = 0;
    auto* e = new BCEventRecord(kind, from, text);
    // Marks the event as unanswered: RefuseRequest takes a request with -1, sets it to 1 and then
    // turns it down a second time.
    e->m_result = -1;
    e->m_time.m_seconds += ++tick;
    // The event goes on the saved list first and into the queues second. Both then hold the same
    // object, so the returned pointer is for looking only and must not be deleted by the test.
    on->AddUnreadEvent(e);
    QueueIncomingEvent(on, e);
    return e;
  }
  static std::vector<std::string> Texts(const BCPtrVector* list) {
    std::vector<std::string> out;
    // A null list gives an empty vector. That matters because the saved list is a null pointer,
    // not an empty list, once its last event is gone. Each event in the list needs a text, as it
    // is made into a string unchecked.
    for (int i = 0; list && i < list->GetCount(); ++i)
      out.push_back(static_cast<BCEventRecord*>(list->GetAt(i))->m_text);
    return out;
  }
  // The owner and every listed user, whose queues events wait in.
  static std::vector<BCContact*> Users() {
    std::vector<BCContact*> out{g_CurrentOwner};
    for (int i = 0; i < g_Contacts.GetCount(); ++i) out.push_back(static_cast<BCContact*>(g_Contacts.GetAt(i)));
    return out;
  }
  // Pumps first so that requests still in the message queue are counted too. The count runs from
  // the last time the test cleared m_peers.seen.
  size_t PeerReplies() {
    Pump();
    return m_peers.seen.size();
  }

  BCOwner* owner = nullptr;
  BCContact* ann = nullptr;
  // The table that was in place before SetUp, kept only to be put back in TearDown.
  BCMainWindowOps m_main;
};

TEST_F(EventQueuesTest, EventsOpenOneAfterTheOtherInOneWindowAndAreFiled) {
  // The round with history logging uses number 8202 and the one without uses 8201, so the second
  // starts with a user who has no events. Seen::windows is not emptied between them, hence one
  // window in the first round and two in the second.
  for (int log : {1, 0}) {
    SCOPED_TRACE(log);
    ScopedOps<BCMessagingOps, InstallMessagingOps> windows(RecordingWindows());
    owner->m_logHistoryEvents = log;
    BCContact* user = AddListed(kAnn + 1 + static_cast<DWORD>(log), KIND_LISTED_OFFLINE);
    Seen::shown.clear();
    for (const char* text : {"one", "two", "three"}) Arrive(user, EVT_MESSAGE, user->m_number, text);
    ASSERT_EQ(OpenPendingEvent(user), 1);
    ASSERT_EQ(Seen::windows.size(), log ? 1u : 2u);
    WaitingWindow* window = Seen::windows.back().get();
    // Three events arrived and opening took the first, so the window is told that 2 more wait. The
    // same 2 are left in g_PendingEvents.
    const Posted* queued = window->Last(WM_EVENT_QUEUED);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->wParam, 2u);
    EXPECT_EQ(user->m_eventWindowMark, 1);
    EXPECT_EQ(g_PendingEvents.GetCount(), 2);
    // Opening again only brings the window forward.
    OpenPendingEvent(user);
    EXPECT_EQ(Seen::windows.size(), log ? 1u : 2u);
    // Opening showed the first event, and these calls go through the rest. Only the first of the
    // three returns true; after the last, each text has been shown exactly once, in order of
    // arrival, and the user's mark is back at 0.
    EXPECT_TRUE(AdvanceToNextEvent(user, window, 0));
    EXPECT_FALSE(AdvanceToNextEvent(user, window, 0));
    EXPECT_FALSE(AdvanceToNextEvent(user, window, 1));
    std::vector<std::pair<DWORD, std::string>> shown{
        {user->m_number, "one"}, {user->m_number, "two"}, {user->m_number, "three"}};
    EXPECT_EQ(Seen::shown, shown);
    EXPECT_EQ(user->m_eventWindowMark, 0);
    EXPECT_FALSE(user->HasUnreadEvents());
    EXPECT_EQ(g_PendingEvents.GetCount(), 0);
    EXPECT_EQ(g_SavedUnreadEvents, nullptr);
    // With logging on, the three events have moved to the user's stored list in the order they
    // were read. With it off nothing is kept, and Texts gives an empty vector whether the list is
    // empty or was never made.
    EXPECT_EQ(Texts(user->m_storedEvents), log ? (std::vector<std::string>{"one", "two", "three"})
                                               : std::vector<std::string>{});
  }
}

// The recording windows are not installed here, so no incoming window is made. Opening still
// returns 1 because an event was waiting, but the event stays queued and the mark stays 0. Only a
// user with nothing waiting, as kBob, gives 0.
TEST_F(EventQueuesTest, AWindowThatIsNotMadeTakesNothingOffTheQueue) {
  Arrive(ann, EVT_MESSAGE, kAnn, "waiting");
  EXPECT_EQ(OpenPendingEvent(ann), 1);
  EXPECT_TRUE(ann->HasUnreadEvents());
  EXPECT_EQ(g_PendingEvents.GetCount(), 1);
  EXPECT_EQ(ann->m_eventWindowMark, 0);
  EXPECT_EQ(OpenPendingEvent(AddListed(kBob)), 0);
}

// Whose event the oldest (and the newest) waiting one is; a broadcast from
// number 1 is the owner's, so it can be opened.
TEST_F(EventQueuesTest, WaitingEventsOpenAndSelectForTheirUsers) {
  // Each row queues one event and checks two things: which user ShowNextUnreadContact selects and
  // which user OpenOldestEvent opens a window for. They differ only for the pager message, which
  // opens for 11 while the owner is the one selected.
  ScopedOps<BCMessagingOps, InstallMessagingOps> windows(RecordingWindows());
  const struct {
    int kind;
    DWORD from;
    DWORD queuedOn;
    DWORD opensFor;
    DWORD selects;
  } rows[] = {
      {EVT_BROADCAST, 1, kOwner, kOwner, kOwner},      {EVT_SYSTEM_MESSAGE, 1, kOwner, kOwner, kOwner},
      {EVT_AUTH_REQUEST, kBob, kOwner, kOwner, kOwner}, {EVT_PAGER_MESSAGE, kBob, 11, 11, kOwner},
      {EVT_MESSAGE, kAnn, kAnn, kAnn, kAnn},             {EVT_BROADCAST, kAnn, kAnn, kAnn, kAnn},
  };
  // Put in the list before the loop, because the pager row looks up the contact its event is
  // queued on with FindListedContact(11).
  BCContact* pager = new BCContact(KIND_WEB_MESSAGE, 11, "Pager");
  InsertContact(pager, 0, 0);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    Seen::windowOwners.clear();
    Seen::selected.clear();
    BCContact* on = row.queuedOn == kOwner ? owner : FindListedContact(row.queuedOn);
    Arrive(on, row.kind, row.from, "x");
    Seen::selected.clear();  // the arrival selects its row itself
    EXPECT_EQ(ShowNextUnreadContact(), 1);
    EXPECT_EQ(Seen::selected, std::vector<DWORD>{row.selects});
    Seen::selected.clear();
    EXPECT_EQ(OpenOldestEvent(), 1);
    EXPECT_EQ(Seen::selected, std::vector<DWORD>{row.opensFor});
    EXPECT_EQ(Seen::windowOwners, std::vector<DWORD>{row.opensFor});
    // Finishes the row's only event so that the next row's event is again both the oldest and the
    // newest. The window is then dropped from the registry, or the next row for the same user
    // would still find it there.
    AdvanceToNextEvent(on, on->m_windows.FindByKind(WK_INCOMING_EVENT), 1);
    on->m_windows.DropKind(WK_INCOMING_EVENT);
  }
  EXPECT_EQ(OpenOldestEvent(), 0);
}

TEST_F(EventQueuesTest, UnansweredRequestsAreRefusedOnce) {
  // Chat, file and external requests are refused to the peer, an authorization request through the
  // server with command 1110. The last two kinds send nothing, yet refusing them still counts as
  // handled.
  const struct {
    int kind;
    size_t peerReplies;
    size_t serverEvents;  // 1110
  } rows[] = {{EVT_CHAT_REQUEST, 1, 0}, {EVT_FILE_REQUEST, 1, 0}, {EVT_EXTERNAL_REQUEST, 1, 0},
              {EVT_AUTH_REQUEST, 0, 1}, {EVT_AUTH_GRANTED, 0, 0},  {EVT_MESSAGE, 0, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.kind);
    m_peers.seen.clear();
    m_sink.commands.clear();
    // Only the external request is built as its own class. The other kinds are plain records told
    // apart by m_kind alone.
    std::unique_ptr<BCEventRecord> e(row.kind == EVT_EXTERNAL_REQUEST ? new BCExternalRequestEvent
                                                                       : new BCEventRecord);
    e->m_kind = static_cast<short>(row.kind);
    e->m_number = kAnn;
    e->m_result = -1;
    e->m_requestId = 9;
    ann->m_authorization = 0;
    EXPECT_EQ(RefuseRequest(ann, e.get()), 1);
    EXPECT_EQ(e->m_result, 1);
    // The first call set m_result to 1, so the second does nothing. The counts below cover both
    // calls, which is how one reply shows that the refusal was not sent twice.
    EXPECT_EQ(RefuseRequest(ann, e.get()), 0);
    EXPECT_EQ(PeerReplies(), row.peerReplies);
    EXPECT_EQ(Commands(1110).size(), row.serverEvents);
    // Refusing a granted authorization still marks the contact as authorized; for every other kind
    // the flag stays 0.
    EXPECT_EQ(ann->m_authorization, row.kind == EVT_AUTH_GRANTED ? 1 : 0);
  }
}

TEST_F(EventQueuesTest, ClosingAUsersWindowsEmptiesHisQueueAndAppliesAnAuthorization) {
  for (int apply : {0, 1}) {
    SCOPED_TRACE(apply);
    ScopedOps<BCMessagingOps, InstallMessagingOps> windows(RecordingWindows());
    m_peers.seen.clear();
    m_sink.commands.clear();
    Seen::closedSendWindows.clear();
    BCContact* user = AddListed(kBob + static_cast<DWORD>(apply), KIND_AWAITING_AUTH);
    user->m_authorization = 0;
    // These live on the stack while the user's registry holds their addresses. The history window
    // is still registered after the close, so both registries are cleared before the round ends.
    WaitingWindow chat, file, alert, history, floating;
    user->m_windows.Add(&chat, EVT_CHAT_REQUEST, KEY_NONE, 0);
    user->m_windows.Add(&file, EVT_FILE_REQUEST, KEY_NONE, 0);
    user->m_windows.Add(&alert, WK_ONLINE_ALERT, KEY_NONE, 0);
    user->m_windows.Add(&history, WK_HISTORY, KEY_NONE, 0);
    // The floating-window registry is shared by all users and uses the user's number as the window
    // kind, so closing one user's windows finds his entry by number.
    g_FloatingWindows.Add(&floating, static_cast<int>(user->m_number), KEY_NONE, 0);
    Arrive(user, EVT_AUTH_GRANTED, user->m_number, "granted");
    Arrive(user, EVT_CHAT_REQUEST, user->m_number, "chat?");
    CloseContactWindows(user, apply);
    // Chat and file windows go through the send-window close, in the order they were added. The
    // alert leaves the registry without that call, and the history window is the one entry that
    // stays.
    EXPECT_EQ(Seen::closedSendWindows, (std::vector<CWnd*>{&chat, &file}));
    EXPECT_EQ(user->m_windows.GetCount(), 1);
    EXPECT_TRUE(user->m_windows.HasKind(WK_HISTORY));
    EXPECT_FALSE(g_FloatingWindows.HasKind(static_cast<int>(user->m_number)));
    EXPECT_FALSE(user->HasUnreadEvents());
    EXPECT_EQ(g_PendingEvents.GetCount(), 0);
    EXPECT_EQ(g_SavedUnreadEvents, nullptr);
    // Still unread at this owner's next log-in, until the user leaves the list.
    EXPECT_EQ(g_UnreadEventStore.CountKey(static_cast<int>(user->m_number)), 2);
    RemoveSavedUnreadEvents(user);
    EXPECT_EQ(g_UnreadEventStore.CountKey(static_cast<int>(user->m_number)), 0);
    // The queued grant sets the authorization in both rounds. Only with apply set does the user
    // also move from awaiting to listed, and only then is a message sent through the server.
    EXPECT_EQ(user->m_authorization, 1);
    EXPECT_EQ(user->GetListKind(), apply ? KIND_LISTED_OFFLINE : KIND_AWAITING_AUTH);
    EXPECT_EQ(Commands(CMD_SEND_THROUGH_SERVER).size(), apply ? 1u : 0u);  // "added you"
    // The chat request is refused to its sender and kept as answered.
    EXPECT_EQ(PeerReplies(), 1u);
    ASSERT_NE(user->m_storedEvents, nullptr);
    for (int i = 0; i < user->m_storedEvents->GetCount(); ++i)
      EXPECT_EQ(static_cast<BCEventRecord*>(user->m_storedEvents->GetAt(i))->m_result, 1);
    user->m_windows.Clear();
    g_FloatingWindows.Clear();
  }
}

// One pass over a mixed list of saved events. For each, the row says whose queue it lands on and
// whether it stays on the saved list; the two are independent, since requests stay saved while on
// no queue.
TEST_F(EventQueuesTest, SavedUnreadEventsAreHandedOutAtLogInByType) {
  // Bob waits for an authorization and Ann does not. The same two answer types are therefore
  // queued for Bob and thrown away for Ann.
  AddListed(kBob, KIND_AWAITING_AUTH, "bob");
  BCContact ignored(KIND_IGNORE_COPY, kIgnored);
  // The ignore store is given the address of a local contact, so the entry is removed again at the
  // end of the test, before that contact goes out of scope.
  g_IgnoreStore.Save(1, static_cast<int>(kIgnored), &ignored);
  const struct {
    int kind;
    DWORD from;
    DWORD queuedOn;  // 0: on no queue
    bool staysSaved;
  } rows[] = {
      {EVT_MESSAGE, kAnn, kAnn, true},
      {EVT_URL, kStranger, kStranger, true},
      {EVT_CONTACTS, kAnn, kAnn, true},
      {EVT_AUTH_REQUEST, kStranger, kOwner, true},
      {EVT_SYSTEM_MESSAGE, 1, kOwner, true},
      {EVT_ADDED_YOU, kStranger, kOwner, true},
      {EVT_AUTH_DENIED, kBob, kBob, true},
      {EVT_AUTH_GRANTED, kAnn, 0, false},
      {EVT_PAGER_MESSAGE, kStranger, 11, true},
      {EVT_POSTRUNE_MESSAGE, kStranger, 12, true},
      {EVT_CHAT_REQUEST, kAnn, 0, true},
      {EVT_FILE_REQUEST, kAnn, 0, true},
      {EVT_MESSAGE, kIgnored, 0, false},
      {EVT_ASKED_TO_BE_ADDED, kStranger, kOwner, true},
      {EVT_AUTH_GRANTED, kBob, kBob, true},
      {EVT_AUTH_DENIED, kAnn, 0, false},
      {EVT_AUTH_REQUEST, kIgnored, 0, false},
      {EVT_PAGER_MESSAGE, kAnn, 11, true},
      {EVT_EXTERNAL_REQUEST, kAnn, 0, true},
      {EVT_FUTURE_USER_REGISTERED, kStranger, 0, true},
      {EVT_EMAIL_NOTICE, 1, 0, true},
      {EVT_BROADCAST, 1, 0, true},
      {EVT_PHONE_REQUEST, kAnn, 0, true},
  };
  std::vector<std::string> texts;
  for (size_t i = 0; i < std::size(rows); ++i) {
    // Types and senders repeat between rows, so a text of its own is what identifies each event
    // after delivery.
    texts.push_back("event " + std::to_string(i));
    auto* e = new BCEventRecord(rows[i].kind, rows[i].from, texts.back().c_str());
    // Only added to the saved list and not queued anywhere, which is the state of events read back
    // at the start of a run.
    owner->AddUnreadEvent(e);
  }
  DeliverSavedUnreadEvents();
  std::vector<std::string> saved = Texts(g_SavedUnreadEvents);
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(texts[i]);
    const auto& row = rows[i];
    bool isSaved = std::find(saved.begin(), saved.end(), texts[i]) != saved.end();
    EXPECT_EQ(isSaved, row.staysSaved);
    // Collects every queue that holds the text instead of stopping at the first, so an event
    // handed to two users fails as well as one handed to the wrong user.
    std::vector<DWORD> queuedOn;
    for (BCContact* user : Users())
      for (const std::string& text : Texts(user->m_unreadEvents))
        if (text == texts[i]) queuedOn.push_back(user->m_number);
    EXPECT_EQ(queuedOn, row.queuedOn ? std::vector<DWORD>{row.queuedOn} : std::vector<DWORD>{});
  }
  EXPECT_EQ(Texts(FindListedContact(11)->m_unreadEvents).size(), 2u) << "the second pager message reuses the record";
  EXPECT_EQ(FindListedContact(kStranger)->GetListKind(), KIND_NOT_IN_LIST);
  EXPECT_EQ(FindListedContact(11)->GetListKind(), KIND_WEB_MESSAGE);
  EXPECT_STREQ(FindListedContact(11)->GetDisplayName(), "Pager");
  EXPECT_STREQ(FindListedContact(12)->GetDisplayName(), "Postrune");
  // What stays saved on no queue is freed with the list at the end (the
  // leak check sees it).
  g_IgnoreStore.Remove(&ignored, -1, 1);
}

// Requests handed to nobody at log-in, and every saved event of an owner
// whose log-in stopped before they were handed out, go with their list when
// the owner goes; their records stay for his next run, and the events that
// wait in a queue stay that queue's.
TEST_F(EventQueuesTest, SavedEventsOnNoQueueGoWithTheirListAndStayStored) {
  // The first letter picks the kind: "chat?" becomes a chat request and "file?" a file request.
  // Delivery puts neither on a queue, while the message after them goes to Ann.
  for (const char* text : {"chat?", "file?"})
    owner->AddUnreadEvent(new BCEventRecord(text[0] == 'c' ? EVT_CHAT_REQUEST : EVT_FILE_REQUEST, kAnn, text));
  owner->AddUnreadEvent(new BCEventRecord(EVT_MESSAGE, kAnn, "read me"));
  DeliverSavedUnreadEvents();
  ASSERT_EQ(Texts(ann->m_unreadEvents), std::vector<std::string>{"read me"});
  // Frees the two requests along with the list but leaves the message alone, as Ann's queue now
  // holds it. The store still counts 3 records, since freeing the list removes nothing from it.
  FreeSavedUnreadEvents();
  EXPECT_EQ(g_SavedUnreadEvents, nullptr);
  EXPECT_EQ(Texts(ann->m_unreadEvents), std::vector<std::string>{"read me"}) << "the queued one is untouched";
  EXPECT_EQ(g_UnreadEventStore.CountKey(static_cast<int>(kOwner)), 3);
  FreeSavedUnreadEvents();  // nothing left to free

  // At the next log-in the store gives all three again.
  FreeControllerGlobals();
  // Folders, owners and log-in are read in this order, as at a start of the program. owner and ann
  // belong to the run that has just ended, so from here on only the globals may be used.
  ReadInstallFolders();
  ReadOwners(OwnersKeyPath());
  LogInOwner(kOwner, 0, nullptr);
  EXPECT_EQ(Texts(g_SavedUnreadEvents).size(), 3u);
  // A log-in that stops before the events are handed out (here: never
  // handed out) leaves them all on no queue.
  FreeControllerGlobals();
  EXPECT_EQ(g_SavedUnreadEvents, nullptr);
}

// Windows of dynamic kinds: each user's are closed through their own close,
// and only the kinds his windows held go back to the pool.
TEST_F(EventQueuesTest, ClosingAUsersWindowsGivesBackOnlyTheKindsHisWindowsHeld) {
  ScopedOps<BCMessagingOps, InstallMessagingOps> windows(RecordingWindows());
  BCContact* bob = AddListed(kBob, KIND_LISTED_OFFLINE);
  WaitingWindow annApp, bobApp, bobOther;
  // Four kinds are taken from the pool. Closing Ann's window returns one and leaves 3; closing
  // Bob's two returns two more and leaves the 1 held by unused.
  const int annKind = AllocWindowKind(), bobKind = AllocWindowKind(), bobOtherKind = AllocWindowKind();
  const int unused = AllocWindowKind();  // taken by a window still being made
  ann->m_windows.Add(&annApp, annKind, KEY_NONE, 0);
  bob->m_windows.Add(&bobApp, bobKind, KEY_NONE, 0);
  bob->m_windows.Add(&bobOther, bobOtherKind, KEY_NONE, 0);

  CloseContactWindows(ann, 0);
  EXPECT_EQ(Seen::closedSendWindows, std::vector<CWnd*>{&annApp});
  EXPECT_EQ(g_DynamicWindowKinds.GetCount(), 3) << "ann's kind is free again, bob's are not";
  // A returned kind is handed out again, here the very number Ann's window had. It is released at
  // once so that it does not disturb the count checked after Bob's windows close.
  EXPECT_EQ(AllocWindowKind(), annKind);
  ReleaseWindowKind(annKind);

  Seen::closedSendWindows.clear();
  CloseContactWindows(bob, 0);
  EXPECT_EQ(Seen::closedSendWindows, (std::vector<CWnd*>{&bobApp, &bobOther}));
  EXPECT_EQ(g_DynamicWindowKinds.GetCount(), 1);
  EXPECT_EQ(AllocWindowKind(), annKind);
  ReleaseWindowKind(annKind);
  // The pool is global, so the kind no window ever used has to be given back by hand for the count
  // to end at 0.
  ReleaseWindowKind(unused);
  EXPECT_EQ(g_DynamicWindowKinds.GetCount(), 0);
}

// Records that do not read as an event: one that stops short, one whose
// text is longer than a record's text may be.
class ShortEventRecord : public BCSerializable {
 public:
  // Writes what every record begins with and then only the kind, so a reader runs out of data
  // where the sender's number should follow.
  void Serialize(BCStream* stream, DWORD tag) override {
    BCSerializable::Serialize(stream, tag);
    stream->WriteShort(EVT_MESSAGE);
  }
};
class OverLongEventRecord : public BCSerializable {
 public:
  // Writes number, text and trailing fields in full, so the record does not stop short and the
  // 600-character text is the only thing that can make it fail.
  void Serialize(BCStream* stream, DWORD tag) override {
    BCSerializable::Serialize(stream, tag);
    stream->WriteShort(EVT_MESSAGE);
    stream->WriteInt(static_cast<int>(kAnn));
    stream->WriteString(std::string(600, 'x').c_str());
    for (int i = 0; i < 8; ++i) stream->WriteInt(0);
  }
};

// A damaged saved event, wherever it stands and however it is damaged, costs
// only itself: the others reach their user at log-in, in their order.
TEST_F(EventQueuesTest, ADamagedSavedEventHidesNoOther) {
  enum Damage { kFlippedByte, kShortRecord, kUnknownType, kOverLongText };
  for (Damage damage : {kFlippedByte, kShortRecord, kUnknownType, kOverLongText}) {
    for (int at : {0, 1, 2}) {
      SCOPED_TRACE(::testing::Message() << "damage " << damage << " at " << at);
      // Each of the twelve rounds gets its own user, from kBob + 0 to kBob + 3 * 3 + 2 = kBob +
      // 11, so no round sees another's events.
      BCContact* user = AddListed(kBob + static_cast<DWORD>(damage * 3 + at), KIND_LISTED_OFFLINE);
      const int key = static_cast<int>(user->m_number);
      std::vector<std::string> good;
      for (int i = 0; i < 3; ++i) {
        // The damaged record is saved just before good event number at. It thus stands first for
        // 0, and between two good ones for 1 and 2.
        if (i == at) {
          ShortEventRecord cut;
          OverLongEventRecord overLong;
          BCEventRecord odd(damage == kUnknownType ? 500 : EVT_MESSAGE, user->m_number, "damaged");
          BCSerializable* record = damage == kShortRecord    ? static_cast<BCSerializable*>(&cut)
                                   : damage == kOverLongText ? static_cast<BCSerializable*>(&overLong)
                                                             : &odd;
          // Saved straight to the store, past AddUnreadEvent, because two of the records are not
          // event records at all.
          BCIndexEntry* entry = g_UnreadEventStore.Save(1, key, record);
          ASSERT_NE(entry, nullptr);
          // The record is a local of this block, so the index entry must not keep its address once
          // the block ends.
          entry->m_object = nullptr;
          if (damage == kFlippedByte) {
            std::string data = platform::HostPath(g_UnreadEventStore.GetDataPath());
            storetest::Bytes bytes = storetest::ReadFile(data);
            // Flipping one bit always changes the byte, whatever it was. The offset comes from the
            // index entry, so the change falls near the start of this record and not in a
            // neighbour.
            bytes.at(static_cast<std::size_t>(entry->m_offset) + 3) ^= 0x20;
            storetest::WriteFile(data, bytes);
          }
        }
        good.push_back("event " + std::to_string(i));
        user->AddUnreadEvent(new BCEventRecord(EVT_MESSAGE, user->m_number, good.back().c_str()));
      }
      // As at the next run: the list is read again from the store.
      FreeSavedUnreadEvents();
      // Keeps anything printed while the damaged record is read out of the test's output. The
      // captured text is dropped, not checked.
      testing::internal::CaptureStderr();
      owner->OpenStores();
      testing::internal::GetCapturedStderr();
      DeliverSavedUnreadEvents();
      EXPECT_EQ(Texts(user->m_unreadEvents), good);
      // Empties the user's queue and then removes his saved records, in that order, so that the
      // damaged record and the good ones do not come back when the next round reads the store.
      CloseContactWindows(user, 0);
      RemoveSavedUnreadEvents(user);
    }
  }
}

TEST_F(EventQueuesTest, AReminderPerformsItsActionAndLeavesTheQueueWhenItsWindowOpens) {
  ScopedOps<BCMessagingOps, InstallMessagingOps> windows(RecordingWindows());
  // Taken after the recording windows are installed, so this second table holds those as well. The
  // two scopes end in reverse order, which restores the original table.
  BCMessagingOps makers = MessagingOps();
  makers.MakeReminderEventDialog = [](BCContact* c, BCEventRecord*) {
    return Seen::reminders.push_back(c->m_number), MadeWindow();
  };
  ScopedOps<BCMessagingOps, InstallMessagingOps> reminderWindow(makers);
  auto* reminder = new BCEventRecord(EVT_REMINDER, kAnn, "call ann");
  reminder->m_reminderAction = EVT_MESSAGE;
  // Arrive is not used because the reminder comes from Ann but waits with the owner. It has to be
  // on the saved list, on the owner's queue and in g_PendingEvents, as all three are checked at
  // the end.
  owner->AddUnreadEvent(reminder);
  owner->QueueUnreadEvent(reminder);
  g_PendingEvents.Add(reminder);
  EXPECT_EQ(OpenOldestEvent(), 1);
  // The reminder's action, a message, opens a window for Ann, whose number the event carries,
  // while the reminder dialog belongs to the owner. No AdvanceToNextEvent is needed: opening alone
  // takes the event off every list.
  EXPECT_EQ(s_messageWindows, std::vector<DWORD>{kAnn});
  EXPECT_EQ(Seen::reminders, std::vector<DWORD>{kOwner});
  EXPECT_FALSE(owner->HasUnreadEvents());
  EXPECT_EQ(g_PendingEvents.GetCount(), 0);
  EXPECT_EQ(g_SavedUnreadEvents, nullptr);
}

}  // namespace
}  // namespace coretest
