// The random chat partner window on the headless desktop and its virtual
// clock: what the server's reply and the partner's answer make of the
// search at each tick, replies that name nobody usable or are cut short,
// the groups' numbers, and the partner record outliving the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "account/BCAccountInstall.h"
#include "account/BCRandomChatDialog.h"
#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCServerConfig.h"
#include "core/CoreFixture.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "net/BCServerSession.h"
#include "resources/ids.h"
#include "ui/AppDialogsFixture.h"
#include "ui/BCDialogText.h"

namespace {

using coretest::CommandSeen;

// Neither the owner's number (1001) nor that of the listed contact (5300), since a reply naming
// either of those ends the search with "try again".
constexpr DWORD kPartner = 5200;

class RandomChatTest : public appdialogstest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    // Saved before InstallAccountWindows so that TearDown can put back the launchers that were in
    // force before the test.
    m_directory = DirectoryOps();
    InstallAccountWindows();
    // A failure here skips the test body, but TearDown still runs.
    ASSERT_TRUE(coretest::OpenSinkSession(m_sink));
    m_owner->m_registrationState = 3;
    m_owner->m_randomGroups.Add(new BCRandomGroup(11, "Games"));
    m_owner->m_randomGroups.Add(new BCRandomGroup(12, "Music"));
  }
  void TearDown() override {
    // Windows go first, and what they posted is pumped while the session sink and the fixture's
    // owner still exist.
    m_owner->m_windows.DestroyAll();
    m_desktop->Pump();
    coretest::CloseSinkSession(m_sink);
    InstallDirectoryOps(m_directory);
    Fixture::TearDown();
  }

  // Uses EXPECT because a fatal ASSERT cannot return from a function with a result. The dialog may
  // therefore come back null, and each caller asserts on it before use.
  BCRandomChatDialog* Open() {
    EXPECT_EQ(OpenRandomChatSearch(), 1);
    m_desktop->Pump();
    auto* dialog = dynamic_cast<BCRandomChatDialog*>(m_owner->m_windows.FindByKind(WK_RANDOM_CHAT));
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }
  // The command goes straight to the dialog and not through the button, so a disabled button would
  // not hold it back. Whether a button is usable has to be checked with Enabled.
  void Click(CWnd* window, int id) {
    window->SendMessage(WM_COMMAND, static_cast<WPARAM>(id), 0);
    m_desktop->Pump();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) m_desktop->Advance(BCRandomChatDialog::kTimerPeriod);
    m_desktop->Pump();
  }
  // The sink keeps commands for the whole test, so a second search is found at index 1, not 0.
  std::vector<CommandSeen> Asked() const {
    std::vector<CommandSeen> seen;
    for (const auto& c : m_sink.commands)
      if (c.command == 1390) seen.push_back(c);
    return seen;
  }
  // The server's 590 naming a user, cut after so many bytes (-1: whole).
  static void Reply(CWnd* dialog, DWORD number, int cutAt = -1) {
    BCPacket whole(590, 0);
    whole.WriteInt(static_cast<std::int32_t>(number));
    for (int v : {0x0100007F, 4000, 0x0100007F}) whole.WriteInt(v);
    whole.WriteByte(4);
    whole.WriteInt(0);
    whole.WriteShort(6);
    whole.WriteShort(0);
    auto* packet = new BCPacket(590, 0);
    // Counted from the start of the body: the number takes bytes 0 to 3, the next three integers
    // end at 16, the byte at 17, the following integer at 21 and the two shorts at 25. A cut at 3
    // thus splits the number, and a cut at 20 loses the last byte of the integer before the
    // shorts.
    const int length = cutAt < 0 ? whole.Tell() : cutAt;
    packet->WriteBytes(whole.GetBuffer(), length);
    // Writing leaves the position at the end; the dialog has to read from the start.
    packet->Seek(0);
    dialog->SendMessage(WM_RANDOM_PARTNER_REPLY, RESULT_DONE, reinterpret_cast<LPARAM>(packet));
  }
  // The text is name, byte 0xFE, description. The record is handed over with the message and not
  // touched here again.
  static void Answer(CWnd* dialog, DWORD number, const char* text) {
    dialog->SendMessage(WM_PEER_REPLY, 0, reinterpret_cast<LPARAM>(new BCEventRecord(EVT_INFO_REQUEST, number, text)));
  }
  static std::string Text(HWND window, int id) {
    char text[600] = "";
    ::GetDlgItemText(window, id, text, sizeof text);
    return text;
  }
  static std::string Said(UINT id) { return static_cast<const char*>(ResourceText(id)); }
  static bool Enabled(HWND window, int id) { return ::IsWindowEnabled(::GetDlgItem(window, id)) != FALSE; }

  BCDirectoryOps m_directory;
  coretest::SessionSink m_sink;
};

