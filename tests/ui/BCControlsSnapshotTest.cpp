// A picture for people of the owner-drawn controls in their states, saved
// beside the test output (owner-drawn-controls.png).
#include <cstdlib>
#include <string>

#include "OwnerDrawnHost.h"
#include "data/BCExternalApp.h"
#include "data/BCListItem.h"
#include "data/BCNumberedRecords.h"
#include "net/BCMailHeader.h"
#include "ui/BCButtons.h"
#include "ui/BCIconButton.h"
#include "ui/BCListBoxes.h"
#include "ui/BCReportListCtrl.h"
#include "ui/BCSharedGdi.h"

namespace {

// The empty click handler is enough here: the test only moves the pointer over such a button and
// never clicks one.
class StatusButton : public BCIconButton {
 public:
  using BCIconButton::BCIconButton;
  void OnClick() override {}
};

using ControlsSnapshot = SharedGdiHost;

}  // namespace

// Each control is created on the host window and put into its state by direct calls; only the
// hovered state needs the pointer. The checks after that cover the hover flag and the picture's
// size, 700 by 500; how the controls look is left to whoever opens the picture.
TEST_F(ControlsSnapshot, EveryControlInItsStates) {
  const DWORD child = WS_CHILD | WS_VISIBLE;
  BCMailHeaderList mail;
  ASSERT_TRUE(mail.Create(child | LVS_REPORT | LVS_OWNERDRAWFIXED, At(10, 160, 400, 90), &host_, 3001));
  mail.SetImageList(GetSharedImageList(), LVSIL_SMALL);
  mail.InsertColumns();
  BCMailHeader first, second, third;
  first.SetFrom("Alice Example <alice@example.org>");
  first.SetSubject("A subject far too long for its column");
  first.SetDate("Sat, 19 Dec 2026");
  // UTF-8 bytes for a capital E with an acute accent and for the euro sign, so that one row shows
  // letters beyond ASCII.
  second.SetFrom("\xC3\x89milie \xE2\x82\xAC");
  second.SetSubject("chosen row");
  third.SetSubject("no sender");
  for (BCMailHeader* h : {&first, &second, &third}) mail.AddMessage(h);
  mail.SetCurrentItem(1);

  BCToggleButton up, down;
  for (BCToggleButton* b : {&up, &down}) {
    ASSERT_TRUE(b->Create("", child | BS_OWNERDRAW, At(b == &up ? 420 : 500, 160, 77, 23), &host_, 3002));
    b->LoadImages(1, IDB_MENU_BUTTON, 74, 0);
  }
  down.SetPressed(1);
  BCColorButton colour;
  ASSERT_TRUE(colour.Create("", child | BS_OWNERDRAW, At(580, 160, 30, 23), &host_, 3003));
  colour.SetColor(RGB(0, 120, 200));

  StatusButton status(GetSharedImageList()), hovered(GetSharedImageList());
  ASSERT_TRUE(status.Create(At(420, 200, 120, 22), &host_, 3004));
  ASSERT_TRUE(hovered.Create(At(550, 200, 120, 22), &host_, 3005));
  status.SetContent(ICON_ONLINE, 61646, 1, 61829);
  hovered.SetContent(ICON_AWAY, 61646, 1, 61829);

  BCPresetListBox presets;
  ASSERT_TRUE(presets.Create(child | WS_BORDER | LBS_HASSTRINGS, At(10, 260, 200, 60), &host_, 3006));
  BCServerEntry a("login.example.org", 4000), b("backup.example.org", 5190);
  presets.AddPreset(&a);
  presets.AddPreset(&b);
  presets.SetCurSel(1);

  BCUserPickListBox users;
  ASSERT_TRUE(users.Create(child | WS_BORDER | LBS_OWNERDRAWFIXED | LBS_MULTIPLESEL | LBS_SORT, At(220, 260, 190, 60),
                           &host_, 3007));
  BCGroupItem bob(1, "bob"), alice(2, "Alice"), carl(3, "carl");
  // Without LBS_HASSTRINGS an owner-drawn list box stores the pointer passed as the string, not
  // its text, so each record must live as long as its row. With LBS_SORT the positions selected
  // below count in sorted order, not in the order of adding.
  for (BCGroupItem* item : {&bob, &alice, &carl}) users.AddString(reinterpret_cast<LPCSTR>(item));
  users.SetSel(0, TRUE);
  users.SetSel(2, TRUE);

  BCIconListBox apps;
  ASSERT_TRUE(apps.Create(child | WS_BORDER | LBS_OWNERDRAWFIXED, At(420, 260, 190, 60), &host_, 3008));
  apps.SetItemHeight(0, 18);
  BCExternalApp board(10, "Board game", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
  BCExternalApp gone(10, "Not installed", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1);
  board.m_icon = GetSharedIcon(4);
  for (BCExternalApp* app : {&board, &gone}) apps.AddString(reinterpret_cast<LPCSTR>(app));
  apps.SetCurSel(0);

  // The dialog was told to repaint under its new children, over those that
  // painted at once: everything again, the children after the dialog.
  RedrawWindow(host_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  desktop_->Pump();
  // A point halfway across the 120-pixel button; the pump after it lets the pointer message arrive
  // before the hover flag is read.
  desktop_->Move(Screen(hovered.m_hWnd, 60, 10));
  desktop_->Pump();
  ASSERT_TRUE(hovered.IsDrawnHovered());
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  // A std::string may not be built from a null pointer, so an unset variable falls back to the
  // current directory.
  const std::string path = std::string(dir ? dir : ".") + "/owner-drawn-controls.png";
  ASSERT_TRUE(desktop_->Snapshot(host_.m_hWnd, path));
  platform::DibImage image;
  ASSERT_TRUE(platform::ReadPng(path.c_str(), &image));
  EXPECT_EQ(image.width, 700);
  EXPECT_EQ(image.height, 500);
  board.m_icon = nullptr;  // the shared list's
  // Locals are destructed in reverse order, so records declared after their list box would go
  // before it. Destroying the windows here means that none is left holding pointers to dead
  // records.
  for (CWnd* w : std::initializer_list<CWnd*>{&mail, &up, &down, &colour, &status, &hovered, &presets, &users, &apps}) {
    w->DestroyWindow();
  }
}
