// Window texts, extra bytes, class atoms and parents at their edges.
#include "platform/kernel/WinError.h"
#include "platform/kernel/WinMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

HWND Make(const char* className, HWND parent = nullptr) {
  return CreateWindowEx(0, className, "title", 0, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
}

ATOM Register(const char* name, int extra = 0) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.cbWndExtra = extra;
  wc.lpszClassName = name;
  return RegisterClass(&wc);
}

TEST(WindowData, GetTextWithoutABufferAnswersNothing) {
  Register("WindowDataText");
  HWND hwnd = Make("WindowDataText");
  EXPECT_EQ(SendMessage(hwnd, WM_GETTEXT, 16, 0), 0);
  char buffer[16];
  EXPECT_EQ(SendMessage(hwnd, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 5);
  EXPECT_STREQ(buffer, "title");
  DestroyWindow(hwnd);
  UnregisterClass("WindowDataText", nullptr);
}

// A window that keeps its own text and answers for it, writing more than
// it was allowed and claiming more still, as a careless procedure might.
LRESULT CALLBACK OwnTextProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  static const char kText[] = "own text of the window";
  if (message == WM_GETTEXTLENGTH) return sizeof kText - 1;
  if (message == WM_GETTEXT && lParam && wParam > 0) {
    std::memcpy(reinterpret_cast<char*>(lParam), kText, static_cast<size_t>(wParam));  // unterminated
    return 1000;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(WindowData, GetWindowTextAsksTheWindowAndStaysInTheBuffer) {
  WNDCLASS wc{};
  wc.lpfnWndProc = OwnTextProc;
  wc.lpszClassName = "WindowDataOwnText";
  RegisterClass(&wc);
  HWND hwnd = Make("WindowDataOwnText");
  char buffer[9];
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(GetWindowText(hwnd, buffer, 8), 7);
  EXPECT_STREQ(buffer, "own tex");
  EXPECT_EQ(buffer[8], 'x');
  EXPECT_EQ(GetWindowTextLength(hwnd), 22);
  DestroyWindow(hwnd);
  // The title kept by the default handling is cut between characters.
  Register("WindowDataPlain");
  HWND plain = CreateWindowEx(0, "WindowDataPlain", "na\xC3\xAFve", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindowText(plain, buffer, 4), 2);  // not half of the i-diaeresis
  EXPECT_STREQ(buffer, "na");
  DestroyWindow(plain);
  UnregisterClass("WindowDataPlain", nullptr);
  UnregisterClass("WindowDataOwnText", nullptr);
}

TEST(WindowData, WindowLongsOfExtraBytesAreFourBytesEach) {
  Register("WindowDataLongs", 8);
  HWND hwnd = Make("WindowDataLongs");
  EXPECT_EQ(SetWindowLong(hwnd, 0, 0x11111111), 0);
  EXPECT_EQ(SetWindowLong(hwnd, 4, 0x22222222), 0);
  EXPECT_EQ(GetWindowLong(hwnd, 0), 0x11111111);
  EXPECT_EQ(GetWindowLong(hwnd, 4), 0x22222222);
  EXPECT_EQ(SetWindowLong(hwnd, 0, 0x33333333), 0x11111111);
  EXPECT_EQ(GetWindowLong(hwnd, 4), 0x22222222) << "the neighbour is untouched";
  SetLastError(0);
  EXPECT_EQ(GetWindowLong(hwnd, 6), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  DestroyWindow(hwnd);
  UnregisterClass("WindowDataLongs", nullptr);
}

TEST(WindowData, ClassAtomsAreNeverRepeated) {
  std::set<ATOM> atoms;
  for (int round = 0; round < 3; ++round) {
    ATOM a = Register("WindowDataAtomA");
    ATOM b = Register("WindowDataAtomB");
    EXPECT_TRUE(atoms.insert(a).second);
    EXPECT_TRUE(atoms.insert(b).second);
    UnregisterClass("WindowDataAtomA", nullptr);
    UnregisterClass("WindowDataAtomB", nullptr);
  }
}

TEST(WindowData, AParentCycleIsRefused) {
  Register("WindowDataParents");
  HWND top = Make("WindowDataParents");
  HWND child = Make("WindowDataParents", top);
  HWND grandchild = Make("WindowDataParents", child);
  for (HWND below : {top, child, grandchild}) {
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtr(top, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(below)), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(GetParent(top), nullptr);
  RECT r;
  EXPECT_TRUE(GetWindowRect(grandchild, &r));  // the walk up ends
  EXPECT_TRUE(IsWindowVisible(grandchild) == FALSE);
  // Moving a window under another branch is still allowed.
  HWND other = Make("WindowDataParents");
  EXPECT_EQ(SetWindowLongPtr(grandchild, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(other)),
            reinterpret_cast<LONG_PTR>(child));
  DestroyWindow(top);
  DestroyWindow(other);
  UnregisterClass("WindowDataParents", nullptr);
}

// A window's children are kept with each change of its parent: a child
// moved away is listed, found by its id and destroyed with its new parent
// only, and the slots freed and used again list nobody's old children.
TEST(WindowData, AMovedChildIsListedFoundAndDestroyedWithItsNewParent) {
  Register("WindowDataMoves");
  auto child = [](HWND parent, int id) {
    return CreateWindowEx(0, "WindowDataMoves", "", WS_CHILD, 0, 0, 10, 10, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  };
  HWND first = Make("WindowDataMoves"), second = Make("WindowDataMoves");
  HWND a = child(first, 1), b = child(first, 2), c = child(second, 3);
  EXPECT_EQ(platform::ChildrenInZOrder(first), (std::vector<HWND>{b, a}));
  EXPECT_EQ(SetWindowLongPtr(a, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(second)), reinterpret_cast<LONG_PTR>(first));
  EXPECT_EQ(platform::ChildrenInZOrder(first), (std::vector<HWND>{b}));
  EXPECT_EQ(platform::ChildrenInZOrder(second).size(), 2u);
  EXPECT_EQ(platform::ChildWithId(first, 1), nullptr);
  EXPECT_EQ(platform::ChildWithId(second, 1), a);
  EXPECT_EQ(platform::ChildWithId(second, 3), c);
  DestroyWindow(first);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_TRUE(IsWindow(a));
  // New windows in the freed slots.
  HWND third = Make("WindowDataMoves");
  HWND d = child(third, 1);
  EXPECT_EQ(platform::ChildrenInZOrder(third), (std::vector<HWND>{d}));
  DestroyWindow(second);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(IsWindow(c));
  EXPECT_EQ(platform::ChildWithId(third, 1), d);
  DestroyWindow(third);
  EXPECT_FALSE(IsWindow(d));
  UnregisterClass("WindowDataMoves", nullptr);
}

}  // namespace
