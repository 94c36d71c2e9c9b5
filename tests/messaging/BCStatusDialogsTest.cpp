// The status-message and free-for-chat windows: what each kind shows, that
// the presets and the reply follow the window's own kind (whatever the
// owner's status flags say), where the preset menu opens, the urgent box of
// Occupied and DND, the warning note and a close request during it, and
// the chat window's OK.
#include <gtest/gtest.h>

#include <string>

#include "IncomingFixture.h"
#include "core/BCLoginFlow.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "messaging/BCStatusDialogs.h"
#include "platform/menu/WinMenus.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"

namespace {

using incomingtest::IncomingFixture;

// Ties a window kind to the indices it uses in the owner's reply and warning arrays, and to what
// the window must show.
struct KindRow {
  int kind;
  int reply;
  const char* caption;
  bool urgent;
  int warning;
};

// The chat window is not listed, because it has controls of its own and is opened by another
// launcher; the last test covers it.
const KindRow kKinds[] = {
    {WK_AWAY_MESSAGE, REPLY_AWAY, "Away Message", false, WARN_AWAY},
    {WK_OCCUPIED_MESSAGE, REPLY_OCCUPIED, "Occupied Message", true, WARN_BUSY},
    {WK_DND_MESSAGE, REPLY_DND, "Do Not Disturb Message", true, WARN_DND},
    {WK_NA_MESSAGE, REPLY_NA, "N/A Message", false, WARN_OUT},
};

class StatusDialogs : public IncomingFixture {
 protected:
  void SetUp() override {
    IncomingFixture::SetUp();
    UseRealWindows();
    // With every warning off, no note comes up while a window opens. A modal that no test expects
    // would fail the base fixture's check in TearDown, so the warning test turns its flags on one
    // at a time.
    for (int w : {WARN_AWAY, WARN_BUSY, WARN_DND, WARN_OUT, WARN_CHAT}) m_owner->m_warnings[w] = 0;
    // The order must match the REPLY_ indices, since the loop uses the position as the index. Each
    // text begins with its kind's word, so a test can tell from the text alone which kind it came
    // from: index 2 gets "busy reply" and the presets "busy 1 name" to "busy 8 text".
    const char* names[] = {"away", "na", "busy", "dnd", "chat"};
    for (int reply = 0; reply < 5; ++reply) {
      SetReplyInUse(*m_owner, reply, (std::string(names[reply]) + " reply").c_str());
      for (int i = 0; i < 8; ++i) {
        const std::string n = std::string(names[reply]) + " " + std::to_string(i + 1);
        ReplaceString(&m_owner->m_presetCaptions[reply][i], StrDupOrNull((n + " name").c_str()));
        ReplaceString(&m_owner->m_presetMessages[reply][i], StrDupOrNull((n + " text").c_str()));
      }
    }
  }

  // Returns null when no window of the kind is registered after the pump, which includes a window
  // that was closed while it was still opening.
  HWND OpenKind(int kind) {
    if (kind == WK_FFC_MESSAGE) OpenChatModeMessage();
    else OpenStatusMessage(kind);
    m_desktop.Pump();
    CWnd* window = m_owner->m_windows.FindByKind(kind);
    return window ? window->m_hWnd : nullptr;
  }

  // A null reply reads as empty, because a std::string cannot be built from a null pointer.
  std::string Reply(int reply) { return m_owner->m_replyInUse[reply] ? m_owner->m_replyInUse[reply] : ""; }
};

TEST_F(StatusDialogs, EachKindShowsItsCaptionReplyAndUrgentBox) {
  m_owner->m_acceptUrgentInBusy = 1;
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(row.caption);
    HWND w = OpenKind(row.kind);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Caption(w), row.caption);
    EXPECT_EQ(Text(w, IDC_STATUS_REPLY), Reply(row.reply));
    EXPECT_EQ(Visible(w, IDC_ACCEPT_URGENT), row.urgent);
    if (row.kind == WK_OCCUPIED_MESSAGE) Snapshot(w, "status-message-occupied");
    if (row.urgent) {
      EXPECT_EQ(IsDlgButtonChecked(w, IDC_ACCEPT_URGENT), static_cast<UINT>(BST_CHECKED));
    }
    Click(w, IDCANCEL);
    EXPECT_FALSE(IsWindow(w));
  }
}

