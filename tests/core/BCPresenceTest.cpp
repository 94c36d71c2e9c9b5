// The six status commands as one table: the status before (and whether its
// window is open), connected or not -> the windows open afterwards, the
// windows opened, the status, the display codes, the status words sent,
// whether a log-in started and whether the away time is set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCPresence.h"
#include "core/PresenceFixture.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "platform/kernel/WinClock.h"

namespace coretest {
namespace {

constexpr DWORD kOwner = 7100;

struct Row {
  const char* name;
  void (*command)();
  DWORD before;
  bool connected;
  bool invisibleWarning;
  std::vector<int> opened;
  std::vector<int> openAfter;
  DWORD after;
  std::vector<int> displays;  // connected: what the command showed
  bool sent;
  bool loggingIn;
  bool awaySince;
};

// The window of a status, open before the command (0: none).
int WindowOf(DWORD status) {
  switch (status) {
    case STATUS_AWAY: return WK_AWAY_MESSAGE;
    case STATUS_NA: return WK_NA_MESSAGE;
    case STATUS_DND: return WK_DND_MESSAGE;
    case STATUS_OCCUPIED: return WK_OCCUPIED_MESSAGE;
    case STATUS_INVISIBLE: return WK_INVISIBLE_NOTE;
    case STATUS_FREE_FOR_CHAT: return WK_FFC_MESSAGE;
    default: return 0;
  }
}

const Row kRows[] = {
    // A status's window that is open already is brought forward by its
    // launcher: none is made (the "again" rows).
    // Away.
    {"away from on-line", SetAwayStatus, 0, true, false, {2019}, {2019}, STATUS_AWAY, {5}, true, false, true},
    {"away again", SetAwayStatus, STATUS_AWAY, true, false, {}, {2019}, STATUS_AWAY, {}, false, false, true},
    {"away off-line", SetAwayStatus, 0, false, false, {2019}, {2019}, STATUS_AWAY, {}, false, true, true},
    {"away again off-line", SetAwayStatus, STATUS_AWAY, false, false, {}, {2019}, STATUS_AWAY, {}, false, true,
     true},
    {"away from DND", SetAwayStatus, STATUS_DND, true, false, {2019}, {2019}, STATUS_AWAY, {5}, true, false, true},
    // N/A.
    {"N/A from away", SetNaStatus, STATUS_AWAY, true, false, {2028}, {2028}, STATUS_NA, {10}, true, false, false},
    {"N/A again", SetNaStatus, STATUS_NA, true, false, {}, {2028}, STATUS_NA, {}, false, false, false},
    {"N/A from free for chat off-line", SetNaStatus, STATUS_FREE_FOR_CHAT, false, false, {2028}, {2028}, STATUS_NA,
     {}, false, true, false},
    // DND.
    {"DND from occupied", SetDndStatus, STATUS_OCCUPIED, true, false, {2027}, {2027}, STATUS_DND, {8}, true, false,
     false},
    {"DND again", SetDndStatus, STATUS_DND, true, false, {}, {2027}, STATUS_DND, {}, true, false, false},
    {"DND again off-line", SetDndStatus, STATUS_DND, false, false, {}, {2027}, STATUS_DND, {}, false, true, false},
    // Occupied.
    {"occupied from DND", SetOccupiedStatus, STATUS_DND, true, false, {2026}, {2026}, STATUS_OCCUPIED, {7}, true,
     false, false},
    {"occupied again", SetOccupiedStatus, STATUS_OCCUPIED, true, false, {}, {2026}, STATUS_OCCUPIED, {}, true,
     false, false},
    // Invisible: the note only with its warning on.
    {"invisible with the note", SetInvisibleStatus, 0, true, true, {2041}, {2041}, STATUS_INVISIBLE, {6}, true, false,
     false},
    {"invisible without the note", SetInvisibleStatus, STATUS_NA, true, false, {}, {}, STATUS_INVISIBLE, {6}, true,
     false, false},
    // The note is open already: its launcher brings it forward and makes none.
    {"invisible again", SetInvisibleStatus, STATUS_INVISIBLE, true, true, {}, {2041}, STATUS_INVISIBLE, {}, false,
     false, false},
    {"invisible again off-line", SetInvisibleStatus, STATUS_INVISIBLE, false, false, {}, {2041}, STATUS_INVISIBLE, {},
     false, true, false},
    // Free for chat.
    {"free for chat from invisible", SetFreeForChatStatus, STATUS_INVISIBLE, true, false, {2020}, {2020},
     STATUS_FREE_FOR_CHAT, {9}, true, false, false},
    {"free for chat again", SetFreeForChatStatus, STATUS_FREE_FOR_CHAT, true, false, {}, {2020},
     STATUS_FREE_FOR_CHAT, {}, false, false, false},
};

class StatusCommands : public PresenceFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(StatusCommands, OpenCloseShowSendAndLogIn) {
  const Row& row = GetParam();
  BCOwner* owner = MakeLoginOwner(kOwner, "pw");
  owner->SetStatus(row.before);
  owner->m_warnings[WARN_INVISIBLE] = row.invisibleWarning;
  if (int kind = WindowOf(row.before)) owner->m_windows.Add(nullptr, kind, KEY_NONE, 0);
  Connect(row.connected);
  g_AwaySince = 12345;
  LoginWindows::statuses.clear();

