// A dialog with one of each control, drawn on the headless screen and
// written as a PNG for people to look at (sample-controls.png in the test
// folder; docs/screenshots/refresh copies it into docs/screenshots).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/afx/AfxControls.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/ctl/WinListView.h"
#include "platform/ctl/WinRichEdit.h"
#include "platform/ctl/WinToolbar.h"
#include "platform/ctl/WinTreeView.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/gdi/WinImages.h"
#include "platform/res/ResourceTables.h"
#include "platform/res/WinResourceLoad.h"
#include "resources/ids.h"

namespace {

using platform::res::DialogItem;

// Ids count up from 100, so kDefault is 101 and kToolbar 125. They stay clear of IDOK, and the
// test finds controls through them, so two entries of kItems must not share one.
enum : UINT {
  kPush = 100, kDefault, kCheck, kRadioOne, kRadioTwo, kSwatch, kGroup,
  kLabel, kEdit, kLine, kIcon, kList, kCombo, kChecks,
  kTabs, kProgress, kTrackbar, kSpinEdit, kSpin, kListView, kTree, kAnimation, kFrame, kFrameLabel, kRich,
  kToolbar,
};

constexpr DWORD kVisible = WS_CHILD | WS_VISIBLE;

// Order matters here, because the controls are created in it. UDS_AUTOBUDDY makes the spin control
// take the window before it as its buddy, so kSpin must directly follow kSpinEdit. The two radio
// buttons form one group because WS_GROUP stands on the first and again on the swatch after them.
// Positions and sizes are in dialog units, not pixels.
const DialogItem kItems[] = {
    {"Button", "Buttons", 0, kGroup, kVisible | BS_GROUPBOX, 0, 7, 4, 118, 98},
    {"Button", "Push", 0, kPush, kVisible | WS_TABSTOP, 0, 14, 16, 48, 14},
    {"Button", "Default", 0, kDefault, kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 68, 16, 50, 14},
    {"Button", "Check box", 0, kCheck, kVisible | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 14, 36, 100, 10},
    {"Button", "Radio one", 0, kRadioOne, kVisible | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 14, 50, 100, 10},
    {"Button", "Radio two", 0, kRadioTwo, kVisible | BS_AUTORADIOBUTTON, 0, 14, 62, 100, 10},
    {"Button", "", 0, kSwatch, kVisible | WS_TABSTOP | WS_GROUP | BS_OWNERDRAW, 0, 14, 78, 48, 16},
    {"Static", "Static text, and an edit:", 0, kLabel, kVisible | SS_LEFT, 0, 134, 6, 150, 8},
    {"Edit", "Alice \xC3\xA9t\xC3\xA9", 0, kEdit, kVisible | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 134, 17, 150, 12},
    {"Static", "", 0, kLine, kVisible | SS_ETCHEDHORZ, 0, 134, 34, 210, 2},
    {"Static", "", IDI_MAIN, kIcon, kVisible | SS_ICON, 0, 320, 4, 20, 20},
    {"ListBox", "", 0, kList, kVisible | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 134, 40, 66, 50},
    {"ComboBox", "", 0, kCombo, kVisible | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 206, 40, 66, 60},
    {"ListBox", "", 0, kChecks, kVisible | WS_TABSTOP | WS_BORDER | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 0, 278, 40, 66, 50},
    {WC_TABCONTROL, "", 0, kTabs, kVisible | WS_TABSTOP, 0, 7, 108, 150, 56},
    {PROGRESS_CLASS, "", 0, kProgress, kVisible, 0, 166, 98, 178, 10},
    {TRACKBAR_CLASS, "", 0, kTrackbar, kVisible | WS_TABSTOP | TBS_AUTOTICKS, 0, 166, 112, 178, 20},
    {"Edit", "", 0, kSpinEdit, kVisible | WS_TABSTOP | WS_BORDER | ES_NUMBER, 0, 166, 138, 40, 12},
    {UPDOWN_CLASS, "", 0, kSpin, kVisible | UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 0, 10, 12},
    {"Static", "", 0, kFrame, kVisible | SS_ETCHEDFRAME, 0, 270, 136, 74, 48},
    {WC_LISTVIEW, "", 0, kListView, kVisible | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 7, 170, 150, 58},
    {WC_TREEVIEW, "", 0, kTree, kVisible | WS_TABSTOP | WS_BORDER | TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT, 0,
     166, 156, 44, 72},
    {ANIMATE_CLASS, "", 0, kAnimation, kVisible | ACS_CENTER | ACS_TRANSPARENT, 0, 220, 140, 40, 40},
    {"Static", "A frame", 0, kFrameLabel, kVisible | SS_CENTER, 0, 276, 156, 62, 10},
    {RICHEDIT_CLASS, "", 0, kRich, kVisible | WS_BORDER | ES_MULTILINE | ES_READONLY, 0, 214, 188, 74, 40},
    {TOOLBARCLASSNAME, "", 0, kToolbar, kVisible | TBSTYLE_FLAT | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER,
     0, 7, 232, 150, 16},
    {"Button", "OK", 0, IDOK, kVisible | WS_TABSTOP | WS_GROUP, 0, 294, 232, 50, 14},
};

// Three 16 x 15 toolbar pictures: a page, a disk and a letter, on the
// strip's light grey.
HBITMAP ToolbarStrip() {
  HDC screen = GetDC(nullptr);
  // Made to match the screen and not the memory DC, which starts with a monochrome bitmap and
  // would give a strip without colours.
  HBITMAP strip = CreateCompatibleBitmap(screen, 48, 15);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP old = SelectObject(mem, strip);
  // Right and bottom edges are exclusive, as in any RECT, so the pictures below are one pixel
  // smaller than their last two numbers suggest.
  auto fill = [&](RECT r, COLORREF c) {
    HBRUSH brush = CreateSolidBrush(c);
    FillRect(mem, &r, brush);
    DeleteObject(brush);
  };
  // The toolbar cuts the strip into cells 16 wide: the page lies in x 0 to 15, the disk in 16 to
  // 31 and the letter in 32 to 47.
  fill(RECT{0, 0, 48, 15}, RGB(192, 192, 192));
  fill(RECT{3, 1, 13, 14}, RGB(0, 0, 0));
  // White inset by one pixel on each side leaves the black beneath it as the outline of the page.
  fill(RECT{4, 2, 12, 13}, RGB(255, 255, 255));
  fill(RECT{18, 1, 30, 14}, RGB(0, 0, 128));
  fill(RECT{20, 1, 28, 6}, RGB(255, 255, 255));
  // A stem and three bars form the letter E; the lowest bar runs one pixel further right than the
  // others.
  fill(RECT{36, 2, 39, 13}, RGB(0, 0, 0));
  fill(RECT{39, 2, 43, 5}, RGB(0, 0, 0));
  fill(RECT{39, 6, 43, 9}, RGB(0, 0, 0));
  fill(RECT{39, 10, 44, 13}, RGB(0, 0, 0));
  // The strip has to leave the memory DC before that is deleted. The bitmap itself lives on and
  // belongs to the caller.
  SelectObject(mem, old);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return strip;
}

// The owner-drawn button: a colour swatch in a push-button frame.
INT_PTR CALLBACK SampleProc(HWND, UINT message, WPARAM, LPARAM lParam) {
  // TRUE lets the dialog manager give the first focus; the test moves it later itself.
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_DRAWITEM) {
    auto* item = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
    // The check list is owner-drawn too and sends its requests to the same dialog. FALSE marks
    // those as not handled here.
    if (item->CtlType != ODT_BUTTON) return FALSE;
    // Works on a copy, since the rectangle is shrunk below and the request's own should stay as it
    // came.
    RECT r = item->rcItem;
    DrawFrameControl(item->hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | ((item->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
    // Four pixels on each side keep the button frame visible around the colour, pressed or not.
    InflateRect(&r, -4, -4);
    HBRUSH swatch = CreateSolidBrush(RGB(0, 128, 96));
    FillRect(item->hDC, &r, swatch);
    DeleteObject(swatch);
    return TRUE;
  }
  return FALSE;
}

// Expects a dialog built from kItems and fills it by messages alone. The check list is left out,
// because the test fills that through its CCheckListBox.
void Fill(HWND dialog) {
  CheckDlgButton(dialog, kCheck, BST_CHECKED);
  // CheckDlgButton changes just the named button and clears no neighbour, which is enough here as
  // kRadioTwo starts unchecked.
  CheckDlgButton(dialog, kRadioOne, BST_CHECKED);
  for (const char* t : {"Alice", "Bob", "Carol", "Dave"})
    SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendDlgItemMessage(dialog, kList, LB_SETCURSEL, 1, 0);
  for (const char* t : {"Online", "Away", "Busy"})
    SendDlgItemMessage(dialog, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendDlgItemMessage(dialog, kCombo, CB_SETCURSEL, 0, 0);
  // The counter gives the insert position, so the tabs land at 0, 1 and 2 in the order written.
  for (int i = 0; const char* t : {"General", "Contacts", "Sounds"}) {
    TCITEM tab{};
    tab.mask = TCIF_TEXT;
    tab.pszText = const_cast<LPSTR>(t);
    SendDlgItemMessage(dialog, kTabs, TCM_INSERTITEM, static_cast<WPARAM>(i++), reinterpret_cast<LPARAM>(&tab));
  }
  // No range is set, so the bar keeps its default of 0 to 100 and 60 fills three fifths of it.
  SendDlgItemMessage(dialog, kProgress, PBM_SETPOS, 60, 0);
  SendDlgItemMessage(dialog, kTrackbar, TBM_SETTICFREQ, 10, 0);
  // TRUE asks for a redraw and 30 is the position, the reverse of the progress bar's argument
  // order.
  SendDlgItemMessage(dialog, kTrackbar, TBM_SETPOS, TRUE, 30);
  SendDlgItemMessage(dialog, kSpin, UDM_SETRANGE32, 0, 99);
  // The position sits in the low word. Through UDS_SETBUDDYINT it also writes 42 into the edit
  // beside it, which gets its text from nowhere else.
  SendDlgItemMessage(dialog, kSpin, UDM_SETPOS, 0, MAKELPARAM(42, 0));
  HWND view = GetDlgItem(dialog, kListView);
  for (int i = 0; const char* t : {"Name", "Status"}) {
    LVCOLUMN column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 110;
    column.pszText = const_cast<LPSTR>(t);
    SendMessage(view, LVM_INSERTCOLUMN, static_cast<WPARAM>(i++), reinterpret_cast<LPARAM>(&column));
  }
  // The counter moves on in the last statement of the body, so both messages for a person use the
  // same row: Alice with Online at 0, Bob with Away at 1.
  for (int i = 0; const char* name : {"Alice", "Bob"}) {
    LVITEM row{};
    row.mask = LVIF_TEXT;
    row.iItem = i;
    row.pszText = const_cast<LPSTR>(name);
    SendMessage(view, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&row));
    // The same LVITEM is reused for the second column. LVM_SETITEMTEXT takes the row from wParam
    // and reads the column and text from the structure.
    row.iSubItem = 1;
    row.pszText = const_cast<LPSTR>(i == 0 ? "Online" : "Away");
    SendMessage(view, LVM_SETITEMTEXT, static_cast<WPARAM>(i++), reinterpret_cast<LPARAM>(&row));
  }
  HWND tree = GetDlgItem(dialog, kTree);
  TVINSERTSTRUCT top{TVI_ROOT, TVI_LAST, {}};
  top.item.mask = TVIF_TEXT;
  top.item.pszText = const_cast<LPSTR>("Friends");
  // The returned handle is needed as the parent of the two children.
  auto friends = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&top)));
  for (const char* name : {"Alice", "Bob"}) {
    TVINSERTSTRUCT child{friends, TVI_LAST, {}};
    child.item.mask = TVIF_TEXT;
    child.item.pszText = const_cast<LPSTR>(name);
    SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&child));
  }
  // Comes after the children are inserted, as a node without children has nothing to expand.
  SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(friends));
  SendDlgItemMessage(dialog, kAnimation, ACM_OPEN, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCE(IDA_WAITING)));
  HWND rich = GetDlgItem(dialog, kRich);
  CHARFORMAT bold{};
  bold.cbSize = sizeof bold;
  bold.dwMask = CFM_BOLD | CFM_COLOR;
  bold.dwEffects = CFE_BOLD;
  bold.crTextColor = RGB(0, 0, 160);
  // Nothing is selected, so the format applies to the text inserted next. That is why each format
  // is sent just before its piece of text.
  SendMessage(rich, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&bold));
  SendMessage(rich, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("Alice: "));
  CHARFORMAT plain{};
  plain.cbSize = sizeof plain;
  // CFM_BOLD in the mask without CFE_BOLD in the effects switches bold off; leaving it out of the
  // mask would keep the bold of the name. CFE_AUTOCOLOR likewise drops the blue.
  plain.dwMask = CFM_BOLD | CFM_COLOR;
  plain.dwEffects = CFE_AUTOCOLOR;
  SendMessage(rich, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&plain));
  SendMessage(rich, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("hello there"));
  HWND toolbar = GetDlgItem(dialog, kToolbar);
  // The toolbar refers to the bitmap by handle, so it must outlive the toolbar. Being static, it
  // is made on the first call and kept.
  static HBITMAP strip = ToolbarStrip();
  TBADDBITMAP add{nullptr, reinterpret_cast<UINT_PTR>(strip)};
  SendMessage(toolbar, TB_ADDBITMAP, 3, reinterpret_cast<LPARAM>(&add));
  TBBUTTON buttons[4] = {};
  // The first number picks the picture in the strip, the second is the command id, and -1 at the
  // end means no text.
  buttons[0] = TBBUTTON{0, 1, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1};
  buttons[1] = TBBUTTON{1, 2, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, -1};
  buttons[2] = TBBUTTON{0, 0, 0, TBSTYLE_SEP, {}, 0, -1};
  buttons[3] = TBBUTTON{2, 3, TBSTATE_ENABLED | TBSTATE_CHECKED, TBSTYLE_CHECK, {}, 0, -1};
  SendMessage(toolbar, TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(buttons));
}

