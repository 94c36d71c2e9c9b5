// The add/find users window on the headless desktop, opened by its
// launcher: which item lights up under the mouse and with Tab, which
// items are redrawn for it (exactly the one that went dark and the one
// that lit), the colours their texts are painted in, where Tab puts the
// pointer, and what a click or Enter opens.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "account/AtDpi.h"
#include "account/BCAccountInstall.h"
#include "account/BCAddFindDialog.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "data/BCOwner.h"
#include "data/BCWindowRegistry.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/wm/WinPaint.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/AppDialogsFixture.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kNone = -1;

enum class Input { MoveTo, MoveAway, Tab, Enter, Press, Release };

struct Row {
  const char* what;
  Input input;
  int item;                 // MoveTo, Press, Release: the item under the pointer (kNone: outside every item)
  int hot;                  // the hot item afterwards
  std::set<int> redrawn;    // the items redrawn by the input
};

class AddFindTest : public appdialogstest::Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    m_directory = DirectoryOps();
    InstallAccountWindows();
  }
  void TearDown() override {
    m_owner->m_windows.DestroyAll();
    m_desktop->Pump();
    InstallDirectoryOps(m_directory);
    Fixture::TearDown();
  }
  BCAddFindDialog* Open() {
    EXPECT_EQ(OpenAddFindUser(), 1);
    m_desktop->Pump();
    return dynamic_cast<BCAddFindDialog*>(m_owner->m_windows.FindByKind(WK_ADD_FIND_USER));
  }
  static RECT Client(HWND dialog, HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  static POINT Middle(BCAddFindDialog* d, int item) {
    const RECT r = Client(d->m_hWnd, d->m_descriptions[item].m_hWnd);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The items whose texts wait to be painted again.
  static std::set<int> Pending(BCAddFindDialog* d) {
    std::set<int> items;
    for (int i = 0; i < BCAddFindDialog::kItems; ++i) {
      RECT title{}, text{};
      const bool a = ::GetUpdateRect(d->m_titles[i].m_hWnd, &title, FALSE) != FALSE;
      const bool b = ::GetUpdateRect(d->m_descriptions[i].m_hWnd, &text, FALSE) != FALSE;
      EXPECT_EQ(a, b) << "item " << i << ": title and description go together";
      if (a) items.insert(i);
    }
    return items;
  }
  // The colour the control's text was last painted in.
  static COLORREF TextColour(HWND control) {
    for (const auto& e : platform::LastPaint(control))
      if ((e.primitive == "DrawText" || e.primitive == "TextOut" || e.primitive == "ExtTextOut") && !e.text.empty())
        return e.color;
    return CLR_INVALID;
  }
  void Give(BCAddFindDialog* d, const Row& row) {
    POINT at = row.item == kNone ? POINT{2, 2} : Middle(d, row.item);
    const LPARAM where = MAKELPARAM(at.x, at.y);
    MSG key{d->m_hWnd, WM_KEYDOWN, 0, 0, 0, {}};
    switch (row.input) {
      case Input::MoveTo:
      case Input::MoveAway: d->SendMessage(WM_MOUSEMOVE, 0, where); break;
      case Input::Press: d->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, where); break;
      case Input::Release: d->SendMessage(WM_LBUTTONUP, 0, where); break;
      case Input::Tab:
        key.wParam = VK_TAB;
        EXPECT_TRUE(d->PreTranslateMessage(&key));
        break;
      case Input::Enter:
        key.wParam = VK_RETURN;
        EXPECT_TRUE(d->PreTranslateMessage(&key));
        break;
    }
  }

  BCDirectoryOps m_directory;
};

TEST_F(AddFindTest, HotTrackingAndTabOrder) {
  const Row rows[] = {
      {"outside every item nothing lights", Input::MoveAway, kNone, kNone, {}},
      {"onto item 2", Input::MoveTo, 2, 2, {2}},
      {"within item 2 again", Input::MoveTo, 2, 2, {}},
      {"from item 2 to item 5: those two", Input::MoveTo, 5, 5, {2, 5}},
      {"away: item 5 goes dark", Input::MoveAway, kNone, kNone, {5}},
      {"Tab with nothing hot goes to the first", Input::Tab, 0, 0, {0}},
      {"Tab: the second", Input::Tab, 1, 1, {0, 1}},
      {"Tab: the third", Input::Tab, 2, 2, {1, 2}},
      {"onto the last item", Input::MoveTo, 6, 6, {2, 6}},
      {"Tab on the last wraps to the first", Input::Tab, 0, 0, {6, 0}},
      {"a press away from the items", Input::MoveAway, kNone, kNone, {0}},
      {"... and its release over an item does nothing", Input::Release, 3, kNone, {}},
  };
  BCAddFindDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // The pointer starts just right of the first description's top-right
  // corner, outside every item.
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ::ScreenToClient(dialog->m_hWnd, &cursor);
  const RECT first = Client(dialog->m_hWnd, dialog->m_descriptions[0].m_hWnd);
  EXPECT_EQ(cursor.x, first.right + 1);
  EXPECT_EQ(cursor.y, first.top);
  EXPECT_EQ(dialog->ItemAt(cursor), kNone);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_desktop->Pump();
    Give(dialog, row);
    EXPECT_EQ(dialog->m_hotItem, row.hot);
    EXPECT_EQ(Pending(dialog), row.redrawn);
    if (row.input == Input::Tab) {
      // The pointer stands 2 pixels inside the description's top-right corner.
      ::GetCursorPos(&cursor);
      ::ScreenToClient(dialog->m_hWnd, &cursor);
      const RECT text = Client(dialog->m_hWnd, dialog->m_descriptions[row.item].m_hWnd);
      EXPECT_EQ(cursor.x, text.right - 2);
      EXPECT_EQ(cursor.y, text.top + 2);
    }
    m_desktop->Pump();
    ASSERT_EQ(m_owner->m_windows.FindByKind(WK_ADD_FIND_USER), dialog) << "the window stays open";
    for (int i = 0; i < BCAddFindDialog::kItems; ++i) {
      const COLORREF want = i == row.hot ? kWhite : kBlack;
      EXPECT_EQ(TextColour(dialog->m_titles[i].m_hWnd), want) << "title " << i;
      EXPECT_EQ(TextColour(dialog->m_descriptions[i].m_hWnd), want) << "description " << i;
    }
  }
}

