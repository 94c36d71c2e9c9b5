// WM_NOTIFY through the class library's maps: the parent's ON_NOTIFY by
// code and id, and the control's own ON_NOTIFY_REFLECT first.
#include <gtest/gtest.h>

#include <vector>

#include "platform/afx/Afx.h"
#include "platform/ctl/WinNotify.h"
#include "platform/display/HeadlessDesktop.h"

namespace {

// Each handler below pushes a number of its own here, so the contents show which ones ran and in
// what order: 5 and -5 for the parent's click and focus entries, 6 for its click entry for control
// 6, and 100 plus the id for a reflected click.
std::vector<int> g_seen;

class Child : public CWnd {
 public:
  BOOL reflectTaken = TRUE;
  void OnReflectedClick(NMHDR* header, LRESULT* result) {
    g_seen.push_back(100 + static_cast<int>(header->idFrom));
    *result = 7;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Child, CWnd)
ON_NOTIFY_REFLECT(NM_CLICK, OnReflectedClick)
END_MESSAGE_MAP()

class Parent : public CWnd {
 public:
  void OnClick5(NMHDR*, LRESULT* result) {
    g_seen.push_back(5);
    *result = 55;
  }
  void OnFocus5(NMHDR*, LRESULT* result) {
    g_seen.push_back(-5);
    *result = 56;
  }
  // The map ties this to id 6, so a 6 in g_seen would mean that the reflected click had gone on to
  // the parent.
  void OnClick6(NMHDR*, LRESULT*) { g_seen.push_back(6); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Parent, CWnd)
ON_NOTIFY(NM_CLICK, 5, OnClick5)
ON_NOTIFY(NM_SETFOCUS, 5, OnFocus5)
ON_NOTIFY(NM_CLICK, 6, OnClick6)
END_MESSAGE_MAP()

TEST(Notify, MapsPickByCodeAndIdAndTheControlHearsItsOwnFirst) {
  platform::HeadlessDesktop desktop;
  Parent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr));
  CWnd fiveWnd, sevenWnd;
  // For a child window the menu argument carries the control id, which ON_NOTIFY compares; 7 has
  // no entry in the parent's map.
  ASSERT_TRUE(fiveWnd.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 10, 10, parent, reinterpret_cast<HMENU>(5)));
  ASSERT_TRUE(sevenWnd.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 10, 10, parent, reinterpret_cast<HMENU>(7)));
  HWND five = fiveWnd, seven = sevenWnd;
  Child six;
  ASSERT_TRUE(six.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 10, 10, parent, reinterpret_cast<HMENU>(6)));
  struct Case {
    HWND from;
    UINT code;
    LRESULT answer;
    std::vector<int> seen;
  } cases[] = {
      {five, NM_CLICK, 55, {5}},
      {five, NM_SETFOCUS, 56, {-5}},
      {five, NM_KILLFOCUS, 0, {}},
      {six, NM_CLICK, 7, {106}},  // reflected to the control, not the parent's entry for 6
      {seven, NM_CLICK, 0, {}},
  };
  for (const Case& c : cases) {
    g_seen.clear();
    // The header starts zeroed: the 106 of the reflected case and the hwndFrom check below depend
    // on SendNotify filling in the sender and its id.
    NMHDR header{};
    EXPECT_EQ(platform::ctl::SendNotify(c.from, c.code, &header), c.answer) << GetDlgCtrlID(c.from);
    EXPECT_EQ(g_seen, c.seen) << GetDlgCtrlID(c.from);
    EXPECT_EQ(header.hwndFrom, c.from);
  }
  parent.DestroyWindow();
}

}  // namespace
