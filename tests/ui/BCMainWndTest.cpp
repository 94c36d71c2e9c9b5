// The main window on the headless desktop with a client core: its layout,
// the status button's table, the lists following the contacts' kinds, the
// add/find strip, the timer's work with and without an owner, the menu
// button's pictures over many runs, the main menu's place, the window's
// state across a restart, its relay window and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/CoreFixture.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/display/AppBar.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/kernel/WinMessages.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/menu/WinMenus.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "support/ScopedOps.h"
#include "ui/BCContactListBox.h"
#include "ui/BCMainWnd.h"
#include "ui/BCMenuButton.h"
#include "ui/BCMenuItems.h"
#include "ui/BCPopupMenus.h"
#include "ui/BCSharedGdi.h"

namespace {

// The number LogIn gives to the owner it makes. The contacts the tests add use numbers from 5001
// upwards, so they never coincide with it.
constexpr DWORD kOwner = 4100;
constexpr int kMenuFrameWidth = 47;  // the width of one frame of the menu button's pictures

// Codes passed to NotifyOnlineListChange, in call order. Adding contacts may report too, so a test
// clears this vector after its setup and just before the step it measures.
std::vector<int> g_onlineCodes;
// The list handles told to the DDE (first) and message-interface clients.
std::vector<std::pair<char, HWND>> g_listHandles;

// GetWindowRect answers in screen coordinates, so both corners are mapped into the parent's client
// area. The result can be compared directly with layout sums that start at the client's top left
// corner, wherever the window stands on the desktop.
RECT ClientRectOf(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
  for (POINT& p : corners) ScreenToClient(parent, &p);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

RECT WindowRectOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

// RECT has no equality operator, so rectangles are compared as text such as "{1,1,51,23}". A
// failed expectation then also prints all four edges of both sides.
std::string Show(const RECT& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

// The point is in screen coordinates, which is what the desktop's Click and Move are given in
// these tests.
POINT Centre(HWND hwnd) {
  RECT r = WindowRectOf(hwnd);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class MainWndTest : public coretest::CoreFixture {
 protected:
  // Fonts, menu items and the recording services are all in place before the window is made, so
  // whatever it uses or reports during creation finds them ready.
  void SetUp() override {
    CoreFixture::SetUp();
    ASSERT_TRUE(CreateSharedGdi());
    InitMenuItems();
    g_onlineCodes.clear();
    g_listHandles.clear();
    // The current table is copied and only three entries are replaced, so the other services keep
    // working as the core fixture left them. The lambdas capture nothing and therefore record into
    // the namespace's vectors, which were emptied just above.
    BCIntegrationSeamOps services = IntegrationSeamOps();
    services.NotifyOnlineListChange = [](int code) { g_onlineCodes.push_back(code); };
    services.ZELDDENotify_OnlineListHandle_Change = [](HWND list) { g_listHandles.push_back({'D', list}); };
    services.MsgAPINotify_OnlineListHandle_Change = [](HWND list) { g_listHandles.push_back({'M', list}); };
    m_services = std::make_unique<ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps>>(services);
    MakeWindow();
  }
  // This undoes SetUp in reverse. The window goes first, while the recording services, menu items
  // and shared GDI objects it may still use exist; the core fixture goes last.
  void TearDown() override {
    DestroyMain();
    m_services.reset();
    FreeMenuItems();
    DeleteSharedGdi();
    CoreFixture::TearDown();
  }
  // Also called in the middle of tests to imitate a restart. A failing ASSERT here returns from
  // this helper only, not from the test that called it, and g_MainWnd is then left as it was.
  void MakeWindow() {
    m_wnd = std::make_unique<BCMainWnd>();
    ASSERT_TRUE(m_wnd->CreateMain());
    g_MainWnd = m_wnd.get();
  }
  // Works whether or not the window still exists: tests that close it leave m_hWnd null, and
  // DestroyWindow is then skipped. g_MainWnd is cleared together with the object, so it never
  // points at a deleted window.
  void DestroyMain() {
    if (m_wnd && m_wnd->m_hWnd) m_wnd->DestroyWindow();
    m_wnd.reset();
    g_MainWnd = nullptr;
    m_desktop.Pump();
    MSG msg;
    // Whatever is still queued is thrown away, including a WM_QUIT posted by the old window's end.
    // Otherwise the next window in the same test would meet its predecessor's messages.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  // The window shown at a place and size of its own.
  void ShowAt(int x, int y, int width, int height) {
    // The pump at the end lets the messages caused by showing and moving be handled, so a caller
    // can measure the controls as soon as this returns.
    m_wnd->ShowWindow(SW_SHOW);
    m_wnd->MoveWindow(x, y, width, height, TRUE);
    m_desktop.Pump();
  }
  BCOwner* LogIn() {
    BCOwner* owner = MakeOwner(kOwner);
    // Zero means advanced mode; tests that need simple mode set the field to 1 afterwards and then
    // call UpdateModeItems or open a menu.
    owner->m_novice = 0;
    m_desktop.Pump();
    return owner;
  }
  // Collects the names in row order, so front() is the top contact. Rows that are not users, such
  // as buttons, are skipped, a null name becomes an empty string and a null list gives an empty
  // result.
  static std::vector<std::string> Names(const BCUserListBox* list) {
    std::vector<std::string> names;
    for (int i = 0; list && i < list->GetCount(); ++i) {
      BCListItem* item = list->ItemAt(i);
      if (item->m_tag == TAG_USER) names.emplace_back(item->GetName() ? item->GetName() : "");
    }
    return names;
  }

  // Declared first and so destroyed last: the window and the services declared below it never
  // outlive the desktop they run on.
  platform::HeadlessDesktop m_desktop;
  std::unique_ptr<BCMainWnd> m_wnd;
  std::unique_ptr<ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps>> m_services;
};

}  // namespace

TEST_F(MainWndTest, TheControlsFollowTheWindowAtTwoSizes) {
  // The distance from the client's bottom edge up to the bottom of the tab container. A stored
  // band height raises it, which shortens the lists and leaves the button row where it is.
  const int B = kBottomReserve + m_wnd->GetAdsHeight();
  for (SIZE size : {SIZE{180, 420}, SIZE{260, 600}}) {
    SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
    ShowAt(100, 50, size.cx, size.cy);
    RECT client{};
    GetClientRect(m_wnd->m_hWnd, &client);
    const int w = client.right, h = client.bottom;
    // Positions on the right and bottom are written relative to w and h, so one table serves both
    // sizes. The menu button is fixed at 50 by 22 (1 to 51, h-25 to h-3), the status button starts
    // 3 pixels after it and takes the remaining width, and the add/find strip ends one pixel above
    // both.
    struct Row {
      HWND control;
      RECT expected;
    } rows[] = {
        {m_wnd->GetTabs().m_hWnd, RECT{1, 1, w - 1, h - B}},
        {m_wnd->GetOwnerList()->m_hWnd, RECT{2, h - B + 1 + m_wnd->GetAdsHeight(), w - 2, h - B + 24}},
        {m_wnd->GetMenuButton().m_hWnd, RECT{1, h - 25, 51, h - 3}},
        {m_wnd->GetStatusButton()->m_hWnd, RECT{54, h - 25, w - 2, h - 3}},
        {m_wnd->GetAddFindButton().m_hWnd, RECT{1, h - 46, w - 1, h - 26}},
    };
    for (const Row& row : rows) {
      ASSERT_NE(row.control, nullptr);
      EXPECT_EQ(Show(ClientRectOf(m_wnd->m_hWnd, row.control)), Show(row.expected));
    }
    // The "All" and "Online" lists fill the container below the tab header.
    RECT tabs{};
    GetClientRect(m_wnd->GetTabs().m_hWnd, &tabs);
    EXPECT_EQ(Show(ClientRectOf(m_wnd->GetTabs().m_hWnd, m_wnd->GetAllList()->m_hWnd)),
              Show(RECT{1, kTabHeaderHeight, tabs.right - 1, tabs.bottom - 1}));
  }
}

// A damaged or hand-edited "Ads Contact Height" is bounded before the
// layout sums with it: the band never leaves the lists a negative height,
// and one that fits is kept as stored.
TEST_F(MainWndTest, AStoredAdsHeightIsBoundedToWhatTheWindowAllows) {
  // The first value is the largest positive int; the next two turn negative when read as int, the
  // last of them as -1. For rows that are not kept only the bounds are checked, not a particular
  // replacement value, while 40 must come back exactly.
  struct Row {
    DWORD stored;
    bool kept;
  } rows[] = {{0x7FFFFFFF, false}, {0x80000000, false}, {0xFFFFFFFF, false}, {5000, false}, {40, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    // The value is written while no window exists, so the new window starts with it, as it would
    // after a restart of the program.
    DestroyMain();
    ASSERT_TRUE(RegWriteDwordAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Ads Contact Height", row.stored));
    MakeWindow();
    const int ads = m_wnd->GetAdsHeight();
    if (row.kept) {
      EXPECT_EQ(ads, static_cast<int>(row.stored));
    }
    // The second size is the hard one: with only 120 pixels of height the bottom controls take
    // most of the window, and an unbounded band would push the tabs' bottom edge above their top.
    // The owner's row must keep its full height in both.
    for (SIZE size : {SIZE{180, 420}, SIZE{180, 120}}) {
      ShowAt(100, 50, size.cx, size.cy);
      RECT client{};
      GetClientRect(m_wnd->m_hWnd, &client);
      EXPECT_GE(ads, 0);
      EXPECT_LE(ads, GetSystemMetrics(SM_CYSCREEN));
      RECT tabs = ClientRectOf(m_wnd->m_hWnd, m_wnd->GetTabs().m_hWnd);
      EXPECT_GE(tabs.bottom - tabs.top, 0);
      RECT owner = ClientRectOf(m_wnd->m_hWnd, m_wnd->GetOwnerList()->m_hWnd);
      EXPECT_EQ(owner.bottom - owner.top, kOwnerListHeight);
    }
  }
  // The last row left 40 in the preferences. It is set back to zero and the window is rebuilt, so
  // the fixture ends with a window of the usual layout.
  DestroyMain();
  RegWriteDwordAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Ads Contact Height", 0);
  MakeWindow();
}

namespace {

// The same window on a display of twice the resolution.
class MainWndAt192Test : public MainWndTest {
 protected:
  // The resolution has to change before the base SetUp, because that is where the shared fonts and
  // the window are created and take their sizes.
  void SetUp() override {
    platform::SetDisplayDpi(192);
    MainWndTest::SetUp();
  }
  // The resolution goes back to 96 only after the window and shared objects are gone, so nothing
  // made at 192 is used at another scale and the next test starts at the normal one.
  void TearDown() override {
    MainWndTest::TearDown();
    platform::SetDisplayDpi(96);
  }
  static int TextHeight(CFont* font) {
    TEXTMETRIC tm{};
    HDC dc = GetDC(nullptr);
    // The font is selected into a borrowed screen DC only for measuring. The old object is put
    // back before the release, since a DC must not be returned with a foreign font still selected.
    HGDIOBJ old = SelectObject(dc, font->GetSafeHandle());
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm.tmHeight;
  }
};

}  // namespace

// At 192 dpi rows, buttons and text are twice their size at 96, and the
// minimise box stands beside the close box, not over it.
TEST_F(MainWndAt192Test, EverythingScalesWithTheResolution) {
  // Exactly twice the 180 by 420 used in the layout test at 96 dpi.
  ShowAt(100, 50, 360, 840);
  EXPECT_EQ(GetRowHeight(nullptr), 40);
  BCSeparatorItem separator(0);
  EXPECT_EQ(GetRowHeight(&separator), 34);
  // Text is held to bounds rather than exact heights: at least 26 pixels for the header font, and
  // the normal font within 3 pixels of it.
  EXPECT_GE(TextHeight(GetHeaderFont()), 26);
  EXPECT_NEAR(TextHeight(GetNormalFont()), TextHeight(GetHeaderFont()), 3);
  RECT client{};
  GetClientRect(m_wnd->m_hWnd, &client);
  const RECT menu = ClientRectOf(m_wnd->m_hWnd, m_wnd->GetMenuButton().m_hWnd);
  // The 96 dpi button is 22 high and 50 wide, which doubles to 44 and 100.
  EXPECT_EQ(menu.bottom - menu.top, 44);
  EXPECT_EQ(menu.right - menu.left, 100);
  const RECT status = ClientRectOf(m_wnd->m_hWnd, m_wnd->GetStatusButton()->m_hWnd);
  EXPECT_EQ(status.bottom - status.top, 44);
  EXPECT_GT(status.left, menu.right);
  EXPECT_EQ(ClientRectOf(m_wnd->GetTabs().m_hWnd, m_wnd->GetAllList()->m_hWnd).top, 2 * kTabHeaderHeight)
      << "the tab header as tall as its captions";

  RECT window{};
  GetWindowRect(m_wnd->m_hWnd, &window);
  // A horizontal line through the caption's boxes, 10 pixels below the window's upper frame.
  const int y = window.top + GetSystemMetrics(SM_CYFRAME) + 2 + 8;
  // The starting values are the opposite extremes, so the first hit of each kind replaces them. If
  // a box is never hit, its count stays 0 and the minimum width check below fails.
  int closeLeft = window.right, closeCount = 0, minRight = window.left, minCount = 0;
  // The window itself is asked about each pixel of the line in screen coordinates, so this
  // measures the boxes as the mouse would find them and not as they are painted.
  for (int x = window.left; x < window.right; ++x) {
    LRESULT hit = SendMessage(m_wnd->m_hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y));
    if (hit == HTCLOSE) {
      closeLeft = std::min(closeLeft, x);
      ++closeCount;
    }
    if (hit == HTMINBUTTON) {
      minRight = std::max(minRight, x);
      ++minCount;
    }
  }
  EXPECT_GE(minCount, 24) << "the minimise box";
  EXPECT_GE(closeCount, 22) << "the whole close box";
  // The rightmost pixel of the minimise box lies left of the first pixel of the close box, so no
  // point belongs to both and neither is hidden behind the other.
  EXPECT_LT(minRight, closeLeft);
}

// The rectangles of one kind of drawing in a window's last paint.
std::vector<RECT> Drawn(const std::vector<platform::gdi::PaintEntry>& paint, const char* primitive) {
  std::vector<RECT> out;
  for (const auto& e : paint)
    if (e.primitive == primitive) out.push_back(e.rect);
  return out;
}

// At 192 dpi the pictures are twice their size too: the menu button's frame
// fills its doubled face, the status button's picture is 32 pixels with its
// caption after it, and the add/find strip's picture is doubled within it.
TEST_F(MainWndAt192Test, PicturesScaleWithTheResolution) {
  LogIn();
  // Chooses the menu button's pictures for the owner's mode, so it must come after LogIn and
  // before the frames are measured.
  mainwnd::UpdateModeItems();
  ShowAt(100, 50, 360, 840);
  // The argument means "remove": 0 shows the add/find strip, 1 takes it away.
  mainwnd::ShowAddFriendItems(0);
  mainwnd::ShowStatus(1);
  m_desktop.Pump();

  BCAnimatedButton& menu = m_wnd->GetMenuButton();
  CBitmap strip;
  // Looping pictures come from one bitmap and the ones played once from the other, so the unscaled
  // size to compare with depends on which was chosen. LoadBitmap gives the bitmap at its original
  // size.
  ASSERT_TRUE(strip.LoadBitmap(menu.Loops() ? IDB_CONNECTING : IDB_SEARCHING));
  BITMAP shape{};
  strip.GetBitmap(&shape);
  EXPECT_EQ(menu.GetFrameWidth(), 2 * kMenuFrameWidth);
  EXPECT_EQ(menu.GetFrameHeight(), 2 * shape.bmHeight);
  RECT face{};
  menu.GetClientRect(&face);
  // A pressed button draws its picture shifted, hence the 2 extra pixels: 94 + 2 fits into the 100
  // pixel wide face.
  EXPECT_LE(menu.GetFrameWidth() + 2, face.right) << "a frame and its press offset fit the face";
  EXPECT_LE(menu.GetFrameHeight() + 2, face.bottom);
  ::InvalidateRect(menu.m_hWnd, nullptr, FALSE);
  m_desktop.Pump();
  // LastPaint is read only after an invalidate and a pump, so it describes a fresh paint of the
  // button in its present state. The ASSERT on the count guards the [0] that follows.
  std::vector<RECT> frames = Drawn(m_desktop.LastPaint(menu.m_hWnd), "ImageList_Draw");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].right - frames[0].left, 2 * kMenuFrameWidth);
  EXPECT_EQ(frames[0].bottom - frames[0].top, 2 * shape.bmHeight);

  BCMenuButton* status = m_wnd->GetStatusButton();
  ASSERT_NE(status, nullptr);
  ::InvalidateRect(status->m_hWnd, nullptr, FALSE);
  m_desktop.Pump();
  const auto paint = m_desktop.LastPaint(status->m_hWnd);
  std::vector<RECT> pictures = Drawn(paint, "ImageList_Draw");
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(pictures[0].right - pictures[0].left, 32);
  EXPECT_EQ(pictures[0].bottom - pictures[0].top, 32);
  RECT button{};
  status->GetClientRect(&button);
  EXPECT_LE(pictures[0].bottom, button.bottom) << "the picture is not cut";
  // Exactly one text output is expected, the caption. GetTextX gives its start, which must not lie
  // inside the 32 pixel picture.
  ASSERT_EQ(Drawn(paint, "ExtTextOut").size(), 1u);
  EXPECT_GE(status->GetTextX(), pictures[0].right) << "the caption follows the picture";

  BCToggleButton& addFind = m_wnd->GetAddFindButton();
  ASSERT_TRUE(addFind.IsWindowVisible());
  ::InvalidateRect(addFind.m_hWnd, nullptr, FALSE);
  m_desktop.Pump();
  CBitmap art;
  ASSERT_TRUE(art.LoadBitmap(IDB_MENU_BUTTON));
  BITMAP artShape{};
  art.GetBitmap(&artShape);
  std::vector<RECT> strips = Drawn(m_desktop.LastPaint(addFind.m_hWnd), "ImageList_Draw");
  ASSERT_EQ(strips.size(), 1u);
  RECT stripFace{};
  addFind.GetClientRect(&stripFace);
  EXPECT_EQ(strips[0].bottom - strips[0].top, 2 * artShape.bmHeight);
  constexpr int kAddFindPictureWidth = 74;
  // Doubled this makes 148 pixels. The picture is narrower than the strip, so its width is checked
  // on its own and not against the strip's face.
  EXPECT_EQ(strips[0].right - strips[0].left, 2 * kAddFindPictureWidth);
  EXPECT_EQ(stripFace.bottom, 2 * kAddFriendStrip) << "the doubled picture as tall as the doubled strip";
  const RECT stripAt = ClientRectOf(m_wnd->m_hWnd, addFind.m_hWnd);
  const RECT ownerAt = ClientRectOf(m_wnd->m_hWnd, m_wnd->GetOwnerList()->m_hWnd);
  // With the strip shown, the owner's row has to end at or above the strip's top edge. Both
  // rectangles are in the main window's client coordinates, so they can be compared directly.
  EXPECT_LE(ownerAt.bottom, stripAt.top) << "the owner's row leaves the strip whole";
  EXPECT_EQ(m_wnd->GetAddFriendHeight(), 2 * kAddFriendStrip);
}

TEST_F(MainWndTest, TheStatusButtonShowsEachStatusOfItsTable) {
  ShowAt(100, 50, 300, 400);
  // Code 4 is absent because it is not a display status. Code 10 stands last on purpose for the
  // loop after this one, which expects its icon 91 and its code to remain.
  struct Row {
    int code;
    int icon;
    const char* caption;
  } rows[] = {
      {0, 25, "Offline"},   {1, 23, "Online"},    {2, 35, "Connecting..."},  {3, 38, "Registering"},
      {5, 24, "Away"},      {6, 61, "Invisible"}, {7, 59, "Occupied"},       {8, 87, "Do Not Disturb"},
      {9, 81, "Free For Chat"}, {10, 91, "N/A"},
  };
  BCMenuButton* button = m_wnd->GetStatusButton();
  ASSERT_NE(button, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code);
    mainwnd::ShowStatus(row.code);
    m_desktop.Pump();
    EXPECT_EQ(button->GetCurrentIcon(), row.icon);
    EXPECT_EQ(std::string(button->GetShownText()), row.caption);
    EXPECT_EQ(m_wnd->GetStatusCode(), row.code);
  }
  // The gap in the table, the first code past its end and a negative one. Each must leave icon and
  // code as the last valid call set them.
  for (int unknown : {4, 11, -1}) {
    mainwnd::ShowStatus(unknown);
    EXPECT_EQ(button->GetCurrentIcon(), 91) << unknown << " changes nothing";
    EXPECT_EQ(m_wnd->GetStatusCode(), 10);
  }
  // The tip gives the caption only when the button is too narrow for it.
  mainwnd::ShowStatus(8);
  for (int width : {300, 100}) {
    ShowAt(100, 50, width, 400);
    // The structure is zeroed, so an empty szText afterwards means that no tip was given. The
    // button is identified by its window handle in idFrom, not by a control number.
    NMTTDISPINFO info{};
    info.hdr = NMHDR{m_wnd->m_hWnd, reinterpret_cast<UINT_PTR>(button->m_hWnd), TTN_NEEDTEXT};
    m_wnd->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(info.szText, width == 300 ? "" : "Do Not Disturb") << width;
  }
}

TEST_F(MainWndTest, TheListsFollowTheKindsAndTheClientsHearOfTheOnlineGroup) {
  LogIn();
  // Told lists the codes the clients must receive. Only moves between listed off-line and listed
  // on-line are reported; a contact that becomes KIND_NOT_IN_LIST does appear in the on-line list,
  // yet the clients hear nothing of it.
  struct Row {
    int from;
    int to;
    bool onlineAfter;
    std::vector<int> told;
  } rows[] = {
      {KIND_LISTED_OFFLINE, KIND_LISTED_ONLINE, true, {1}},
      {KIND_LISTED_ONLINE, KIND_LISTED_OFFLINE, false, {1}},
      {KIND_LISTED_OFFLINE, KIND_AWAITING_AUTH, false, {}},
      {KIND_AWAITING_AUTH, KIND_NOT_IN_LIST, true, {}},
      {KIND_NOT_IN_LIST, KIND_LISTED_OFFLINE, false, {}},
      {KIND_LISTED_OFFLINE, KIND_WEB_MESSAGE, false, {}},
      {KIND_LISTED_OFFLINE, KIND_LISTED_OFFLINE, false, {}},
  };
  // The records keep their names' texts, not copies.
  static const char* const kNicks[] = {"Ann", "Bob", "Cid", "Dee", "Eve", "Fay", "Gus"};
  DWORD uin = 5001;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.from) + "->" + std::to_string(row.to));
    // Numbers run from 5001, so 5001 picks "Ann" and 5007 picks "Gus". There is one name for each
    // row of the table; a further row needs a further name.
    const char* nick = kNicks[uin - 5001];
    BCContact* contact = AddListed(uin, row.from, nick);
    ++uin;
    // Cleared after AddListed, so that only the change of kind is counted.
    g_onlineCodes.clear();
    mainwnd::ChangeContactKind(contact, row.to);
    EXPECT_EQ(contact->GetListKind(), row.to);
    const auto online = Names(m_wnd->GetOnlineList());
    // Counting instead of searching also catches a contact that was put into the new group without
    // leaving the old one.
    EXPECT_EQ(std::count(online.begin(), online.end(), nick), row.onlineAfter ? 1 : 0);
    const auto all = Names(m_wnd->GetAllList());
    // The "All" list holds the contact exactly once whatever its kind, even where it is missing
    // from the on-line list.
    EXPECT_EQ(std::count(all.begin(), all.end(), nick), 1);
    EXPECT_EQ(g_onlineCodes, row.told);
  }
  // The owner has his own list; a removed contact leaves both lists.
  EXPECT_EQ(Names(m_wnd->GetOwnerList()).size(), 1u);
  BCContact* going = AddListed(uin, KIND_LISTED_ONLINE, "Going");
  mainwnd::RemoveContact(going);
  EXPECT_EQ(m_wnd->GetAllList()->FindRow(going), -1);
  EXPECT_EQ(m_wnd->GetOnlineList()->FindRow(going), -1);
}

