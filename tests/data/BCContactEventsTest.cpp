/*
 * Runs a contact's event lists against three real record stores: unread events waiting to be
 * shown, stored events, and the saved unread and send-later lists held in globals. The fixture
 * opens the stores in SetUp, and a test may call OpenAll again to drop what is in memory and see
 * what reached the disk. Event and Order work as a pair: the text of an event is its time in
 * seconds, so an expected queue can be written as a list of short strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwnerStores.h"
#include "OwnerTestHome.h"

namespace {

// home_ is a member, so it is constructed before SetUp opens the stores and destroyed after
// TearDown has closed them. The stores and the two event lists are globals that outlive a test,
// which is why TearDown has to empty them.
class ContactEvents : public ::testing::Test {
 protected:
  void SetUp() override { OpenAll(); }
  void TearDown() override {
    for (BCRecordStore* store : {&g_MessageStore, &g_UnreadEventStore, &g_SendLaterStore}) store->Close();
    for (BCPtrVector** list : {&g_SendLaterEvents, &g_SavedUnreadEvents}) {
      // A list pointer is null when the test saved nothing there, or when removing the last event
      // has already dropped the list.
      if (*list == nullptr) continue;
      (*list)->DeleteAll<BCEventRecord>();
      // The events go first, while the list can still reach them. The pointer is then set to null
      // so that the next test does not find a freed list.
      delete *list;
      *list = nullptr;
    }
  }

  void OpenAll() {
    Open(g_MessageStore, "msg", 10);
    Open(g_UnreadEventStore, "his", 5);
    Open(g_SendLaterStore, "snd", 5);
  }

  // Closing first lets the same function serve for the first open and for a reopen in the middle
  // of a test. A failed ASSERT leaves just this function, so the test body still runs on.
  static void Open(BCRecordStore& store, const char* suffix, int threshold) {
    std::string base = std::string(g_DatabaseFolder) + "/4242" + suffix;
    store.Close();
    store.Open(base.c_str(), 4242, 0, threshold);
    ASSERT_EQ(store.LoadIndex(), 1);
  }

  // The time is set after construction, so the order under test comes from the argument and not
  // from the clock. Event(30, true) shows up in Order as "u30". The caller owns the result until
  // it hands it to a contact.
  static BCEventRecord* Event(int seconds, bool urgent = false, int kind = EVT_MESSAGE) {
    auto* e = new BCEventRecord(kind, 77, std::to_string(seconds).c_str());
    e->m_time.m_seconds = seconds;
    if (urgent) e->m_flags |= EVF_URGENT;
    return e;
  }

  // A contact without a queue has a null m_unreadEvents, which gives an empty list here instead of
  // a crash.
  static std::vector<std::string> Order(const BCContact& c) {
    std::vector<std::string> order;
    for (int i = 0; c.m_unreadEvents != nullptr && i < c.m_unreadEvents->GetCount(); ++i) {
      auto* e = static_cast<BCEventRecord*>(c.m_unreadEvents->GetAt(i));
      order.push_back(std::string(e->IsUrgent() ? "u" : "") + e->m_text);
    }
    return order;
  }

  recordtest::OwnerTestHome home_;
};

using Names = std::vector<std::string>;

TEST_F(ContactEvents, UnreadQueueKeepsTimeOrderAndEqualTimesGoFirst) {
  BCContact c(KIND_LISTED_OFFLINE, 77u);
  for (int t : {10, 30, 20}) c.QueueUnreadEvent(Event(t));
  EXPECT_EQ(Order(c), (Names{"10", "20", "30"}));
  // Given its own text, because two events of time 20 could not be told apart otherwise. It lands
  // before the first event it is not later than, which is the older 20.
  BCEventRecord* second20 = Event(20);
  second20->SetText("20b");
  c.QueueUnreadEvent(second20);
  EXPECT_EQ(Order(c), (Names{"10", "20b", "20", "30"}));
}

TEST_F(ContactEvents, UrgentEventsGoBeforeNormalOnes) {
  BCContact c(KIND_LISTED_OFFLINE, 77u);
  c.QueueUnreadEvent(Event(10));
  c.QueueUnreadEvent(Event(20));
  // Time 30 is later than both queued events, so urgency alone moves it to the front. The event of
  // time 5 below is earlier than everything, yet it stops behind u30: time counts just within the
  // urgent or the normal group.
  c.QueueUnreadEvent(Event(30, true));
  EXPECT_EQ(Order(c), (Names{"u30", "10", "20"}));
  c.QueueUnreadEvent(Event(5));
  EXPECT_EQ(Order(c), (Names{"u30", "5", "10", "20"}));
  EXPECT_TRUE(c.IsFirstEventUrgent());
}

TEST_F(ContactEvents, EventBeingShownStaysFirst) {
  BCContact c(KIND_LISTED_OFFLINE, 77u);
  // With the mark set, the event at the front counts as being on screen. Time 10 would normally go
  // before 50, but here it is placed second, and m_firstEventKind keeps the kind of the event
  // shown.
  c.m_showingEventMark = 1;
  EXPECT_EQ(c.QueueUnreadEvent(Event(50)), EVT_MESSAGE);
  c.QueueUnreadEvent(Event(10, false, EVT_URL));
  EXPECT_EQ(Order(c), (Names{"50", "10"}));
  EXPECT_EQ(c.m_firstEventKind, EVT_MESSAGE);
}

// The shown event keeps its place ahead of an earlier one: the queue is out
// of order, and later events go before the first one they do not come
// after, as in any queue, until the queue is empty again.
TEST_F(ContactEvents, AQueueOutOfOrderKeepsTheSameRuleUntilItEmpties) {
  BCContact c(KIND_LISTED_OFFLINE, 77u);
  c.m_showingEventMark = 1;
  c.QueueUnreadEvent(Event(50));
  c.QueueUnreadEvent(Event(10));
  c.m_showingEventMark = 0;
  // 30 is not later than 50, the first entry, so it goes to the front, although 10 sits further
  // back. 60 is later than all three entries and is appended.
  c.QueueUnreadEvent(Event(30));
  EXPECT_EQ(Order(c), (Names{"30", "50", "10"}));
  c.QueueUnreadEvent(Event(60));
  EXPECT_EQ(Order(c), (Names{"30", "50", "10", "60"}));
  while (c.HasUnreadEvents()) delete c.TakeUnreadEvent(0, 0);
  for (int t : {20, 40, 10, 30, 30}) c.QueueUnreadEvent(Event(t));
  EXPECT_EQ(Order(c), (Names{"10", "20", "30", "30", "40"}));
}

TEST_F(ContactEvents, TakingTheLastEventClearsTheFirstKind) {
  BCContact c(KIND_LISTED_OFFLINE, 77u);
  // Taking from a contact with no queue is allowed and gives null.
  EXPECT_EQ(c.TakeUnreadEvent(0, 0), nullptr);
  c.QueueUnreadEvent(Event(10, false, EVT_URL));
  BCEventRecord* taken = c.TakeUnreadEvent(0, 0);
  EXPECT_EQ(c.m_firstEventKind, 0);
  // The kind that was first before the take is kept here while m_firstEventKind drops to 0. With
  // both flags 0 the event is not stored, so the test deletes it itself.
  EXPECT_EQ(c.m_prevFirstEventKind, EVT_URL);
  EXPECT_FALSE(c.HasUnreadEvents());
  delete taken;
}

TEST_F(ContactEvents, TakingWithBothFlagsStoresTheEventMarkedAsRead) {
  BCContact c(KIND_LISTED_OFFLINE, 77u);
  BCEventRecord* unanswered = Event(10);
  BCEventRecord* answered = Event(20);
  // A result that is already set must survive the take: 4 stays 4, while the event without an
  // answer gets 1. Neither event is deleted here, since both now belong to the contact's stored
  // list.
  answered->m_result = 4;
  c.QueueUnreadEvent(unanswered);
  c.QueueUnreadEvent(answered);
  EXPECT_EQ(c.TakeUnreadEvent(1, 1), unanswered);
  EXPECT_EQ(c.TakeUnreadEvent(1, 1), answered);
  EXPECT_EQ(unanswered->m_result, 1);
  EXPECT_EQ(answered->m_result, 4);
  EXPECT_EQ(c.CountStoredEvents(), 2);
  EXPECT_EQ(c.m_storedEvents->GetCount(), 2);
}

TEST_F(ContactEvents, LoadingStoredEventsMakesEachKindsClassAndSkipsUnknownKinds) {
  {
    // The inner scope destroys this contact before the stores are reopened, so the second contact
    // can get its events from disk alone.
    BCContact c(KIND_LISTED_OFFLINE, 77u);
    auto* chat = new BCChatRequestEvent(77, "chat?");
    auto* file = new BCFileRequestEvent(77, "files", "a.txt", nullptr);
    auto* message = Event(30);
    // Kind 30 has no class in the loader. Four records are written and three come back, so an
    // unknown kind is passed over without ending the load.
    auto* future = Event(40, false, 30);
    for (BCEventRecord* e : std::vector<BCEventRecord*>{chat, file, message, future}) c.AddStoredEvent(e);
  }
  OpenAll();
  BCContact c(KIND_LISTED_OFFLINE, 77u);
  EXPECT_TRUE(c.HasStoredEvents());
  c.LoadStoredEvents();
  ASSERT_NE(c.m_storedEvents, nullptr);
  ASSERT_EQ(c.m_storedEvents->GetCount(), 3);
  // Newest first: the chain gives the most recently written record first.
  EXPECT_EQ(typeid(*static_cast<BCEventRecord*>(c.m_storedEvents->GetAt(0))), typeid(BCEventRecord));
  // typeid compares the exact class. A file request rebuilt as a plain BCEventRecord would fail
  // here, although the cast itself would succeed.
  EXPECT_EQ(typeid(*static_cast<BCEventRecord*>(c.m_storedEvents->GetAt(1))), typeid(BCFileRequestEvent));
  EXPECT_EQ(typeid(*static_cast<BCEventRecord*>(c.m_storedEvents->GetAt(2))), typeid(BCChatRequestEvent));
}

TEST_F(ContactEvents, RemovingSentEventsKeepsTheOthersInTheStore) {
  {
    BCContact c(KIND_LISTED_OFFLINE, 77u);
    for (int i = 0; i < 4; ++i) {
      BCEventRecord* e = Event(i);
      // Events 1 and 3 become sent, 0 and 2 received. The call below removes two events and still
      // returns 1, so its result is not a count.
      e->m_direction = i % 2 ? EVENT_DIR_SENT : EVENT_DIR_RECEIVED;
      c.AddStoredEvent(e);
    }
    EXPECT_EQ(c.RemoveStoredEvents(1), 1);
    EXPECT_EQ(c.m_storedEvents->GetCount(), 2);
  }
  OpenAll();
  BCContact c(KIND_LISTED_OFFLINE, 77u);
  c.LoadStoredEvents();
  ASSERT_EQ(c.m_storedEvents->GetCount(), 2);
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(static_cast<BCEventRecord*>(c.m_storedEvents->GetAt(i))->m_direction, EVENT_DIR_RECEIVED);
}

TEST_F(ContactEvents, DeleteStoredEventsAcceptsTheStoredListItself) {
  BCContact c(KIND_LISTED_OFFLINE, 77u);
  c.AddStoredEvent(Event(1));
  c.AddStoredEvent(Event(2));
  // The argument is the very list the contact holds, so the call must cope with m_storedEvents
  // being emptied and freed while it works on it.
  c.DeleteStoredEvents(c.m_storedEvents);
  EXPECT_EQ(c.m_storedEvents, nullptr);
  EXPECT_FALSE(c.HasStoredEvents());
}

TEST_F(ContactEvents, UsersNotOnTheListKeepNoStoredEvents) {
  BCContact listed(KIND_LISTED_OFFLINE, 77u);
  listed.AddStoredEvent(Event(1));
  // Same number as the listed contact, whose event is already in the store. The list kind alone
  // makes the answer false, and the event added next is counted from memory.
  BCContact stranger(KIND_NOT_IN_LIST, 77u);
  EXPECT_FALSE(stranger.HasStoredEvents());
  stranger.AddStoredEvent(Event(2));
  EXPECT_EQ(stranger.CountStoredEvents(), 1);
  BCEventRecord* taken = stranger.TakeStoredEventAt(0);
  EXPECT_EQ(stranger.m_storedEvents, nullptr);
  delete taken;
}

TEST_F(ContactEvents, SavedUnreadEventsAndTheOutboxFollowTheirStores) {
  BCContact c(KIND_LISTED_OFFLINE, 77u);
  BCEventRecord* unread = Event(1);
  EXPECT_NE(c.AddUnreadEvent(unread), nullptr);
  int count = 0;
  c.GetUnreadEvents(0, &count);
  EXPECT_EQ(count, 1);
  // Removing the last saved event also drops the global list, but not the event, which the test
  // deletes below.
  c.RemoveUnreadEvent(unread);
  EXPECT_EQ(g_SavedUnreadEvents, nullptr);
  c.GetUnreadEvents(0, &count);
  EXPECT_EQ(count, 0);
  delete unread;

  BCEventRecord* viaServer = Event(2);
  viaServer->m_direction = EVENT_DIR_SEND_LATER_SERVER;
  BCEventRecord* direct = Event(3);
  direct->m_direction = EVENT_DIR_SEND_LATER_DIRECT;
  c.QueueSendLater(viaServer);
  c.QueueSendLater(direct);
  // The collected list shares its pointers with g_SendLaterEvents. The events stay in the outbox,
  // where TearDown deletes them.
  BCPtrVector modeTwo;
  c.CollectSendLaterEvents(&modeTwo, EVENT_DIR_SEND_LATER_SERVER);
  ASSERT_EQ(modeTwo.GetCount(), 1);
  EXPECT_EQ(modeTwo.GetAt(0), viaServer);
  EXPECT_EQ(c.GetSendLaterEvents(1), g_SendLaterEvents);
  c.GetSendLaterEvents(0, &count);
  EXPECT_EQ(count, 2);
}

TEST(BlinkPhase, Toggles) {
  // The phase is 0 or 1, so 1 - before is the other value. The second toggle puts the global back
  // as it was found.
  int before = g_BlinkPhase;
  ToggleBlinkPhase();
  EXPECT_EQ(g_BlinkPhase, 1 - before);
  ToggleBlinkPhase();
  EXPECT_EQ(g_BlinkPhase, before);
}

}  // namespace
