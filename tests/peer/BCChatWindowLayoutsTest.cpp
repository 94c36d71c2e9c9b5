// The chat window's layouts on the headless desktop with raw members: the
// pane layouts up to five members, the sixth switching to IRC, back to the
// panes with five, what each pane shows, and the menu's states.
#include <gtest/gtest.h>

#include <string>

#include "ChatWindowFixture.h"
#include "peer/BCChatPane.h"
#include "peer/BCChatUserList.h"
#include "platform/afx/AfxMenu.h"
#include "resources/ids.h"
#include "peer/BCChatKickDialog.h"
#include "platform/gdi/WinGdi.h"
#include "ui/BCPaneGrid.h"

using namespace chattest;
using peertest::RawSocket;

namespace {

// Gives an empty string for a null pane, a pane of another class or one without a text control. At
// most 4095 characters are read, so text further on is not found.
std::string TextOf(BCChatPaneLink* pane) {
  auto* p = dynamic_cast<BCChatPane*>(pane);
  if (!p || !p->GetTextControl()) return {};
  char text[4096] = {};
  ::GetWindowText(p->GetTextControl()->m_hWnd, text, sizeof text);
  return text;
}

UINT MenuState(HMENU menu, UINT id) { return ::GetMenuState(menu, id, MF_BYCOMMAND); }

// Hosts a room in the vertical layout and fills it with raw peers. Each test adds its own members
// and drives them through m_members, where index 0 is the first one added.
class ChatLayouts : public ChatWindowFixture {
 protected:
  void SetUp() override {
    ChatWindowFixture::SetUp();
    m_port = Host();
    Session()->Settings().state = CHAT_LAYOUT_VERTICAL;
    Session()->Settings().styleReminder = 1;
  }
  // Runs the whole version 4 handshake and returns once the session lists the member. The UIN,
  // name and port all come from i, so i must differ within a test: 3 gives UIN 7003, "M3" and port
  // 4003.
  void AddMember(int i) {
    auto end = std::make_unique<PeerEnd>(RawSocket::Connect(m_port));
    uint32_t uin = 7000 + static_cast<uint32_t>(i);
    std::string name = "M" + std::to_string(i);
    end->Socket().SendFrame(peertest::HelloFrame(uin, 4, 4000 + i));
    end->Socket().SendFrame(Hello(uin, name, 4000 + i));
    AwaitFrame(*end);
    end->Socket().SendFrame(Details(4000 + i));
    // Counts the peers added so far, and one that leaves stays in m_members. After a departure the
    // expected number would be one too high, so add members before letting any leave.
    size_t want = m_members.size() + 1;
    Await([&] { return Session()->Members().size() == want; }, "a member entering");
    m_members.push_back(std::move(end));
  }
  // Pumps first so that waiting layout and paint messages are done before the picture is taken.
  // Without a window argument it takes the chat window.
  void Snap(const char* name, HWND window = nullptr) {
    std::string path = std::string(::testing::TempDir()) + "/" + name + ".png";
    m_desktop.Pump();
    m_desktop.Snapshot(window ? window : Window()->m_hWnd, path);
  }

