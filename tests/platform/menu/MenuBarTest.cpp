// The menu bar of a top-level window: its row outside the client area, its
// items hit by the mouse, menu mode from the keyboard, and the messages its
// owner hears, through real input in the headless desktop.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/HeadlessDesktop.h"
#include "platform/menu/MenuBar.h"
#include "platform/menu/WinMenus.h"

namespace {

// Turns menu handles into short names so that events compare as plain text. The handles are filled
// in by Build; one it doesn't know becomes "?".
struct BarLog {
  std::vector<std::string> events;
  std::vector<UINT> commands;
  HMENU bar = nullptr, file = nullptr, edit = nullptr, help = nullptr;
  std::string Name(HMENU m) const {
    return m == bar ? "bar" : m == file ? "file" : m == edit ? "edit" : m == help ? "help" : "?";
  }
};
// A window procedure gets no pointer to the test, so it reaches the log through this global. Null
// means that nothing is recorded.
BarLog* g_log = nullptr;

LRESULT CALLBACK BarOwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Menu messages are noted and still passed on to the default procedure, which runs the menu.
  // WM_COMMAND alone ends here.
  if (g_log) switch (message) {
      case WM_ENTERMENULOOP: g_log->events.push_back("enter " + std::to_string(wParam)); break;
      case WM_EXITMENULOOP: g_log->events.push_back("exit " + std::to_string(wParam)); break;
      case WM_INITMENU: g_log->events.push_back("init " + g_log->Name(reinterpret_cast<HMENU>(wParam))); break;
      case WM_INITMENUPOPUP:
        // The low word of lParam is the popup's position in the bar, counted from 0.
        g_log->events.push_back("popup " + g_log->Name(reinterpret_cast<HMENU>(wParam)) + " " +
                                std::to_string(LOWORD(lParam)));
        break;
      case WM_COMMAND: g_log->commands.push_back(LOWORD(wParam)); return 0;
      default: break;
    }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class MenuBars : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    g_log = &log_;
    WNDCLASS wc{};
    wc.lpfnWndProc = &BarOwnerProc;
    wc.lpszClassName = "BarOwner";
    RegisterClass(&wc);
  }
  // The window goes first, while the log it writes to is still set. The global is cleared last,
  // because log_ dies with the fixture.
  void TearDown() override {
    if (IsWindow(owner_)) DestroyWindow(owner_);
    desktop_->Pump();
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
    g_log = nullptr;
  }
  // Ids tell the popups apart by their hundreds: 101 is in File, 202 in Edit, 301 in Help. The
  // letter after "&" is the access key that the keyboard tests press.
  HMENU Build() {
    log_.bar = CreateMenu();
    log_.file = CreatePopupMenu();
    AppendMenu(log_.file, MF_STRING, 101, "&Open");
    AppendMenu(log_.file, MF_STRING, 102, "&Close");
    log_.edit = CreatePopupMenu();
    AppendMenu(log_.edit, MF_STRING, 201, "&Copy");
    AppendMenu(log_.edit, MF_STRING, 202, "&Paste");
    log_.help = CreatePopupMenu();
    AppendMenu(log_.help, MF_STRING, 301, "&About");
    AppendMenu(log_.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(log_.file), "&File");
    AppendMenu(log_.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(log_.edit), "&Edit");
    AppendMenu(log_.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(log_.help), "&Help");
    return log_.bar;
  }
  HWND Make(HMENU menu) {
    owner_ = CreateWindowEx(0, "BarOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 400, 300, nullptr, menu,
                            nullptr, nullptr);
    SetActiveWindow(owner_);
    desktop_->Pump();
    return owner_;
  }
  // A point on the bar's first item: under the frame (4) and the caption (18).
  POINT OnFirstItem() const {
    RECT w;
    GetWindowRect(owner_, &w);
    return POINT{w.left + 4 + 6, w.top + 4 + 18 + GetSystemMetrics(SM_CYMENU) / 2};
  }
  // Queues one step for each entry, to be played once a menu loop is running. Each step keeps its
  // own copy of the keys, since it runs after this loop has ended.
  void Keys(const std::vector<std::vector<UINT>>& keys) {
    for (const auto& k : keys) desktop_->Script([this, k] { Press(k); });
  }
  // Two entries mean a modifier held down and then the key; one entry is a plain key.
  void Press(const std::vector<UINT>& k) {
    if (k.size() == 2) desktop_->Key(k[1], {k[0]});
    else desktop_->Key(k[0]);
  }

  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  BarLog log_;
  HWND owner_ = nullptr;
};