TEST_F(AddFindTest, TheItemsAreLaidOutWithTheirPicturesAndBoldTitles) {
  BCAddFindDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  for (int i = 0; i < BCAddFindDialog::kItems; ++i) {
    SCOPED_TRACE(i);
    const RECT title = Client(dialog->m_hWnd, dialog->m_titles[i].m_hWnd);
    const RECT text = Client(dialog->m_hWnd, dialog->m_descriptions[i].m_hWnd);
    const RECT& item = dialog->m_itemRects[i];
    EXPECT_EQ(item.left, std::min(title.left, text.left) - platform::ScaleToDpiStep(40));
    EXPECT_EQ(item.right, std::max(title.right, text.right));
    EXPECT_EQ(item.top, title.top);
    if (i > 0) {
      EXPECT_GE(item.top, dialog->m_itemRects[i - 1].bottom) << "items do not overlap";
    }
    LOGFONT font{};
    HFONT shown = reinterpret_cast<HFONT>(dialog->m_titles[i].SendMessage(WM_GETFONT));
    ASSERT_TRUE(::GetObject(shown, sizeof font, &font));
    EXPECT_EQ(font.lfWeight, 600);
  }
  // Every picture is drawn at its item's top-left corner.
  ::InvalidateRect(dialog->m_hWnd, nullptr, TRUE);
  m_desktop->Pump();
  std::set<int> pictured;
  for (const auto& e : platform::LastPaint(dialog->m_hWnd))
    if (e.primitive == "ImageList_Draw") {
      const int i = std::atoi(e.text.c_str());
      EXPECT_EQ(e.rect.left, dialog->m_itemRects[i].left);
      EXPECT_EQ(e.rect.top, dialog->m_itemRects[i].top);
      pictured.insert(i);
    }
  EXPECT_EQ(pictured.size(), 7u);
}

TEST_F(AddFindTest, AClickEnterOrSearchOpensTheUserSearchAndCloses) {
  for (Input how : {Input::Release, Input::Enter}) {
    BCAddFindDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Give(dialog, {"onto the first", Input::MoveTo, 0, 0, {}});
    if (how == Input::Release) Give(dialog, {"press", Input::Press, 0, 0, {}});
    Give(dialog, {"activate", how, 0, 0, {}});
    m_desktop->Pump();
    EXPECT_EQ(m_owner->m_windows.FindByKind(WK_ADD_FIND_USER), nullptr);
    EXPECT_NE(m_owner->m_windows.FindByKind(WK_SEARCH), nullptr);
    m_owner->m_windows.DestroyAll();
    m_desktop->Pump();
  }
  BCAddFindDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  dialog->SendMessage(WM_COMMAND, IDC_AF_SEARCH, 0);
  m_desktop->Pump();
  EXPECT_EQ(m_owner->m_windows.FindByKind(WK_ADD_FIND_USER), nullptr);
  EXPECT_NE(m_owner->m_windows.FindByKind(WK_SEARCH), nullptr);
}

// The window as a user drives it: the pointer and keys routed by the
// desktop.
TEST_F(AddFindTest, RoutedInputLightsTheItemUnderThePointer) {
  BCAddFindDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  // The first input takes the pointer to where the window put it: outside
  // every item, just right of the first.
  m_desktop->Move(POINT{0, 0});
  EXPECT_EQ(dialog->m_hotItem, -1);
  POINT at = Middle(dialog, 4);
  ::ClientToScreen(dialog->m_hWnd, &at);
  m_desktop->Move(at);
  EXPECT_EQ(dialog->m_hotItem, 4);
  m_desktop->Key(VK_TAB);
  EXPECT_EQ(dialog->m_hotItem, 5);
  m_desktop->Key(VK_TAB, {VK_SHIFT});
  EXPECT_EQ(dialog->m_hotItem, 6);
}

}  // namespace

namespace {

// Pictures for people: the window with an item lit, at 96 dpi and at 192.
using AddFindPicturesTest = accounttest::AtDpi<AddFindTest>;

TEST_P(AddFindPicturesTest, TheWindowWithItsSecondItemLit) {
  BCAddFindDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  dialog->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  Give(dialog, {"onto the second", Input::MoveTo, 1, 1, {}});
  m_desktop->Pump();
  Snapshot(dialog->m_hWnd, "add-find-" + std::to_string(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Dpi, AddFindPicturesTest, ::testing::Values(96, 192));

}  // namespace