// The contact added last is the one moved, and it must be first in both lists afterwards. The
// clients are told once, with code 3, unlike the code 1 of a change of kind.
TEST_F(MainWndTest, ANewEventMovesItsContactToTheTopOfItsGroup) {
  LogIn();
  AddListed(5101, KIND_LISTED_ONLINE, "N5101");
  AddListed(5102, KIND_LISTED_ONLINE, "N5102");
  BCContact* last = AddListed(5103, KIND_LISTED_ONLINE, "N5103");
  g_onlineCodes.clear();
  mainwnd::MoveContactToTop(last);
  EXPECT_EQ(Names(m_wnd->GetOnlineList()).front(), "N5103");
  EXPECT_EQ(Names(m_wnd->GetAllList()).front(), "N5103");
  EXPECT_EQ(g_onlineCodes, std::vector<int>{3});
  // An off-line contact's event makes the "All" tab current.
  BCContact* away = AddListed(5104, KIND_LISTED_OFFLINE, "Off");
  // The on-line tab is made current first, since otherwise the switch to "All" could not be seen.
  // The contact is off-line and has no row in the on-line list.
  m_wnd->GetTabs().SelectTab(1);
  mainwnd::MoveContactToTop(away);
  EXPECT_EQ(m_wnd->GetCurrentList(), m_wnd->GetAllList());
}

