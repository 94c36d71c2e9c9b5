// The chat toolbar: sizes kept from 1 to 999, the up-down steps, faces in
// two scripts listed twice, what it shows of the own style, and the colour
// menu shared by every toolbar and freed with the last.
#include <gtest/gtest.h>

#include "ChatWindowFixture.h"
#include "peer/BCChatToolbar.h"
#include "platform/afx/AfxMenu.h"
#include "platform/ctl/WinCommonControls.h"
#include "ui/BCColorMenuItem.h"
#include "resources/ids.h"

using namespace chattest;

namespace {

class Toolbar : public ChatWindowFixture {
 protected:
  void SetUp() override {
    ChatWindowFixture::SetUp();
    // The window and its toolbar exist only once a room is hosted, so this must come before
    // GetToolbar.
    Host();
    m_bar = Window()->GetToolbar();
    ASSERT_TRUE(m_bar);
  }
  // As typed: no entry chosen, the edit field holding the text.
  void SizeText(const char* text) {
    m_bar->SizeCombo().SetText(text, 1);
  }
  // Sends the bar the notification a combo box gives on losing focus. SendMessage returns after
  // the handler has run, so the style can be checked straight away.
  void LeaveSize() {
    ::SendMessage(m_bar->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CHAT_TB_SIZE, CBN_KILLFOCUS),
                  reinterpret_cast<LPARAM>(m_bar->SizeCombo().m_hWnd));
  }
  // A negative delta is the up arrow and a positive one the down arrow, the sign an up-down
  // control reports before it moves.
  void Spin(int delta) {
    NMUPDOWN n{};
    n.hdr.hwndFrom = ::GetDlgItem(m_bar->m_hWnd, IDC_CHAT_TB_SPIN);
    n.hdr.idFrom = IDC_CHAT_TB_SPIN;
    n.hdr.code = UDN_DELTAPOS;
    n.iDelta = delta;
    ::SendMessage(m_bar->m_hWnd, WM_NOTIFY, IDC_CHAT_TB_SPIN, reinterpret_cast<LPARAM>(&n));
  }

  BCChatToolbar* m_bar = nullptr;
};

TEST_F(Toolbar, ASizeOutsideOneTo999RestoresTheLastValidOne) {
  struct Row {
    const char* typed;
    int height;
  };
  // The order matters: 20 is accepted first and is the value that "0", "1000" and "abc" must fall
  // back to. 999 and 1 then show that both ends of the range are accepted.
  for (Row r : {Row{"20", 20}, Row{"0", 20}, Row{"1000", 20}, Row{"abc", 20}, Row{"999", 999}, Row{"1", 1}}) {
    SizeText(r.typed);
    LeaveSize();
    EXPECT_EQ(Session()->OwnStyle().height, r.height) << r.typed;
    EXPECT_EQ(m_bar->SizeCombo().Remembered(), r.height) << r.typed;
  }
}

TEST_F(Toolbar, TheUpArrowGrowsByOnePointAndStopsAt999) {
  // From 998 the first step reaches 999 and the second changes nothing. Below, 2 steps down to 1
  // and stays there.
  m_bar->SizeCombo().SetSize(998);
  Spin(-1);
  EXPECT_EQ(Session()->OwnStyle().height, 999);
  Spin(-1);
  EXPECT_EQ(Session()->OwnStyle().height, 999);
  m_bar->SizeCombo().SetSize(2);
  Spin(1);
  Spin(1);
  EXPECT_EQ(Session()->OwnStyle().height, 1);
}

TEST_F(Toolbar, AFaceInTwoScriptsIsListedTwiceAndChoosingOneSendsItsCharacterSet) {
  BCChatFontCombo& fonts = m_bar->FontCombo();
  fonts.Fill({{"Face", "Western", 0, 0, 0x200}, {"Face", "Cyrillic", 204, 0, 0x200}, {"Mac", "", 77, 0, 0},
              {"@Vertical", "", 128, 0, 0}, {"Other", "", 0, 0, 0}});
  // Three of the five entries remain: the two scripts of "Face" and "Other". "Mac" with character
  // set 77 and the name starting with @ are left out. "Other" comes in one script and is listed
  // without a suffix.
  EXPECT_EQ(fonts.GetCount(), 3);
  EXPECT_GE(fonts.FindStringExact(-1, "Face (Cyrillic)"), 0);
  EXPECT_GE(fonts.FindStringExact(-1, "Face (Western)"), 0);
  EXPECT_GE(fonts.FindStringExact(-1, "Other"), 0);
  // Selecting from code sends no notification to the parent, so the close-up message after it has
  // to be sent by hand. The style then gets the bare face name, without the "(Cyrillic)" of the
  // list.
  fonts.SetCurSel(fonts.FindStringExact(-1, "Face (Cyrillic)"));
  ::SendMessage(m_bar->m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_CHAT_TB_FONT, CBN_CLOSEUP),
                reinterpret_cast<LPARAM>(fonts.m_hWnd));
  EXPECT_STREQ(Session()->OwnStyle().face, "Face");
  EXPECT_EQ(Session()->OwnStyle().charset, 204);
}

TEST_F(Toolbar, ItShowsTheOwnStyleAndTheColourMenuIsSharedUntilTheLastGoes) {
  // The style is changed on the session and not through the bar, so a checked button shows that
  // the bar follows the session.
  Session()->SetBold(1);
  EXPECT_EQ(::IsDlgButtonChecked(m_bar->m_hWnd, IDC_CHAT_BAR_MENU), static_cast<UINT>(BST_CHECKED));
  Session()->SetOverrideFormat(1);
  EXPECT_EQ(::IsDlgButtonChecked(m_bar->m_hWnd, IDC_CHAT_TB_OVERRIDE), static_cast<UINT>(BST_CHECKED));
  CMenu* shared = BCChatToolbar::SharedColourMenu();
  ASSERT_TRUE(shared);
  EXPECT_EQ(::GetMenuItemCount(shared->m_hMenu), CHAT_COLOUR_COUNT);
  // A second room brings a second toolbar, which must reuse the same menu object instead of making
  // another.
  Host();
  EXPECT_EQ(BCChatToolbar::LiveToolbars(), 2);
  EXPECT_EQ(BCChatToolbar::SharedColourMenu(), shared);
  // Command order and palette order differ: the tenth command id selects palette entry 13. m_bar
  // was fetched in SetUp and still belongs to the first room, so the colour is looked up in the
  // front session.
  m_bar->ChooseColour(ID_CHAT_COLOUR_FIRST + 9, 2);  // "Red", entry 13
  EXPECT_EQ(ChatSessions().front()->OwnStyle().colour, GetPaletteColor(13));
  CloseAllChatSessions();
  // The windows finish closing while messages are pumped, so the toolbar count and the menu are
  // checked only after the session list is empty.
  Await([] { return ChatSessions().empty(); });
  EXPECT_EQ(BCChatToolbar::LiveToolbars(), 0);
  EXPECT_EQ(BCChatToolbar::SharedColourMenu(), nullptr);
}

}  // namespace