// The owner's flags still say Away while the Occupied window opens.
TEST_F(StatusDialogs, PresetsAndTheReplyFollowTheWindowsOwnKind) {
  m_owner->m_statusFlags = STATUS_AWAY;
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(row.caption);
    // Read afresh for each row, because the Away row itself changes this reply to "away 8 text".
    const std::string away = Reply(REPLY_AWAY);
    HWND w = OpenKind(row.kind);
    ASSERT_NE(w, nullptr);
    // The answer is given before the click, since the menu runs inside the click and would
    // otherwise find none waiting.
    m_desktop.AnswerMenu(ID_PRESET_LAST);
    Click(w, IDC_STATUS_PRESETS);
    const platform::MenuSnapshot& menu = m_desktop.LastMenu();
    // Eight presets take positions 0 to 7 and the edit command position 9, with one more item
    // between them.
    ASSERT_EQ(menu.items.size(), 10u);
    // The word before the first blank names the kind. It is read after the preset was chosen,
    // which works because "busy reply" and "busy 8 text" begin with the same word.
    const std::string name = Reply(row.reply).substr(0, Reply(row.reply).find(' '));
    EXPECT_EQ(menu.items[0].text, name + " 1 name");
    EXPECT_EQ(menu.items[7].id, ID_PRESET_LAST);
    EXPECT_EQ(menu.items[9].id, ID_PRESET_EDIT);
    EXPECT_EQ(menu.items[9].text, "Edit Presets...");
    EXPECT_EQ(Text(w, IDC_STATUS_REPLY), name + " 8 text");
    EXPECT_EQ(Reply(row.reply), name + " 8 text");
    EXPECT_EQ(m_owner->m_presetNumber[row.reply], 7);
    if (row.reply != REPLY_AWAY) {
      EXPECT_EQ(Reply(REPLY_AWAY), away);
    }
    Click(w, IDCANCEL);
  }
}

TEST_F(StatusDialogs, ThePresetMenuOpensAboveTheButtonNearTheScreensBottom) {
  HWND w = OpenKind(WK_AWAY_MESSAGE);
  ASSERT_NE(w, nullptr);
  RECT button{};
  for (bool low : {false, true}) {
    SCOPED_TRACE(low);
    RECT r{};
    GetWindowRect(w, &r);
    // The low position puts the window's bottom edge on the screen's bottom, which leaves no room
    // for the menu below the button; the other has its top at 10.
    SetWindowPos(w, nullptr, r.left, low ? GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top) : 10, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER);
    m_desktop.Pump();
    GetWindowRect(GetDlgItem(w, IDC_STATUS_PRESETS), &button);
    m_desktop.AnswerMenu(0);
    Click(w, IDC_STATUS_PRESETS);
    const platform::MenuSnapshot& menu = m_desktop.LastMenu();
    // With TPM_CENTERALIGN the x given is the middle of the menu, so it must be the middle of the
    // button.
    EXPECT_EQ(menu.at.x, (button.left + button.right) / 2);
    // The height is reckoned from the ten items, not measured. With items 18 high, a frame of 3
    // and a button top at 700, the menu must open at 700 - 180 - 6 = 514.
    const int height = 10 * GetSystemMetrics(SM_CYMENUSIZE);
    const int below = button.bottom;
    const int above = button.top - height - 2 * GetSystemMetrics(SM_CYDLGFRAME);
    EXPECT_EQ(menu.at.y, low ? above : below);
    EXPECT_TRUE(menu.flags & TPM_CENTERALIGN);
  }
}