TEST_F(MenuBars, TheBarTakesItsRowOffTheClientArea) {
  Make(nullptr);
  RECT without{}, with{}, again{};
  GetClientRect(owner_, &without);
  HMENU bar = Build();
  ASSERT_TRUE(SetMenu(owner_, bar));
  EXPECT_EQ(GetMenu(owner_), bar);
  GetClientRect(owner_, &with);
  EXPECT_EQ(with.bottom, without.bottom - GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(with.right, without.right);
  POINT origin{0, 0};
  ClientToScreen(owner_, &origin);
  RECT w;
  GetWindowRect(owner_, &w);
  // The client area starts below the frame, the caption and the menu row, so the row has moved its
  // origin down as well as making it shorter.
  EXPECT_EQ(origin.y, w.top + 4 + 18 + GetSystemMetrics(SM_CYMENU));
  EXPECT_EQ(SendMessage(owner_, WM_NCHITTEST, 0, MAKELPARAM(OnFirstItem().x, OnFirstItem().y)), HTMENU);
  EXPECT_TRUE(DrawMenuBar(owner_));
  ASSERT_TRUE(SetMenu(owner_, nullptr));
  EXPECT_EQ(GetMenu(owner_), nullptr);
  GetClientRect(owner_, &again);
  EXPECT_EQ(again.bottom, without.bottom);
  // SetMenu(nullptr) only detaches the bar. No window owns it any more, so the test has to destroy
  // it.
  DestroyMenu(bar);
  // Made with a menu, the window has the smaller client area from the start;
  // AdjustWindowRectEx counts the row when asked to.
  DestroyWindow(owner_);
  Make(Build());
  EXPECT_EQ(GetMenu(owner_), log_.bar);
  RECT made{};
  GetClientRect(owner_, &made);
  EXPECT_EQ(made.bottom, with.bottom);
  // Goes from the client size back to the window size: with the row counted in, the height must
  // come out at the 300 that Make asked for.
  RECT adjusted = made;
  AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, TRUE, 0);
  EXPECT_EQ(adjusted.bottom - adjusted.top, 300);
}

TEST_F(MenuBars, AClickOpensTheItemsPopupAndItsChoiceIsTheCommand) {
  Make(Build());
  // Must be queued before the click on the bar, because that click enters the menu loop and the
  // loop does the rest. Index 1 is the second item, "Close", hence command 102.
  desktop_->Script([this] {
    RECT r;
    ASSERT_TRUE(platform::TrackedItemRect(1, &r));
    desktop_->Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  });
  desktop_->Click(OnFirstItem());
  desktop_->Pump();
  EXPECT_EQ(log_.commands, (std::vector<UINT>{102}));
  // The 0 after "enter" and "exit" says that the loop was started from the bar and not by
  // TrackPopupMenu.
  EXPECT_EQ(log_.events, (std::vector<std::string>{"enter 0", "init bar", "popup file 0", "exit 0"}));
  // The popup opens under its item.
  EXPECT_EQ(desktop_->LastMenu().menu, log_.file);
  RECT w;
  GetWindowRect(owner_, &w);
  EXPECT_EQ(desktop_->LastMenu().at.y, w.top + 4 + 18 + GetSystemMetrics(SM_CYMENU));
  // Escape twice (the popup, then the bar) and a click outside choose nothing.
  log_.commands.clear();
  Keys({{VK_ESCAPE}, {VK_ESCAPE}});
  desktop_->Click(OnFirstItem());
  // The window covers 10 to 410 across and 10 to 310 down, so this point is outside both it and
  // its popup.
  desktop_->Script([this] { desktop_->Click(POINT{900, 700}); });
  desktop_->Click(OnFirstItem());
  desktop_->Pump();
  EXPECT_TRUE(log_.commands.empty());
}