TEST_F(MainWndTest, TheAddFindStripChangesTheReserveOnceEachWay) {
  ShowAt(100, 50, 200, 450);
  const RECT before = WindowRectOf(m_wnd->m_hWnd);
  const int reserve = m_wnd->GetBottomReserve();
  // The calls repeat on purpose. Showing twice adds 20 once, hiding twice takes it off once, and
  // the last call leaves the strip shown for the check after the loop.
  struct Row {
    int remove;
    int reserve;
    bool shown;
  } rows[] = {
      {0, reserve + 20, true}, {0, reserve + 20, true}, {1, reserve, false}, {1, reserve, false}, {0, reserve + 20, true},
  };
  for (const Row& row : rows) {
    mainwnd::ShowAddFriendItems(row.remove);
    EXPECT_EQ(m_wnd->GetBottomReserve(), row.reserve);
    EXPECT_EQ(m_wnd->GetAddFriendHeight(), row.shown ? 20 : 0);
    EXPECT_EQ(m_wnd->GetAddFindButton().IsWindowVisible() != FALSE, row.shown);
    // The 20 pixels come out of the tab container and not from a taller window, which the check
    // after the loop confirms on the container's bottom edge.
    EXPECT_EQ(Show(WindowRectOf(m_wnd->m_hWnd)), Show(before)) << "the window keeps its size";
  }
  RECT client{};
  GetClientRect(m_wnd->m_hWnd, &client);
  EXPECT_EQ(ClientRectOf(m_wnd->m_hWnd, m_wnd->GetTabs().m_hWnd).bottom, client.bottom - reserve - 20);
}