TEST_F(StatusDialogs, OkPutsTheTextInUseAndOnlyOccupiedAndDndTheUrgentBox) {
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(row.caption);
    // Both flags are set again for each row, because a row with the urgent box leaves the one in
    // use at 0.
    m_owner->m_acceptUrgentInBusy = 1;
    m_owner->m_acceptUrgentInBusyInUse = 1;
    HWND w = OpenKind(row.kind);
    ASSERT_NE(w, nullptr);
    SendDlgItemMessage(w, IDC_STATUS_REPLY, EM_SETSEL, 0, -1);
    Click(w, IDC_STATUS_REPLY);
    // The click gives the field the focus but also drops the selection, so all of the text is
    // selected again for the typing to replace it.
    SendDlgItemMessage(w, IDC_STATUS_REPLY, EM_SETSEL, 0, -1);
    m_desktop.Type("   back soon");
    if (row.urgent) Click(w, IDC_ACCEPT_URGENT);
    Click(w, IDOK);
    EXPECT_FALSE(IsWindow(w));
    // The blanks typed in front are gone from the reply in use.
    EXPECT_EQ(Reply(row.reply), "back soon");
    // The box starts checked, so the single click clears it and OK carries 0 over. The kinds
    // without the box must leave the 1 alone.
    EXPECT_EQ(m_owner->m_acceptUrgentInBusyInUse, row.urgent ? 0 : 1);
    EXPECT_EQ(m_owner->m_acceptUrgentInBusy, 1);  // the preference itself stays
  }
}

TEST_F(StatusDialogs, TheWarningNoteAndACloseRequestWhileItIsOpen) {
  for (const KindRow& row : kKinds) {
    SCOPED_TRACE(row.caption);
    m_owner->m_warnings[row.warning] = 1;
    // The DND row closes the window from inside its note; the other rows tick the box against
    // further notes and press OK.
    bool closedDuringNote = row.kind == WK_DND_MESSAGE;
    // Set before the window is opened, as the note comes up during the opening. The captured
    // locals belong to this pass of the loop, so the note has to run before the pass ends.
    m_desktop.OnModal(IDD_WARNING, [&](HWND note) {
      if (closedDuringNote) {
        CWnd* window = m_owner->m_windows.FindByKind(row.kind);
        ASSERT_NE(window, nullptr);
        m_owner->m_windows.CloseWindowEntry(window);
        m_desktop.Pump();
        return;  // the close request ends the note
      }
      Click(note, IDC_DONT_SHOW);
      Click(note, IDOK);
    });
    HWND w = OpenKind(row.kind);
    m_desktop.Pump();
    if (closedDuringNote) {
      // The handle may be null or may name a window that is already gone; either means that the
      // close request took effect.
      EXPECT_FALSE(w && IsWindow(w));
      // The flag is cleared only through the note's own box, which this row never ticks.
      EXPECT_EQ(m_owner->m_warnings[row.warning], 1);
    } else {
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(m_owner->m_warnings[row.warning], 0);
      Click(w, IDCANCEL);
    }
  }
}

TEST_F(StatusDialogs, TheChatWindowTakesItsPresetsAndSavesItsRoom) {
  m_owner->SetChatRoomName("My Room");
  m_owner->m_autoJoinChatRoom = 1;
  HWND w = OpenKind(WK_FFC_MESSAGE);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Caption(w), "Free For Chat Message");
  EXPECT_EQ(Text(w, IDC_CHAT_ROOM), "My Room");
  EXPECT_EQ(Text(w, IDC_CHAT_REPLY), "chat reply");
  EXPECT_EQ(IsDlgButtonChecked(w, IDC_CHAT_AUTO_JOIN), static_cast<UINT>(BST_CHECKED));
  m_desktop.AnswerMenu(ID_PRESET_LAST);
  Click(w, IDC_CHAT_PRESETS);
  EXPECT_EQ(Text(w, IDC_CHAT_REPLY), "chat 8 text");
  EXPECT_EQ(Reply(REPLY_CHAT), "chat 8 text");
  Click(w, IDC_CHAT_ROOM);
  SendDlgItemMessage(w, IDC_CHAT_ROOM, EM_SETSEL, 0, -1);
  m_desktop.Type("Den");
  Click(w, IDC_CHAT_AUTO_JOIN);
  Click(w, IDOK);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_STREQ(m_owner->m_chatRoomName, "Den");
  EXPECT_EQ(m_owner->m_autoJoinChatRoom, 0);
  char saved[64] = "";
  // Reads the stored value back, so that OK is shown to save the room's name and not just to
  // change it in memory.
  EXPECT_TRUE(RegReadStringAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Chat RoomName", saved, sizeof saved));
  EXPECT_STREQ(saved, "Den");
}

}  // namespace