TEST_F(RandomChatTest, APartnerWhoAnswersIsShownWithHisNameAndDescription) {
  BCRandomChatDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(Enabled(dialog->m_hWnd, IDC_RANDOM_SEND_MESSAGE));
  Click(dialog, IDC_RANDOM_FIND);
  ASSERT_EQ(Asked().size(), 1u);
  // No group was chosen, so the first one, number 11, is the one asked for.
  EXPECT_EQ(Asked()[0].Dword(0), 11u);
  EXPECT_FALSE(Enabled(dialog->m_hWnd, IDC_RANDOM_FIND));
  Ticks(1);
  EXPECT_EQ(Text(dialog->m_hWnd, IDC_RANDOM_STATUS), Said(IDS_RANDOM_PREPARING));
  Reply(dialog, kPartner);
  ASSERT_NE(dialog->m_foundUser, nullptr);
  EXPECT_EQ(dialog->m_foundUser->m_statusFlags & STATUS_RANDOM_PARTNER, STATUS_RANDOM_PARTNER);
  Answer(dialog, kPartner, "Kite\xFElikes chess");
  // The answer is already in at the second tick, yet the name stays empty; the result is shown
  // only at the third.
  Ticks(1);
  EXPECT_EQ(Text(dialog->m_hWnd, IDC_RANDOM_NAME), "");
  Ticks(1);
  EXPECT_EQ(Text(dialog->m_hWnd, IDC_RANDOM_STATUS), Said(IDS_RANDOM_FOUND));
  EXPECT_EQ(Text(dialog->m_hWnd, IDC_RANDOM_NAME), "Kite");
  EXPECT_EQ(Text(dialog->m_hWnd, IDC_RANDOM_INFO), "likes chess");
  EXPECT_TRUE(Enabled(dialog->m_hWnd, IDC_RANDOM_SEND_MESSAGE));
  EXPECT_TRUE(Enabled(dialog->m_hWnd, IDC_RANDOM_FIND));
}

struct EndCase {
  const char* name;
  DWORD named;  // 0: the server's error reply
  int cutAt;
  bool answers;
  UINT said;
  // The tick at which the search ends, counted from the click on Find. With 30, Find is still
  // disabled after 29 ticks and enabled after the thirtieth.
  int ticks;
};

TEST_F(RandomChatTest, EachSearchEndsWithWhatTheRepliesMadeOfIt) {
  InsertContact(new BCContact(KIND_LISTED_OFFLINE, 5300, "Lee"), 0, 0);
  const EndCase cases[] = {
      {"the owner himself", 1001, -1, false, IDS_RANDOM_TRY_AGAIN, 3},
      {"a listed contact", 5300, -1, false, IDS_RANDOM_TRY_AGAIN, 3},
      {"nobody (error reply)", 0, -1, false, IDS_RANDOM_NOT_FOUND, 3},
      {"a reply cut inside the number", kPartner, 3, false, IDS_RANDOM_NOT_FOUND, 3},
      {"a reply cut before the versions", kPartner, 20, false, IDS_RANDOM_NOT_FOUND, 3},
      {"a partner who never answers", kPartner, -1, false, IDS_RANDOM_NO_INFO, 30},
  };
  BCRandomChatDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // All rows use the same window, so each search also shows that the one before left nothing
  // behind that changes its result.
  for (const EndCase& row : cases) {
    SCOPED_TRACE(row.name);
    Click(dialog, IDC_RANDOM_FIND);
    if (row.named)
      Reply(dialog, row.named, row.cutAt);
    else
      dialog->SendMessage(WM_RANDOM_PARTNER_REPLY, 125, 77);
    Ticks(row.ticks - 1);
    EXPECT_FALSE(Enabled(dialog->m_hWnd, IDC_RANDOM_FIND));
    Ticks(1);
    EXPECT_EQ(Text(dialog->m_hWnd, IDC_RANDOM_STATUS), Said(row.said));
    EXPECT_TRUE(Enabled(dialog->m_hWnd, IDC_RANDOM_FIND));
    EXPECT_FALSE(Enabled(dialog->m_hWnd, IDC_RANDOM_SEND_CHAT));
  }
}