TEST_F(MainWndTest, TimerWorkRunsOnlyWhileAnOwnerIsCurrent) {
  // No owner is current yet, so the first timer message must leave the phase alone. With an owner
  // it flips between 0 and 1, hence the expected 1 - phase.
  int phase = g_BlinkPhase;
  m_wnd->SendMessage(WM_TIMER, kMainTimerId, 0);
  EXPECT_EQ(g_BlinkPhase, phase);
  BCOwner owner(1001);
  g_CurrentOwner = &owner;
  m_wnd->SendMessage(WM_TIMER, kMainTimerId, 0);
  EXPECT_EQ(g_BlinkPhase, 1 - phase);
  m_wnd->SendMessage(WM_TIMER, kMainTimerId + 1, 0);
  EXPECT_EQ(g_BlinkPhase, 1 - phase) << "another timer id runs none of the steps";
  EXPECT_EQ(m_wnd->m_ticks, 1);
  // The owner lives on this test's stack, so the global pointer is cleared before he goes out of
  // scope.
  g_CurrentOwner = nullptr;
}

TEST_F(MainWndTest, WithoutAnOwnerTheAppBarStillHidesAndReturns) {
  // Docked on the left with auto-hide, then hidden: the pointer at the
  // screen's left edge brings it back on the timer, owner or not.
  ShowAt(100, 50, 200, 450);
  BCAppBarState state = m_wnd->GetState();
  state.edge = ABE_LEFT;
  state.autoHide = 1;
  state.dockSize[ABE_LEFT] = 200;
  m_wnd->SetAllowedOptions(0x35);
  m_wnd->SetState(state);
  // The slide to the docked place takes kSlideMs; the extra 50 ms make sure it has ended before
  // the bar is hidden.
  m_desktop.Advance(kSlideMs + 50);
  m_wnd->ShowWindow(SW_HIDE);
  ASSERT_EQ(m_wnd->GetHiddenEdge(), ABE_LEFT);
  m_wnd->StartTimer();
  // The x coordinate 0 is the screen's leftmost column, on the edge where the bar is docked and
  // hidden.
  m_desktop.Move(POINT{0, 300});
  m_desktop.Advance(600);
  EXPECT_TRUE(m_wnd->IsWindowVisible());
  // Nobody is logged in, so the window came back through the app bar's own part of the timer work
  // while the tick counter stayed at 0.
  EXPECT_EQ(m_wnd->m_ticks, 0) << "no periodic step ran";
}

