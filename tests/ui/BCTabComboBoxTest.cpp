// The dialog combo box: its keys through the dialog's pre-translation, its
// text operations, and the bound on the text it copies out.
#include <cstring>
#include <string>
#include <vector>

#include "OwnerDrawnHost.h"
#include "platform/ctl/WinControls.h"
#include "ui/BCTabComboBox.h"

namespace {

constexpr UINT kComboId = 2201;
constexpr UINT kAfterId = 2202;

class TabCombo : public OwnerDrawnHost {
 protected:
  void SetUp() override {
    OwnerDrawnHost::SetUp();
    ASSERT_TRUE(combo_.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, At(10, 100, 200, 120), &host_, kComboId));
    ASSERT_TRUE(after_.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, At(10, 240, 100, 20), &host_, kAfterId));
    Append(combo_);
    Append(after_);
    for (const char* entry : {"alpha", "beta", "betamax", "gamma"}) combo_.AddString(entry);
    desktop_->Pump();
  }
  void TearDown() override {
    combo_.DestroyWindow();
    after_.DestroyWindow();
    OwnerDrawnHost::TearDown();
  }
  void FocusCombo() {
    if (combo_.GetDroppedState()) combo_.ShowDropDown(FALSE);
    ::SetFocus(combo_.m_hWnd);
    desktop_->Pump();
    host_.commands.clear();
    ASSERT_TRUE(GetFocus() == combo_.m_hWnd || ::IsChild(combo_.m_hWnd, GetFocus()));
  }
  BCTabComboBox combo_;
  CEdit after_;
};

}  // namespace

// Tab and Shift+Tab both go on to the next control; Enter gives the focus
// to the dialog (which hands it on); Escape tells the dialog and leaves it open; Up and Down
// open a closed list and otherwise move in it; with Ctrl held they are the
// combo box's own.
TEST_F(TabCombo, DialogKeys) {
  enum Focus { kAfter, kDialog, kCombo };
  struct Case {
    const char* name;
    UINT vk;
    std::vector<UINT> modifiers;
    bool openFirst;
    Focus focus;
    bool dropped;
    bool cancelTold;
  } cases[] = {
      {"Tab", VK_TAB, {}, false, kAfter, false, false},
      {"Shift+Tab goes forward too", VK_TAB, {VK_SHIFT}, false, kAfter, false, false},
      {"Enter", VK_RETURN, {}, false, kDialog, false, false},
      {"Escape", VK_ESCAPE, {}, false, kCombo, false, true},
      {"Down opens", VK_DOWN, {}, false, kCombo, true, false},
      {"Up opens", VK_UP, {}, false, kCombo, true, false},
      {"Ctrl+Down does not open", VK_DOWN, {VK_CONTROL}, false, kCombo, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FocusCombo();
    combo_.SetCurSel(-1);
    desktop_->Key(c.vk, c.modifiers);
    HWND focus = GetFocus();
    switch (c.focus) {
      case kAfter: EXPECT_EQ(focus, after_.m_hWnd); break;
      case kDialog:  // the dialog passes its focus on as its manager does, never back to the combo box
        EXPECT_TRUE(focus == host_.m_hWnd || ::IsChild(host_.m_hWnd, focus));
        EXPECT_NE(focus, combo_.m_hWnd);
        break;
      case kCombo: EXPECT_TRUE(focus == combo_.m_hWnd || ::IsChild(combo_.m_hWnd, focus)); break;
    }
    EXPECT_EQ(combo_.GetDroppedState() != FALSE, c.dropped);
    bool told = false;
    for (const auto& command : host_.commands) {
      if (command.id == kComboId && command.code == CBN_SELENDCANCEL && command.from == combo_.m_hWnd) told = true;
    }
    EXPECT_EQ(told, c.cancelTold);
    EXPECT_TRUE(IsWindow(host_.m_hWnd)) << "the dialog stays";
    if (c.modifiers.empty()) {
      EXPECT_EQ(combo_.GetCurSel(), -1) << "a taken key chooses nothing";
    }
  }
}

// A key while the list is open goes on to the list: Down moves the choice.
TEST_F(TabCombo, DownInAnOpenListMovesTheChoice) {
  FocusCombo();
  combo_.SetCurSel(0);
  desktop_->Key(VK_DOWN);
  ASSERT_TRUE(combo_.GetDroppedState());
  desktop_->Key(VK_DOWN);
  EXPECT_TRUE(combo_.GetDroppedState());
  EXPECT_EQ(combo_.GetCurSel(), 1);
}

TEST_F(TabCombo, SetTextChoosesByExactTextOrPrefix) {
  struct Case {
    const char* text;
    int exact;
    int chosen;
    const char* shown;
  } cases[] = {
      {"beta", 1, 1, "beta"},
      {"betam", 0, 2, "betamax"},
      {"bet", 0, 1, "beta"},     // the first entry that starts so
      {"BETA", 1, 1, "beta"},    // case-blind, as the list compares
      {"bet", 1, -1, "bet"},     // no exact entry: none chosen, the text shown
      {"delta", 0, -1, "delta"}, // no entry starts so
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    combo_.SetCurSel(0);
    combo_.SetText(c.text, c.exact);
    EXPECT_EQ(combo_.GetCurSel(), c.chosen);
    char text[64];
    EXPECT_EQ(combo_.GetText(text, sizeof(text)), static_cast<int>(std::strlen(c.shown)));
    EXPECT_STREQ(text, c.shown);
  }
}

// Entries come from the server and the registry: the text copied out is
// bounded by the buffer's size, cut at a whole character; the bytes after
// it stay as they were.
TEST_F(TabCombo, GetTextIsBoundedByItsSize) {
  const std::string entry = "\xC3\x84\xC3\x96\xC3\x9C long entry from the server";
  combo_.AddString(entry.c_str());
  struct Case {
    bool chosen;
    int size;
    std::string want;
  } cases[] = {
      {true, 6, "\xC3\x84\xC3\x96"},          // 5 bytes would split the third letter
      {true, 7, "\xC3\x84\xC3\x96\xC3\x9C"},
      {true, 1, ""},
      {true, 200, entry},
      {false, 4, "\xC3\x84"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    if (c.chosen) {
      combo_.SetCurSel(combo_.GetCount() - 1);
    } else {
      combo_.SetCurSel(-1);
      combo_.SetWindowText(entry.c_str());
    }
    char buffer[256];
    std::memset(buffer, 'X', sizeof(buffer));
    int n = combo_.GetText(buffer, c.size);
    EXPECT_EQ(std::string(buffer), c.want);
    EXPECT_EQ(n, static_cast<int>(c.want.size()));
    for (size_t i = static_cast<size_t>(c.size); i < sizeof(buffer); ++i) {
      ASSERT_EQ(buffer[i], 'X') << "written past the size at " << i;
    }
  }
}