TEST_F(RandomChatTest, AnAnswerWithoutSeparatorIsAllNameAndASecondFindStartsFromNothing) {
  BCRandomChatDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  Click(dialog, IDC_RANDOM_FIND);
  Reply(dialog, kPartner);
  Answer(dialog, kPartner, "just a name");
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // \xFE escape. Were this answer accepted, the name would become "somebody" and the description
  // "else".
  Answer(dialog, 9999, "somebody\xFE" "else");  // not the partner: dropped
  Ticks(3);
  EXPECT_EQ(Text(dialog->m_hWnd, IDC_RANDOM_NAME), "just a name");
  EXPECT_EQ(Text(dialog->m_hWnd, IDC_RANDOM_INFO), "");
  // The server never answers the second search: it ends at the third tick.
  Click(dialog, IDC_RANDOM_FIND);
  // The old name is gone at the click itself, before any tick.
  EXPECT_EQ(Text(dialog->m_hWnd, IDC_RANDOM_NAME), "");
  Ticks(3);
  EXPECT_EQ(Text(dialog->m_hWnd, IDC_RANDOM_STATUS), Said(IDS_RANDOM_NOT_FOUND));
}

TEST_F(RandomChatTest, GroupsGoByTheirNumbersAlsoAfterAChangeWhileOpen) {
  BCRandomChatDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  ASSERT_EQ(dialog->m_groups.GetCount(), 2);
  // The first group goes; the second is then item 0 and asked by its number.
  dialog->SendMessage(WM_RANDOM_GROUP_CHANGED, 0, reinterpret_cast<LPARAM>(new BCRandomGroup(11, "Games")));
  dialog->SendMessage(WM_RANDOM_GROUP_CHANGED, 1, reinterpret_cast<LPARAM>(new BCRandomGroup(40, "Films")));
  ASSERT_EQ(dialog->m_groups.GetCount(), 2);
  dialog->m_groups.SetCurSel(0);
  Click(dialog, IDC_RANDOM_FIND);
  ASSERT_EQ(Asked().size(), 1u);
  EXPECT_EQ(Asked()[0].Dword(0), 12u);
  // Chosen while the first search is still running; it counts only for the next Find, once three
  // ticks have ended this search.
  dialog->m_groups.SetCurSel(1);
  Ticks(3);
  Click(dialog, IDC_RANDOM_FIND);
  ASSERT_EQ(Asked().size(), 2u);
  EXPECT_EQ(Asked()[1].Dword(0), 40u);
}

TEST_F(RandomChatTest, WithoutAnyGroupFindStaysDisabled) {
  // Has to come before Open, since SetUp has already added two groups.
  m_owner->m_randomGroups.DeleteAll<BCRandomGroup>();
  BCRandomChatDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(Enabled(dialog->m_hWnd, IDC_RANDOM_FIND));
}

TEST_F(RandomChatTest, APartnerAWindowWasOpenedWithOutlivesTheSearchWindow) {
  BCRandomChatDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  Click(dialog, IDC_RANDOM_FIND);
  Reply(dialog, kPartner);
  Answer(dialog, kPartner, "Kite\xFEhi");
  Ticks(3);
  // Kept here because the second search replaces the dialog's found user, and the dialog itself is
  // closed later.
  BCContact* partner = dialog->m_foundUser;
  Click(dialog, IDC_RANDOM_SEND_MESSAGE);
  // Compares pointers: the temporary records hold this very record, not a copy.
  EXPECT_EQ(FindTemporaryContact(kPartner), partner);
  // A second search and the window's end leave him to the temporary records.
  Click(dialog, IDC_RANDOM_FIND);
  Reply(dialog, kPartner + 1);
  dialog->SendMessage(WM_CLOSE);
  m_desktop->Pump();
  // Fatal on purpose: if the record were gone, the next line would read through a dangling
  // pointer.
  ASSERT_EQ(FindTemporaryContact(kPartner), partner);
  EXPECT_STREQ(partner->GetDisplayName(), "Kite");
}

}  // namespace