// An expected value of 0 means that the keys must choose nothing.
struct KeyCase {
  const char* name;
  std::vector<std::vector<UINT>> keys;  // the first enters menu mode
  UINT expected;
};

TEST_F(MenuBars, KeysOpenTheBarMoveAlongItAndChoose) {
  // Opening a popup by key also selects its first item. So F10, Right, Down lands on "Copy" (201),
  // and one more Down reaches "Paste" (202). Moving sideways with a popup open opens the neighbour
  // in the same way, and Left from File goes round to Help.
  const std::vector<KeyCase> cases = {
      {"F10, down, enter", {{VK_F10}, {VK_DOWN}, {VK_RETURN}}, 101},
      {"F10, right, down, down, enter", {{VK_F10}, {VK_RIGHT}, {VK_DOWN}, {VK_DOWN}, {VK_RETURN}}, 202},
      {"right moves to the next popup", {{VK_F10}, {VK_RETURN}, {VK_RIGHT}, {VK_RETURN}}, 201},
      {"left wraps to the last", {{VK_F10}, {VK_DOWN}, {VK_LEFT}, {VK_RETURN}}, 301},
      {"alt and a letter", {{VK_MENU, 'E'}, {VK_DOWN}, {VK_RETURN}}, 202},
      {"a letter in the bar", {{VK_F10}, {'H'}, {VK_RETURN}}, 301},
      {"an access key in the popup", {{VK_MENU, 'F'}, {'C'}}, 102},
      {"escape leaves the bar", {{VK_F10}, {VK_ESCAPE}}, 0},
      {"escape closes the popup, then the bar", {{VK_MENU, 'F'}, {VK_ESCAPE}, {VK_ESCAPE}}, 0},
  };
  // One window serves all the cases, so each must leave menu mode fully or the next would start in
  // the wrong state.
  Make(Build());
  for (const KeyCase& c : cases) {
    log_.commands.clear();
    // The later keys are queued first and the opening key is pressed last, since that press stays
    // in the menu loop until the keys have run out the menu.
    for (size_t i = 1; i < c.keys.size(); ++i) {
      std::vector<UINT> k = c.keys[i];
      // A lone letter is typed as a lower-case character, 'H' as "h", because access keys are
      // matched on characters. Arrows, Enter and Escape go in as key presses.
      if (k.size() == 1 && k[0] >= 'A' && k[0] <= 'Z')
        desktop_->Script([this, k] { desktop_->Type(std::string(1, static_cast<char>(k[0] - 'A' + 'a'))); });
      else
        desktop_->Script([this, k] { Press(k); });
    }
    Press(c.keys[0]);
    desktop_->Pump();
    EXPECT_EQ(log_.commands, c.expected ? std::vector<UINT>{c.expected} : std::vector<UINT>{}) << c.name;
    EXPECT_EQ(platform::TrackedMenuWindow(), nullptr) << c.name;
  }
}

TEST_F(MenuBars, InitMenuComesOnceThenEachPopupWithItsPosition) {
  Make(Build());
  // F10 just highlights the bar. Down opens File at 0, the two Rights open Edit at 1 and Help at
  // 2, then one Escape closes the popup and the other leaves the bar.
  Keys({{VK_DOWN}, {VK_RIGHT}, {VK_RIGHT}, {VK_ESCAPE}, {VK_ESCAPE}});
  desktop_->Key(VK_F10);
  desktop_->Pump();
  EXPECT_EQ(log_.events, (std::vector<std::string>{"enter 0", "init bar", "popup file 0", "popup edit 1",
                                                   "popup help 2", "exit 0"}));
  EXPECT_TRUE(log_.commands.empty());
}

TEST_F(MenuBars, WithoutABarTheKeysLeaveTheWindowAlone) {
  // Nothing is queued here: with no bar, F10 and Alt+F must not start a menu loop, so both calls
  // return by themselves and the log stays empty.
  Make(nullptr);
  desktop_->Key(VK_F10);
  desktop_->Key('F', {VK_MENU});
  desktop_->Pump();
  EXPECT_TRUE(log_.events.empty());
  EXPECT_EQ(platform::TrackedMenuWindow(), nullptr);
}

}  // namespace