  const int started = static_cast<int>(PlatformTime());
  row.command();
  Pump();

  EXPECT_EQ(s_opened, row.opened);
  EXPECT_EQ(OpenStatusWindows(), row.openAfter) << "the left status's window is closed";
  EXPECT_EQ(owner->m_statusFlags, row.after);
  if (row.connected) {
    EXPECT_EQ(LoginWindows::statuses, row.displays);
  }
  std::vector<DWORD> sent = SentStatuses();
  if (row.sent) {
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], owner->GetServerStatus());
  } else {
    EXPECT_TRUE(sent.empty());
  }
  EXPECT_EQ(g_ConnectState == 2, row.loggingIn) << "GoOnline when not connected";
  if (row.awaySince) {
    EXPECT_GE(g_AwaySince, started) << "now";
    EXPECT_LE(g_AwaySince, static_cast<int>(PlatformTime()));
  } else
    EXPECT_EQ(g_AwaySince, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, StatusCommands, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c)
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           return name;
                         });

// Away, then N/A: the away window closes, the N/A window opens and the away
// time is gone.
TEST_F(PresenceFixture, AwayThenNaLeavesTheAwayWindow) {
  BCOwner* owner = MakeLoginOwner(kOwner, "pw");
  Connect(true);
  SetAwayStatus();
  EXPECT_NE(g_AwaySince, 0);
  SetNaStatus();
  EXPECT_EQ(OpenStatusWindows(), (std::vector<int>{WK_NA_MESSAGE}));
  EXPECT_EQ(g_AwaySince, 0);
  EXPECT_EQ(owner->m_statusFlags, STATUS_NA);
  EXPECT_EQ(SentStatuses().size(), 2u);
}

// Leaving DND for another status closes the DND window before any other;
// the other rules take the first flag that is set.
TEST_F(PresenceFixture, LeaveStatusWindowsClosesTheFirstThatApplies) {
  struct Case {
    DWORD status;
    DWORD newFlag;
    int closed;
  };
  const Case cases[] = {
      {STATUS_DND, STATUS_AWAY, WK_DND_MESSAGE},
      {STATUS_DND | STATUS_OCCUPIED, STATUS_DND, WK_OCCUPIED_MESSAGE},
      {STATUS_OCCUPIED, STATUS_NA, WK_OCCUPIED_MESSAGE},
      {STATUS_INVISIBLE | STATUS_AWAY, STATUS_NA, WK_INVISIBLE_NOTE},
      {STATUS_AWAY, STATUS_NA, WK_AWAY_MESSAGE},
      {STATUS_NA, STATUS_AWAY, WK_NA_MESSAGE},
      {STATUS_FREE_FOR_CHAT, STATUS_AWAY, WK_FFC_MESSAGE},
      {0, STATUS_AWAY, 0},
  };
  BCOwner* owner = MakeLoginOwner(kOwner, "pw");
  const std::vector<int> all{WK_AWAY_MESSAGE, WK_FFC_MESSAGE, WK_OCCUPIED_MESSAGE, WK_DND_MESSAGE, WK_NA_MESSAGE,
                             WK_INVISIBLE_NOTE};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    owner->m_windows.Clear();
    for (int kind : all) owner->m_windows.Add(nullptr, kind, KEY_NONE, 0);
    owner->SetStatusFlags(c.status);
    LeaveStatusWindows(c.newFlag);
    std::vector<int> expected;
    for (int kind : all)
      if (kind != c.closed) expected.push_back(kind);
    EXPECT_EQ(OpenStatusWindows(), expected);
  }
}

}  // namespace
}  // namespace coretest