TEST(SampleDialog, OneOfEachControlIsDrawnAndWrittenAsAPicture) {
  // Declared first so that it is destroyed last, after the two window wrappers below.
  platform::HeadlessDesktop desktop;
  // WS_VISIBLE is absent, so the dialog stays hidden until it has been filled and ShowWindow is
  // called.
  platform::res::DialogTemplate t{0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 352, 254,
                                  "One of each control", "MS Sans Serif", 8, 0, 0, kItems,
                                  sizeof kItems / sizeof kItems[0], "sample"};
  HWND dialog = CreateDialogIndirectParam(nullptr, &t, nullptr, SampleProc, 0);
  ASSERT_NE(dialog, nullptr);
  // A class-library window over the dialog, so that the check list draws
  // itself through the reflected owner-draw requests.
  CWnd owner;
  ASSERT_TRUE(owner.SubclassWindow(dialog));
  CCheckListBox checks;
  ASSERT_TRUE(checks.SubclassDlgItem(kChecks, &owner));
  for (const char* t : {"Sounds", "Alerts", "Tips"}) checks.AddString(t);
  // Items 0 and 2 are checked and 1 is not, so the picture shows both states.
  checks.SetCheck(0, BST_CHECKED);
  checks.SetCheck(2, BST_CHECKED);
  Fill(dialog);
  ShowWindow(dialog, SW_SHOW);
  SetActiveWindow(dialog);
  SetFocus(GetDlgItem(dialog, kPush));
  desktop.Pump();
  // A tooltip over the second tab, shown after the pointer rests there.
  HWND tabs = GetDlgItem(dialog, kTabs);
  HWND tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, dialog, nullptr, nullptr,
                            nullptr);
  // The flags stay zero: the tool is a rectangle inside the tab control, and the tip does not
  // watch the mouse by itself. Hence the relayed message below.
  TOOLINFO tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = tabs;
  tool.uId = 1;
  SendMessage(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&tool.rect));
  tool.lpszText = const_cast<LPSTR>("Your contact list");
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool));
  // The centre of the tab in client coordinates, converted to the screen in place. The mouse
  // message needs both forms: client in lParam, screen in its point.
  POINT over{(tool.rect.left + tool.rect.right) / 2, (tool.rect.top + tool.rect.bottom) / 2};
  ClientToScreen(tabs, &over);
  desktop.Move(over);
  MSG move{tabs, WM_MOUSEMOVE, 0, MAKELPARAM((tool.rect.left + tool.rect.right) / 2, (tool.rect.top + tool.rect.bottom) / 2), 0, over};
  SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
  // Lets the tip's delay run out on the desktop's clock; the next line checks that it did.
  desktop.Advance(600);
  EXPECT_TRUE(platform::ctl::ToolTipState(tip).shown);
  // Driven by the same table that built the dialog, so an added control is checked without further
  // code.
  for (const DialogItem& item : kItems) {
    HWND control = GetDlgItem(dialog, static_cast<int>(item.id));
    ASSERT_NE(control, nullptr) << item.className << " " << item.id;
    EXPECT_FALSE(desktop.LastPaint(control).empty()) << item.className << " " << item.id << " painted";
  }
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  std::string path = std::string(dir ? dir : ".") + "/sample-controls.png";
  ASSERT_TRUE(desktop.Snapshot(dialog, path));
  platform::DibImage image;
  ASSERT_TRUE(platform::ReadPng(path.c_str(), &image));
  RECT r;
  GetWindowRect(dialog, &r);
  // The picture has to cover the whole window with caption and borders, hence the window rectangle
  // and not the client one.
  EXPECT_EQ(image.width, r.right - r.left);
  EXPECT_EQ(image.height, r.bottom - r.top);
  // Undone in the reverse order of attaching and before the window goes, so neither wrapper still
  // holds a destroyed window.
  checks.UnsubclassWindow();
  owner.UnsubclassWindow();
  DestroyWindow(dialog);
  desktop.Pump();
}

}  // namespace