TEST_F(MainWndTest, AVisibleWindowPostsTheTicksToTheStatusButtonAndTheLists) {
  LogIn();
  ShowAt(100, 50, 200, 450);
  m_wnd->StartTimer();
  m_desktop.Advance(510);
  // Used as a base instead of a fixed number, so the first interval need not contain exactly one
  // post. The next 500 ms must then add exactly one.
  const int posts = m_wnd->m_listTimerPosts;
  EXPECT_GE(posts, 1);
  // The status button hears whether the tray's picture changed in the tick.
  const int changes = m_wnd->m_trayChanges;
  m_desktop.Advance(500);
  // The change counter is compared across the same tick: if the tray's picture changed, the button
  // was sent the main timer's id, otherwise the plain tick value.
  EXPECT_EQ(m_wnd->m_statusButtonTimer, m_wnd->m_trayChanges != changes ? kMainTimerId : kPlainTimerTick);
  EXPECT_EQ(m_wnd->m_listTimerPosts, posts + 1);
  m_wnd->ShowWindow(SW_HIDE);
  m_desktop.Advance(500);
  EXPECT_EQ(m_wnd->m_listTimerPosts, posts + 1) << "hidden, nothing is posted";
}

TEST_F(MainWndTest, TheMenuButtonCountsNineteenRunsInAdvancedMode) {
  BCOwner* owner = LogIn();
  owner->m_menuCounter = 0;
  // The counter is put into the registry because each run below reads it from there, as a newly
  // started program would.
  owner->SaveMenuCounter();
  // A run in simple mode neither counts nor loops.
  struct Run {
    int novice;
    int loops;
    int counterAfter;
  };
  // The expected story: one simple-mode run that leaves the counter at 0, then nineteen advanced
  // runs that raise it from 1 to 19 without looping, and finally two runs that find 19 stored,
  // loop and leave it at 19.
  std::vector<Run> runs{{1, 0, 0}};
  for (int i = 1; i <= 19; ++i) runs.push_back({0, 0, i});
  runs.push_back({0, 1, 19});
  runs.push_back({0, 1, 19});
  int number = 0;
  for (const Run& run : runs) {
    SCOPED_TRACE(++number);
    DestroyMain();
    MakeWindow();
    DWORD stored = 0;
    ASSERT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Menu Counter", &stored));
    // The owner object survives the restarts of the window, so its counter is refreshed from the
    // registry by hand.
    owner->m_menuCounter = static_cast<int>(stored);
    owner->m_novice = run.novice;
    mainwnd::UpdateModeItems();
    mainwnd::UpdateModeItems();  // only the first call chooses
    EXPECT_EQ(m_wnd->GetMenuButton().Loops(), run.loops);
    ASSERT_TRUE(RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "Menu Counter", &stored));
    EXPECT_EQ(static_cast<int>(stored), run.counterAfter);
    // The row of group 110 is the button that switches modes. Its text names the mode it leads to,
    // so in simple mode it offers the advanced one.
    auto* button = static_cast<BCButtonItem*>(m_wnd->GetAllList()->FindItemByGroup(110));
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->m_longText, run.novice ? "To Advanced Mode" : "To Simple Mode");
  }
}

// Whichever pictures the mode chooses, the button shows one whole frame of
// them at a time, and the frame fits inside the button's face.
TEST_F(MainWndTest, TheMenuButtonsPicturesAreWholeFramesThatFitTheButton) {
  BCOwner* owner = LogIn();
  // Simple mode, advanced mode before the counter is full, and advanced mode with the counter at
  // 19, where the looping pictures are chosen.
  struct Row {
    int novice;
    int counter;
  } rows[] = {{1, 0}, {0, 0}, {0, 19}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.novice) + " " + std::to_string(row.counter));
    DestroyMain();
    // Counter and mode are both set before UpdateModeItems, because the first call after the
    // window is made decides which pictures it gets.
    owner->m_menuCounter = row.counter;
    owner->SaveMenuCounter();
    MakeWindow();
    owner->m_novice = row.novice;
    mainwnd::UpdateModeItems();
    BCAnimatedButton& button = m_wnd->GetMenuButton();
    ASSERT_EQ(button.GetFrameWidth(), kMenuFrameWidth);
    EXPECT_EQ(button.GetFrameCount(), 4);
    CBitmap strip;
    ASSERT_TRUE(strip.LoadBitmap(button.Loops() ? IDB_CONNECTING : IDB_SEARCHING));
    BITMAP shape{};
    strip.GetBitmap(&shape);
    // Four frames of 47 pixels make a bitmap 188 pixels wide. Any other width would cut a frame or
    // show a piece of its neighbour.
    EXPECT_EQ(shape.bmWidth, button.GetFrameCount() * kMenuFrameWidth) << "no part of a frame is left over";
    EXPECT_EQ(shape.bmHeight, button.GetFrameHeight());
    RECT face{};
    button.GetClientRect(&face);
    EXPECT_LE(kMenuFrameWidth + 2, face.right) << "a frame and its press offset fit the face";
    EXPECT_LE(button.GetFrameHeight() + 2, face.bottom);
  }
}

TEST_F(MainWndTest, TheMainMenuOpensAboveTheButtonOrBelowItAndLeftOrRight) {
  BCOwner* owner = LogIn();
  const int screen = GetSystemMetrics(SM_CXSCREEN);
  // A window 450 high placed at y = -400 ends at 50, which leaves no room above its button, so the
  // menu drops below. At x = screen - 120 the window reaches 80 pixels past the right edge, and
  // the menu starts at the button's right side.
  struct Row {
    int x, y;
    int novice;
    bool below;
    bool atRight;
  } rows[] = {
      {100, 200, 0, false, false}, {100, 200, 1, false, false}, {100, -400, 0, true, false},
      {screen - 120, 200, 0, false, true}, {screen - 120, -400, 1, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y) + " novice " + std::to_string(row.novice));
    owner->m_novice = row.novice;
    ShowAt(row.x, row.y, 200, 450);
    HWND button = m_wnd->GetMenuButton().m_hWnd;
    const RECT r = WindowRectOf(button);
    // The button itself must still start on the screen in the rows at the right edge; otherwise
    // the click would miss it.
    ASSERT_LT(r.left, screen);
    // The answer is set before the click, because the menu opens and is tracked while the click is
    // being handled. Zero closes it without a command.
    m_desktop.AnswerMenu(0);
    m_desktop.Click(Centre(button));
    m_desktop.Pump();
    const platform::MenuSnapshot& menu = m_desktop.LastMenu();
    EXPECT_EQ(menu.owner, m_wnd->m_hWnd);
    if (row.below)
      EXPECT_EQ(menu.at.y, r.bottom + 1);
    else
      EXPECT_LT(menu.at.y, r.top);
    // Above the button only "higher than its top" is checked, since the exact height depends on
    // the menu's items, which differ by mode. Left and right are exact.
    EXPECT_EQ(menu.at.x, row.atRight ? r.right : r.left);
    EXPECT_EQ(m_wnd->GetMenuButton().IsPressed(), 0) << "released when the menu closed";
  }
}