  int m_port = 0;
  std::vector<std::unique_ptr<PeerEnd>> m_members;
};

TEST_F(ChatLayouts, PanesUpToFiveMembersThenIrcForTheSixthAndBack) {
  AddMember(1);
  ASSERT_TRUE(Window()->IsPaneLayout());
  ASSERT_TRUE(Window()->GetPaneGrid());
  // One pane for the owner and one for each member: one member gives 2 panes, five give 6.
  EXPECT_EQ(Window()->GetPaneGrid()->GetPaneCount(), 2);
  m_members[0]->Socket().SendBytes({'h', 'e', 'l', 'l', 'o', 8, 'p'});
  BCChatParticipant* first = Session()->Members().front();
  // Byte 8 is a backspace that removes the 'o', so "hello" followed by 'p' becomes "hellp".
  Await([&] { return first->CurrentText() == "hellp"; });
  EXPECT_NE(TextOf(first->GetPane()).find("hellp"), std::string::npos) << TextOf(first->GetPane());
  EXPECT_NE(TextOf(first->GetPane()).find("**** M1 enters the chat ****"), std::string::npos);
  for (int i = 2; i <= 5; ++i) AddMember(i);
  EXPECT_EQ(Window()->GetPaneGrid()->GetPaneCount(), 6);
  Snap("chat-panes");

  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(IDR_CHAT_MENU));
  Window()->UpdateMenu(menu.m_hMenu);
  // Masking both flags and comparing with MF_CHECKED proves that the item is ticked and also
  // enabled.
  EXPECT_EQ(MenuState(menu.m_hMenu, ID_CHAT_VERTICAL) & (MF_CHECKED | MF_GRAYED), static_cast<UINT>(MF_CHECKED));
  EXPECT_TRUE(MenuState(menu.m_hMenu, ID_CHAT_AUTO_COLOR) & MF_GRAYED);
  EXPECT_FALSE(MenuState(menu.m_hMenu, ID_CHAT_KICK) & MF_GRAYED);

  // A carriage return ends the line and moves it into the transcript. It has to be there before
  // the sixth member enters, since the IRC pane is filled from the transcript.
  m_members[0]->Socket().SendBytes({13});
  Await([&] { return Session()->Transcript().Count() == 1; });
  AddMember(6);
  EXPECT_FALSE(Window()->IsPaneLayout());
  EXPECT_EQ(Window()->GetPaneGrid(), nullptr);
  ASSERT_TRUE(Window()->GetUserList());
  // Six members and the owner.
  EXPECT_EQ(Window()->GetUserList()->GetCount(), 7);
  EXPECT_NE(TextOf(Window()->GetOutputPane()).find("<M1> hellp"), std::string::npos) << "the transcript again";
  Window()->UpdateMenu(menu.m_hMenu);
  // With six members the pane layouts cannot be chosen, so their menu item is greyed and IRC is
  // ticked.
  EXPECT_TRUE(MenuState(menu.m_hMenu, ID_CHAT_VERTICAL) & MF_GRAYED);
  EXPECT_TRUE(MenuState(menu.m_hMenu, ID_CHAT_IRC) & MF_CHECKED);
  Snap("chat-irc");

  // Byte 11 tells the host that this member leaves.
  m_members.back()->Socket().SendBytes({11});
  Await([&] { return Session()->Members().size() == 5; }, "the sixth leaving");
  m_desktop.Pump();
  Window()->SwitchLayout(CHAT_LAYOUT_SPLIT);
  ASSERT_TRUE(Window()->IsPaneLayout());
  EXPECT_EQ(Window()->GetPaneGrid()->GetPaneCount(), 6);
  // The participant outlives the layout changes, but its pane is asked for again, as the earlier
  // one belonged to the former layout.
  EXPECT_NE(TextOf(first->GetPane()).find("hellp"), std::string::npos) << "the transcript shown again";
}

TEST_F(ChatLayouts, TheIrcLayoutShowsWholeLinesInTheOutputPane) {
  // Set after the room is hosted but before anyone enters, which is early enough for the first
  // member to be shown in the IRC layout.
  Session()->Settings().state = CHAT_LAYOUT_IRC;
  AddMember(1);
  ASSERT_FALSE(Window()->IsPaneLayout());
  m_members[0]->Socket().SendBytes({'a', 'b'});
  BCChatParticipant* m1 = Session()->Members().front();
  Await([&] { return m1->CurrentText() == "ab"; });
  // The letters have reached the participant, yet the output pane must wait for the carriage
  // return before it shows the line.
  EXPECT_EQ(TextOf(Window()->GetOutputPane()).find("ab"), std::string::npos) << "no half lines";
  m_members[0]->Socket().SendBytes({13});
  Await([&] { return Session()->Transcript().Count() == 1; });
  EXPECT_NE(TextOf(Window()->GetOutputPane()).find("<M1> ab"), std::string::npos);
  // The owner's line appears without a wait, because it takes no trip over a socket.
  Session()->TypeText("yo");
  Session()->TypeKey(13, 1);
  EXPECT_NE(TextOf(Window()->GetOutputPane()).find("<Own> yo"), std::string::npos);
}

