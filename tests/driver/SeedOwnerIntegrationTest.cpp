// zel-seed-owner's large owner (the start-up benchmark's): generated
// contacts beside the named ones, and stored, unread and outbox events that
// go round the contacts, each in its own store of the owner's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCMemoryStream.h"
#include "data/BCRecordStore.h"
#include "support/ChildProcess.h"
#include "support/TempHome.h"

namespace {

constexpr DWORD kOwner = 5001;

std::string SeedOwnerPath() {
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/tools/seedowner/zel-seed-owner";
}

// Its exit code; the password is given only to options that read (a
// refused option ends the program before it reads its input).
int Seed(const testsupport::TempHome& home, std::vector<std::string> options, bool givePassword = true) {
  std::vector<std::string> args{SeedOwnerPath(), std::to_string(kOwner)};
  args.insert(args.end(), options.begin(), options.end());
  testsupport::Child seed(args, home.Path());
  if (givePassword) seed.Say("secret");
  return seed.Wait(20000);
}

// The live records of one of the owner's stores, read as events (the
// owner's main store: only the keys).
std::vector<std::int32_t> Keys(const testsupport::TempHome& home, const std::string& suffix, int enciphered,
                               std::vector<BCEventRecord*>* events = nullptr) {
  BCRecordStore store;
  const std::string base = home.Path() + "/data/Db/" + std::to_string(kOwner) + suffix;
  store.Open(base.c_str(), kOwner, enciphered, 5);
  std::vector<std::int32_t> keys;
  if (!store.LoadIndex() || !store.BeginRead()) return keys;
  BCIndexEntry* sentinel = store.GetIndex().GetSentinel();
  for (BCIndexEntry* e = store.GetIndex().GetFirst(); e && e != sentinel; e = e->m_next) {
    if (e->m_key == -1) continue;
    keys.push_back(e->m_key);
    if (!events) continue;
    auto* event = new BCEventRecord;
    EXPECT_TRUE(store.LoadObject(e, event));
    e->m_object = nullptr;
    events->push_back(event);
  }
  store.EndRead();
  return keys;
}

TEST(SeedOwner, GeneratedContactsAndEventsGoRoundTheContacts) {
  testsupport::TempHome home;
  ASSERT_EQ(Seed(home, {"--contact", "1002:Bea", "--contacts", "3", "--events", "8", "--unread", "5", "--outbox",
                        "2"}),
            0);
  std::vector<std::int32_t> owner = Keys(home, "", 1);
  EXPECT_EQ(std::multiset<std::int32_t>(owner.begin(), owner.end()),
            (std::multiset<std::int32_t>{static_cast<std::int32_t>(kOwner), 1002, 200000, 200001, 200002}));

  // The listed contacts in number order: 1002, then the generated ones.
  const std::vector<std::int32_t> round = {1002, 200000, 200001, 200002};
  struct Row {
    const char* suffix;
    int count;
    int direction;  // of every event, or -1: received and sent in turn
  } rows[] = {{"msg", 8, -1}, {"his", 5, EVENT_DIR_RECEIVED}, {"snd", 2, EVENT_DIR_SEND_LATER_SERVER}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.suffix);
    std::vector<BCEventRecord*> events;
    std::vector<std::int32_t> keys = Keys(home, row.suffix, 0, &events);
    ASSERT_EQ(keys.size(), static_cast<std::size_t>(row.count));
    for (int i = 0; i < row.count; ++i) {
      BCEventRecord* event = events[static_cast<std::size_t>(i)];
      EXPECT_EQ(keys[static_cast<std::size_t>(i)], round[static_cast<std::size_t>(i) % round.size()]);
      EXPECT_EQ(event->m_number, static_cast<DWORD>(keys[static_cast<std::size_t>(i)]));
      EXPECT_EQ(event->m_kind, EVT_MESSAGE);
      EXPECT_EQ(event->m_direction, row.direction >= 0 ? row.direction : i % 2 ? EVENT_DIR_SENT : EVENT_DIR_RECEIVED);
      if (i > 0) {
        EXPECT_GT(event->m_time.m_seconds, events[static_cast<std::size_t>(i) - 1]->m_time.m_seconds);
      }
    }
    for (BCEventRecord* event : events) delete event;
  }
}

TEST(SeedOwner, CountsThatDoNotReadAreRefused) {
  for (const char* bad : {"x", "-1", "12x", ""}) {
    SCOPED_TRACE(bad);
    testsupport::TempHome home;
    EXPECT_EQ(Seed(home, {"--contacts", bad}, false), 2);
  }
}

}  // namespace