TEST_F(MainWndTest, TheStatusButtonsMenuOpensBelowItWhenThereIsNoRoomAbove) {
  BCOwner* owner = LogIn();
  // At y = 250 the window's bottom is at 700, with room for the menu above the button; at -420 it
  // is at 30 and there is none. Both modes are tried, as their menus differ.
  struct Row {
    int y;
    int novice;
    bool below;
  } rows[] = {{250, 0, false}, {250, 1, false}, {-420, 0, true}, {-420, 1, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.y) + " novice " + std::to_string(row.novice));
    owner->m_novice = row.novice;
    ShowAt(100, row.y, 200, 450);
    HWND button = m_wnd->GetStatusButton()->m_hWnd;
    const RECT r = WindowRectOf(button);
    m_desktop.AnswerMenu(0);
    m_desktop.Click(Centre(button));
    m_desktop.Pump();
    const platform::MenuSnapshot& menu = m_desktop.LastMenu();
    EXPECT_EQ(menu.owner, m_wnd->m_hWnd);
    EXPECT_EQ(menu.at.x, r.left);
    if (row.below)
      EXPECT_EQ(menu.at.y, r.bottom + 1);
    else
      EXPECT_LT(menu.at.y, r.top);
  }
}

TEST_F(MainWndTest, TabCaptionsGiveWayToIconsAndTooltipsWhenNarrow) {
  LogIn();
  // Mode 2 gives both tabs; with one list there would be no header to measure.
  mainwnd::SetListMode(2);
  BCContactTabWnd& tabs = m_wnd->GetTabs();
  for (int width : {300, 100}) {
    SCOPED_TRACE(width);
    ShowAt(100, 50, width, 450);
    const bool captions = width == 300;
    EXPECT_EQ(tabs.CaptionsShown(), captions);
    // Zeroed so that an untouched szText stays empty. The return value tells whether a tip was
    // supplied: 1 when the tabs show icons only, 0 when the captions are readable.
    NMTTDISPINFO info{};
    info.hdr = NMHDR{nullptr, 2, TTN_NEEDTEXT};
    EXPECT_EQ(tabs.SendMessage(WM_NOTIFY, 2, reinterpret_cast<LPARAM>(&info)), captions ? 0 : 1);
    EXPECT_STREQ(info.szText, captions ? "" : "Online Only ");
    EXPECT_EQ(tabs.TabRect(1).right - tabs.TabRect(1).left, captions ? tabs.TabRect(1).right - tabs.TabRect(1).left : 22);
  }
}

TEST_F(MainWndTest, TheWindowStateComesBackAfterARestart) {
  LogIn();
  // Mixes both tabs, floating and docked on either side, shown and hidden, so that a value left at
  // its default cannot pass in all rows.
  struct Row {
    int tab;
    int edge;
    bool hidden;
  } rows[] = {{1, kEdgeFloating, false}, {0, kEdgeFloating, true}, {1, ABE_LEFT, true}, {0, ABE_RIGHT, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.tab) + " " + std::to_string(row.edge) + (row.hidden ? " hidden" : ""));
    ShowAt(300, 100, 200, 450);
    mainwnd::SetListMode(2);
    m_wnd->GetTabs().SelectTab(row.tab);
    BCAppBarState state = m_wnd->GetState();
    state.edge = row.edge;
    state.floating = RECT{300, 100, 500, 550};
    state.dockSize[ABE_LEFT] = state.dockSize[ABE_RIGHT] = 210;
    m_wnd->SetState(state);
    // The state is saved only after the bar has finished sliding to its edge.
    m_desktop.Advance(kSlideMs + 50);
    if (row.hidden) m_wnd->ShowWindow(SW_HIDE);
    mainwnd::SaveWindowState();

    DestroyMain();
    MakeWindow();
    // The list mode is set before the placement is restored, so the on-line tab exists when the
    // stored selection asks for it.
    mainwnd::SetListMode(2);
    mainwnd::RestorePlacement(0);
    EXPECT_EQ(m_wnd->GetTabs().GetSelectedTab(), row.tab);
    EXPECT_EQ(mainwnd::IsMinimizedSaved(), row.hidden ? 1 : 0);
    // A window saved as hidden is not shown through mainwnd::Show. The plain ShowWindow after it
    // brings either kind up, so that the restored edge can be read.
    if (!row.hidden) mainwnd::Show(SW_SHOW);
    m_wnd->ShowWindow(SW_SHOW);
    m_desktop.Advance(kSlideMs + 50);
    EXPECT_EQ(m_wnd->GetState().edge, row.edge);
    EXPECT_NE(m_wnd->m_timer, 0u);
  }
}

TEST_F(MainWndTest, TheFirstPlacementFloatsOnTopAtTheRightEdge) {
  LogIn();
  // Without the owner's stored state the defaults must apply. The path already ends with its
  // separator, so the key's name is simply appended.
  RegDeleteKeyTree(HKEY_CURRENT_USER, (std::string(g_OwnerKeyPath) + "Main").c_str());
  DestroyMain();
  MakeWindow();
  const RECT before = WindowRectOf(m_wnd->m_hWnd);
  mainwnd::RestorePlacement(0);
  const BCAppBarState& state = m_wnd->GetState();
  EXPECT_EQ(state.edge, kEdgeFloating);
  EXPECT_EQ(state.alwaysOnTop, 1u);
  EXPECT_EQ(state.autoHide, 0u);
  // The right edge stays 10 pixels short of the screen's, and the top is 10 pixels down. Only the
  // position is chosen anew; the width is that of the freshly made window.
  EXPECT_EQ(state.floating.right, GetSystemMetrics(SM_CXSCREEN) - 10);
  EXPECT_EQ(state.floating.top, 10);
  EXPECT_EQ(state.floating.right - state.floating.left, before.right - before.left);
}

TEST_F(MainWndTest, LoggingInAgainAndAgainKeepsTheWindowsWidth) {
  LogIn();
  ShowAt(300, 100, 200, 450);
  mainwnd::RestorePlacement(0);
  m_desktop.Advance(kSlideMs + 50);
  const RECT first = WindowRectOf(m_wnd->m_hWnd);
  // Each round first toggles the add/find strip (shown, removed, shown), since its change of the
  // bottom reserve must not add up in the window's size. The whole rectangle is compared, so
  // drifting is caught as well.
  for (int i = 0; i < 3; ++i) {
    mainwnd::ShowAddFriendItems(i % 2);
    mainwnd::RestorePlacement(0);
    m_desktop.Advance(kSlideMs + 50);
    EXPECT_EQ(Show(WindowRectOf(m_wnd->m_hWnd)), Show(first));
  }
}

TEST_F(MainWndTest, TheStoredTabIsLimitedToTheTabsThereAre) {
  LogIn();
  // The answer tells whether a value was stored, even one out of range. 7 is cut down to the last
  // tab, 1, and -5 and -1 are raised to 0; the negative ones are stored as DWORD and have to be
  // read back as signed.
  struct Row {
    bool stored;
    LONG value;
    int answer;
    int selected;
  } rows[] = {{false, 0, 0, 0}, {true, 0, 1, 0}, {true, 1, 1, 1}, {true, 7, 1, 1}, {true, -5, 1, 0}, {true, -1, 1, 0}};
  BCContactTabWnd& tabs = m_wnd->GetTabs();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    RegDeleteKeyTree(HKEY_CURRENT_USER, "Software\\ZelTabTest\\Main");
    if (row.stored)
      RegWriteDwordAt(HKEY_CURRENT_USER, "Software\\ZelTabTest\\", "Main", "SelectedCell",
                      static_cast<DWORD>(row.value));
    // Starting from the other tab makes sure the expected selection comes from the load. With
    // nothing stored, tab 0 is chosen beforehand and must simply remain.
    tabs.SelectTab(row.selected == 0 ? 1 : 0);  // the other one first
    if (!row.stored) tabs.SelectTab(0);
    EXPECT_EQ(tabs.LoadSelectedTab("Software\\ZelTabTest\\", "Main"), row.answer);
    EXPECT_EQ(tabs.GetSelectedTab(), row.selected);
    EXPECT_NE(tabs.GetCurrentList(), nullptr);
  }
}