// The windows at twice the resolution: text, bars and toolbar grow.
class ChatLayoutsAt192 : public ChatLayouts {
 protected:
  void SetUp() override {
    // Must come before the base SetUp, which creates the window, so that the window is built at
    // 192 dpi. TearDown goes the other way: the window goes first, then 96 is restored for the
    // tests that follow.
    platform::SetDisplayDpi(192);
    ChatLayouts::SetUp();
  }
  void TearDown() override {
    ChatLayouts::TearDown();
    platform::SetDisplayDpi(96);
  }
};

TEST_F(ChatLayoutsAt192, PanesIrcAndTheKickDialogGrowWithTheirText) {
  Window()->MoveWindow(10, 10, 1000, 740);
  AddMember(1);
  AddMember(2);
  m_members[0]->Socket().SendBytes({'h', 'e', 'l', 'l', 'o', 13});
  Await([&] { return Session()->Transcript().Count() == 1; });
  Snap("chat-panes-192");
  Window()->SwitchLayout(CHAT_LAYOUT_IRC);
  EXPECT_FALSE(Window()->IsPaneLayout());
  Snap("chat-irc-192");
  Window()->OpenKickDialog();
  ASSERT_TRUE(Window()->GetKickDialog());
  Snap("chat-kick-192", Window()->GetKickDialog()->m_hWnd);
}

TEST_F(ChatLayouts, TheKickDialogListsTheMembers) {
  AddMember(1);
  AddMember(2);
  Window()->OpenKickDialog();
  ASSERT_TRUE(Window()->GetKickDialog());
  Snap("chat-kick", Window()->GetKickDialog()->m_hWnd);
  HWND list = ::GetDlgItem(Window()->GetKickDialog()->m_hWnd, IDC_CHAT_KICK_LIST);
  // Only the two members can be kicked. The owner is not listed here, unlike in the user list of
  // the IRC layout.
  EXPECT_EQ(::SendMessage(list, LB_GETCOUNT, 0, 0), 2);
}

TEST_F(ChatLayouts, AMembersStyleReachesTheFormatsOfHisPane) {
  AddMember(1);
  BCChatParticipant* m1 = Session()->Members().front();
  // Red, bold, 20 points, then two characters.
  m_members[0]->Socket().SendBytes({0, 0xFF, 0, 0, 0, 17, 1, 0, 0, 0, 18, 20, 0, 0, 0, 'r', 'd'});
  // Code 0 is followed by red, green, blue and a zero byte. Codes 17 and 18 take a 32-bit
  // little-endian number: 1 switches bold on, 20 is the size. None of these bytes may show up in
  // the text, which is just "rd".
  Await([&] { return m1->CurrentText() == "rd"; });
  auto* pane = dynamic_cast<BCChatPane*>(m1->GetPane());
  ASSERT_TRUE(pane && pane->GetTextControl());
  BCChatOutputView* text = pane->GetTextControl();
  long end = text->TextEnd();
  // Selects a single character among the two received, so the format read back belongs to one run.
  text->SetSel(end - 2, end - 1);
  CHARFORMAT f{};
  f.cbSize = sizeof f;
  text->GetSelectionCharFormat(f);
  // A COLORREF keeps red in its lowest byte, so the FF 00 00 sent becomes 0x0000FF.
  EXPECT_EQ(f.crTextColor, 0x0000FFu);
  EXPECT_TRUE(f.dwEffects & CFE_BOLD);
  // Heights in CHARFORMAT are in twips, twenty to the point, so 20 points are 400.
  EXPECT_EQ(f.yHeight, 20 * 20);
}

}  // namespace