TEST_F(MainWndTest, ClickingATabShowsItsListAndOneListHasNoHeader) {
  LogIn();
  ShowAt(100, 50, 260, 450);
  BCContactTabWnd& tabs = m_wnd->GetTabs();
  mainwnd::SetListMode(2);
  // Turns a tab's rectangle, given in the container's client coordinates, into a point on the
  // screen to click. It reads the rectangle anew on each call, because the layout changes with the
  // list mode.
  auto tabPoint = [&](int index) {
    RECT r = tabs.TabRect(index);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tabs.m_hWnd, &p);
    return p;
  };
  g_listHandles.clear();
  m_desktop.Click(tabPoint(1));
  m_desktop.Pump();
  EXPECT_EQ(m_wnd->GetCurrentList(), m_wnd->GetOnlineList());
  const HWND online = m_wnd->GetOnlineList()->m_hWnd;
  // One click tells each client once, the DDE client first, and both receive the handle of the
  // list that has become current.
  EXPECT_EQ(g_listHandles, (std::vector<std::pair<char, HWND>>{{'D', online}, {'M', online}}));
  EXPECT_TRUE(m_wnd->GetOnlineList()->IsWindowVisible());
  EXPECT_FALSE(m_wnd->GetAllList()->IsWindowVisible());
  // The on-line tab is current at this moment, so going to a single list also has to move the
  // selection back to "All".
  mainwnd::SetListMode(1);
  EXPECT_EQ(m_wnd->GetCurrentList(), m_wnd->GetAllList());
  EXPECT_EQ(ClientRectOf(tabs.m_hWnd, m_wnd->GetAllList()->m_hWnd).top, 1) << "no header";
  const POINT header = tabPoint(1);
  m_desktop.Click(header);
  m_desktop.Pump();
  EXPECT_EQ(m_wnd->GetCurrentList(), m_wnd->GetAllList()) << "the header area does nothing";
}

TEST_F(MainWndTest, RestoringThePlacementStartsTheTimer) {
  // Creating the window does not start the timer; restoring the placement does, even without an
  // owner as here.
  EXPECT_EQ(m_wnd->m_timer, 0u);
  mainwnd::RestorePlacement(0);
  EXPECT_NE(m_wnd->m_timer, 0u);
}

TEST_F(MainWndTest, StatusAndCaptionChangesAreSaid) {
  // Capturing starts before the first change, so the text compared below is everything said: one
  // line for status 2, nothing for its repetition or for code 4, and one line for the caption.
  testing::internal::CaptureStderr();
  mainwnd::ShowStatus(2);
  mainwnd::ShowStatus(2);
  mainwnd::ShowStatus(4);  // not a status display code
  mainwnd::SetCaption("1001");
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "zel: status connecting\nzel: caption \"1001\"\n");
  EXPECT_EQ(m_wnd->GetStatusCode(), 2);
}

TEST_F(MainWndTest, RelayAnswersTheCoreQueries) {
  HWND relay = m_wnd->GetRelayWindow();
  ASSERT_NE(relay, nullptr);
  BCOwner* owner = new BCOwner(3003);
  g_Owners.Add(owner);
  // Query 17 looks an owner up by number and returns its pointer as the message result, or 0 for a
  // number that is not in the list.
  EXPECT_EQ(SendMessage(relay, WM_CORE_QUERY, 17, 3003), reinterpret_cast<LRESULT>(owner));
  EXPECT_EQ(SendMessage(relay, WM_CORE_QUERY, 17, 3004), 0);
  CWnd waiting;
  ASSERT_TRUE(waiting.CreateEx(0, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr));
  g_PendingRequests.Add(&waiting, 0, 7, 0);
  // Query 18 names a window by its handle and removes the request waiting for it, which is why the
  // list is empty afterwards.
  SendMessage(relay, WM_CORE_QUERY, 18, reinterpret_cast<LPARAM>(waiting.m_hWnd));
  EXPECT_EQ(g_PendingRequests.GetCount(), 0);
  waiting.DestroyWindow();
  // The list holds a bare pointer, so the entry is taken out before the object is deleted.
  g_Owners.RemoveAt(0);
  delete owner;
}

// The participant's menu opens owned by the relay window, which keeps his
// record while it is open (the purge leaves it) and forgets it when the
// menu closes, with or without a command.
TEST_F(MainWndTest, ThePurgeKeepsTheParticipantWhoseMenuTheRelayShows) {
  LogIn();
  HWND relay = m_wnd->GetRelayWindow();
  BCChatParticipantBlock block{};
  block.uin = 7007;
  block.nick = "Chatter";
  POINT at{10, 10};
  // The hook takes no captures, so everything it sees while the menu is open travels through this
  // structure, passed as its context.
  struct Open {
    BCMainWnd* wnd;
    BCContact* kept = nullptr;
    HWND owner = nullptr;
    POINT at{};
  } open{m_wnd.get()};
  platform::SetMenuTrackHook(
      [](const platform::MenuSnapshot& menu, UINT* command, void* context) {
        auto* seen = static_cast<Open*>(context);
        // This runs while the relay is still tracking the menu, the only time the participant is
        // held. The purge is called from here to show that it spares him.
        seen->kept = seen->wnd->GetRelay()->m_participant;
        seen->owner = menu.owner;
        seen->at = menu.at;
        PurgeTemporaryContacts();
        *command = 0;
        return true;
      },
      &open);
  SendMessage(relay, WM_CONTACT_POPUP_MENU, reinterpret_cast<WPARAM>(&at), reinterpret_cast<LPARAM>(&block));
  // Removed at once, because the hook's context is on this test's stack.
  platform::SetMenuTrackHook(nullptr, nullptr);
  BCContact* kept = open.kept;
  ASSERT_NE(kept, nullptr) << "the menu opened with the record kept";
  EXPECT_EQ(open.owner, relay);
  EXPECT_EQ(open.at.x, at.x);
  EXPECT_EQ(open.at.y, at.y);
  EXPECT_EQ(kept->m_number, 7007u);
  EXPECT_EQ(FindTemporaryContact(7007), kept) << "the purge left it while the menu was open";
  m_desktop.Pump();
  EXPECT_EQ(m_wnd->GetRelay()->m_participant, nullptr) << "closed without a command: forgotten";
  // The same purge as inside the hook, now with nobody holding the record, so this time it must
  // remove it.
  PurgeTemporaryContacts();
  EXPECT_EQ(FindTemporaryContact(7007), nullptr) << "forgotten, it goes";
}

TEST_F(MainWndTest, ExitDestroysTheWindowAndEndsTheLoop) {
  // Also while the window waits to be painted: its WM_PAINT stays in the
  // queue while the network's messages are drained.
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "shown" : "hidden");
    DestroyMain();
    MakeWindow();
    BCMainWindowOps ops = MainWindowOps();
    EXPECT_EQ(ops.GetRelayWindow(), m_wnd->GetRelayWindow());
    if (shown) {
      m_wnd->ShowWindow(SW_SHOW);
      InvalidateRect(m_wnd->m_hWnd, nullptr, TRUE);
    }
    // Leaves a network message waiting in the queue when the close arrives, so the shutdown has
    // something to drain.
    PostMessage(m_wnd->GetRelayWindow(), WM_SESSION_EVENT, 0, 0);
    m_wnd->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_EQ(m_wnd->m_hWnd, nullptr);
    MSG msg;
    // The queue is emptied completely and WM_QUIT may stand anywhere in it, so the flag is kept
    // once it has been set.
    bool quit = false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) quit = quit || msg.message == WM_QUIT;
    EXPECT_TRUE(quit);
  }
}

TEST_F(MainWndTest, EnterOpensTheSelectedContactAndEscapeKeepsTheWindow) {
  LogIn();
  ShowAt(100, 50, 200, 450);
  BCContact* ann = AddListed(5201, KIND_LISTED_OFFLINE, "Ann");
  mainwnd::SelectContact(ann);
  ASSERT_EQ(m_wnd->GetSelectedContact(), ann);
  // The key reaches the window from its owner's row, which does not take it.
  ::SetFocus(m_wnd->GetOwnerList()->m_hWnd);
  // Emptied before the keys, so the single entry expected at the end shows both that Enter opened
  // the contact and that Escape opened nothing.
  s_messageWindows.clear();
  m_desktop.Key(VK_ESCAPE);
  m_desktop.Key(VK_RETURN);
  m_desktop.Pump();
  EXPECT_EQ(s_messageWindows, std::vector<DWORD>{5201});
  EXPECT_TRUE(m_wnd->IsWindowVisible()) << "neither key closes the window";
}

TEST_F(MainWndTest, OneSelectionAtATimeBetweenTheListsAndTheOwner) {
  BCOwner* owner = LogIn();
  ShowAt(100, 50, 200, 450);
  BCContact* ann = AddListed(5301, KIND_LISTED_OFFLINE, "Ann");
  mainwnd::SelectContact(ann);
  m_desktop.Pump();
  mainwnd::SelectContact(owner);
  m_desktop.Pump();
  EXPECT_EQ(m_wnd->GetSelectedOwner(), owner);
  EXPECT_EQ(m_wnd->GetSelectedContact(), nullptr) << "the owner's row took the selection";
  mainwnd::SelectContact(ann);
  m_desktop.Pump();
  EXPECT_EQ(m_wnd->GetSelectedContact(), ann);
  EXPECT_EQ(m_wnd->GetSelectedOwner(), nullptr);
  RECT row{};
  // A rectangle is given for 0 while a contact is selected and refused for 1, which shows again
  // that only one selection exists.
  EXPECT_TRUE(m_wnd->GetSelectionScreenRect(&row, 0));
  EXPECT_FALSE(m_wnd->GetSelectionScreenRect(&row, 1));
}

TEST_F(MainWndTest, TheWindowIsNotSizedBelowItsLeast) {
  ShowAt(100, 50, 200, 450);
  // Zeroed first, so the least sizes found afterwards were filled in by the window.
  MINMAXINFO info{};
  m_wnd->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 88);
  EXPECT_EQ(info.ptMinTrackSize.y, 200);
}

TEST_F(MainWndTest, TheMenuButtonPlaysItsFramesWhileThePointerIsOverIt) {
  ShowAt(100, 50, 200, 450);
  BCAnimatedButton& button = m_wnd->GetMenuButton();
  const POINT away{700, 700};
  // Played once, the run stays on frame 3; looped, it wraps to 0 on its fourth step. In the
  // play-through the third step already reads 0, because frame 3 has been drawn and the counter
  // set back at once.
  struct Row {
    UINT bitmap;
    int loop;
    bool playThrough;
    std::vector<int> frames;  // after each step of the animation
    int rest;                 // the frame it rests on
  } rows[] = {
      {IDB_SEARCHING, 0, false, {1, 2, 3, 3}, 3},
      {IDB_CONNECTING, 1, false, {1, 2, 3, 0}, 0},
      // Played through, its last frame is drawn and the run starts over.
      {IDB_SEARCHING, 0, true, {1, 2, 0, 0}, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.loop) + (row.playThrough ? " play-through" : ""));
    m_desktop.Move(away);
    // Two steps with the pointer away let the previous row's run settle before new pictures are
    // loaded.
    m_desktop.Advance(2 * kAnimationStepMs);
    ASSERT_TRUE(button.LoadImages(row.bitmap, kMenuFrameWidth, row.loop));
    ASSERT_EQ(button.GetFrameCount(), 4);
    if (row.playThrough)
      mainwnd::ResetMenuButton();  // the pointer stays away
    else
      m_desktop.Move(Centre(button.m_hWnd));
    EXPECT_TRUE(button.IsAnimating());
    std::vector<int> frames;
    for (size_t i = 0; i < row.frames.size(); ++i) {
      // One animation step at a time, so the frame is read after each change and none is skipped.
      m_desktop.Advance(kAnimationStepMs);
      frames.push_back(button.GetFrame());
    }
    EXPECT_EQ(frames, row.frames);
    EXPECT_FALSE(button.IsAnimating()) << "a run ends on its last frame";
    EXPECT_EQ(button.GetFrame(), row.rest);
  }
  // A run played once is not started again on its last frame; once the
  // pointer has left, it goes back to its first frame and stops its timer.
  ASSERT_TRUE(button.LoadImages(IDB_SEARCHING, kMenuFrameWidth, 0));
  m_desktop.Move(Centre(button.m_hWnd));
  m_desktop.Advance(4 * kAnimationStepMs);
  ASSERT_EQ(button.GetFrame(), 3);
  // On the last frame of pictures that do not loop, a request to animate has no effect. The run
  // can only begin again after the pointer has left and the frame is back at 0.
  button.SetAnimating(1, 1);
  EXPECT_FALSE(button.IsAnimating());
  m_desktop.Move(away);
  m_desktop.Advance(kAnimationStepMs);
  EXPECT_EQ(button.GetFrame(), 0);
  EXPECT_EQ(button.GetTimer(), 0u);
}

TEST_F(MainWndTest, ClosingByTheCaptionEndsTheProgram) {
  m_wnd->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_EQ(m_wnd->m_hWnd, nullptr);
}

TEST_F(MainWndTest, EndOfSessionAsksOnlyWithEventsWaiting) {
  // With nothing pending the session may end at once, so TRUE is expected before any dialog is
  // replaced.
  EXPECT_EQ(m_wnd->SendMessage(WM_QUERYENDSESSION, 0, 0), TRUE);
  // Static, so that the lambda can count without a capture.
  static int asked = 0;
  BCUiDialogOps ops = UiDialogOps();
  ops.MessageBoxById = [](int text, int caption, UINT) {
    EXPECT_EQ(text, 61511);
    EXPECT_EQ(caption, 61254);
    ++asked;
    // Cancel refuses the end of the session, which the window must pass on as FALSE.
    return static_cast<int>(IDCANCEL);
  };
  BCUiDialogOps previous = InstallUiDialogOps(ops);
  int event = 0;
  // Only the presence of an entry matters, so the address of a local int will do. It is removed
  // again before the variable goes out of scope.
  g_PendingEvents.Add(&event);
  EXPECT_EQ(m_wnd->SendMessage(WM_QUERYENDSESSION, 0, 0), FALSE);
  g_PendingEvents.RemoveAt(0);
  InstallUiDialogOps(previous);
  EXPECT_EQ(asked, 1);
}
