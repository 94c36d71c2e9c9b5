#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/afx/AfxWnd.h"
#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/dlg/WinDialogs.h"
#include "ModelessLoop.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinText.h"
#include "platform/res/WinResourceLoad.h"
#include "resources/ids.h"

namespace {

INT_PTR CALLBACK EndOnCommand(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    EndDialog(dialog, LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override { desktop_ = std::make_unique<platform::HeadlessDesktop>(); }
  void TearDown() override {
    desktop_->Pump();
    desktop_.reset();
  }
  std::unique_ptr<platform::HeadlessDesktop> desktop_;
};

TEST_F(Dialogs, ControlsSitAtTheirTemplateRectanglesInDialogUnits) {
  HWND dialog = CreateDialog(nullptr, MAKEINTRESOURCE(IDD_INPUT), nullptr, EndOnCommand);
  ASSERT_NE(dialog, nullptr);
  desktop_->Pump();
  const platform::res::DialogTemplate* t = platform::res::FindDialog(IDD_INPUT);
  ASSERT_NE(t, nullptr);
  for (unsigned i = 0; i < t->itemCount; ++i) {
    const platform::res::DialogItem& item = t->items[i];
    // Position and size convert each on its own.
    RECT expected{item.x, item.y, item.cx, item.cy};
    ASSERT_TRUE(MapDialogRect(dialog, &expected));
    expected.right += expected.left;
    expected.bottom += expected.top;
    platform::ControlInfo info = desktop_->Control(dialog, static_cast<int>(item.id));
    ASSERT_NE(info.hwnd, nullptr) << item.id;
    EXPECT_TRUE(EqualRect(&info.rect, &expected))
        << item.id << ": " << info.rect.left << "," << info.rect.top << "," << info.rect.right << "," << info.rect.bottom
        << " vs " << expected.left << "," << expected.top << "," << expected.right << "," << expected.bottom;
    EXPECT_EQ(info.text, item.text);
  }
  RECT client;
  GetClientRect(dialog, &client);
  RECT size{0, 0, t->cx, t->cy};
  MapDialogRect(dialog, &size);
  EXPECT_EQ(client.right, size.right);
  EXPECT_EQ(client.bottom, size.bottom);
  EXPECT_EQ(SendMessage(dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
  DestroyWindow(dialog);
}

// Each answer the choice dialog is given fits inside the frame of any of
// its buttons, in the dialog's own font: inside the focus rectangle, which
// lies three pixels within the button's raised edge, one more for the
// default button's black frame.
TEST_F(Dialogs, TheChoiceDialogsAnswersFitInsideTheirButtons) {
  HWND dialog = CreateDialog(nullptr, MAKEINTRESOURCE(IDD_CHOICE), nullptr, EndOnCommand);
  ASSERT_NE(dialog, nullptr);
  const char* const answers[] = {"Send Thru Server", "Send Later", "Auto-Send Later", "Retry", "Cancel", "Wait"};
  for (int id : {IDC_CHOICE_1, IDC_CHOICE_2, IDC_CHOICE_3, IDC_CHOICE_4}) {
    HWND button = GetDlgItem(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    RECT client{};
    GetClientRect(button, &client);
    HDC dc = GetDC(button);
    HFONT old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(button, WM_GETFONT, 0, 0)));
    for (const char* answer : answers) {
      SIZE extent{};
      GetTextExtentPoint32(dc, answer, static_cast<int>(std::strlen(answer)), &extent);
      EXPECT_LE(extent.cx, client.right - 2 * (1 + 3)) << answer << " in button " << id;
    }
    SelectObject(dc, old);
    ReleaseDC(button, dc);
  }
  DestroyWindow(dialog);
}

// A window that a double click opens, shown at once, is the active window
// with the focus where its dialog procedure left it: the first tab stop, or
// the control it chose. The double click's last release, which goes to the
// window clicked, takes none of that away.
int g_chosenFocus = 0;  // 0: the first tab stop

INT_PTR CALLBACK ChooseFocus(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message != WM_INITDIALOG) return FALSE;
  if (!g_chosenFocus) return TRUE;
  SetFocus(GetDlgItem(dialog, g_chosenFocus));
  return FALSE;
}

HWND g_opened = nullptr;

LRESULT CALLBACK OpenOnDoubleClick(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDBLCLK) {
    g_opened = CreateDialog(nullptr, MAKEINTRESOURCE(IDD_INPUT), hwnd, ChooseFocus);
    ShowWindow(g_opened, SW_SHOW);
    return 0;
  }
  if (message == WM_LBUTTONDOWN) SetFocus(hwnd);  // as a list takes the focus on a press
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// A control found by its id is the topmost of the dialog's own children
// with that id (not a grandchild's), found without listing the children.
TEST_F(Dialogs, AnItemIsTheTopmostChildWithItsIdFoundWithoutListingTheChildren) {
  auto make = [](HWND parent, int id, DWORD style) {
    return CreateWindowEx(0, "Static", "", style, 0, 0, 10, 10, parent,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  };
  HWND dialog = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND lower = make(dialog, 7, WS_CHILD);
  HWND upper = make(dialog, 7, WS_CHILD);  // made later, above the first
  HWND grandchild = make(lower, 8, WS_CHILD);
  const long long listings = platform::ChildListings();
  EXPECT_EQ(GetDlgItem(dialog, 7), upper);
  SetWindowPos(lower, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetDlgItem(dialog, 7), lower);
  EXPECT_EQ(GetDlgItem(dialog, 8), nullptr);
  EXPECT_EQ(GetDlgItem(lower, 8), grandchild);
  EXPECT_EQ(GetDlgItem(dialog, 9), nullptr);
  EXPECT_EQ(platform::ChildListings(), listings);
  DestroyWindow(upper);
  EXPECT_EQ(GetDlgItem(dialog, 7), lower);
  DestroyWindow(dialog);
  EXPECT_EQ(GetDlgItem(dialog, 7), nullptr);
}

TEST_F(Dialogs, AWindowOpenedByADoubleClickIsActiveWithItsFocus) {
  WNDCLASS wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = OpenOnDoubleClick;
  wc.lpszClassName = "OpensOnDoubleClick";
  RegisterClass(&wc);
  HWND main = CreateWindow("OpensOnDoubleClick", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300, 600, 400, nullptr,
                           nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  for (int chosen : {0, IDCANCEL}) {
    SCOPED_TRACE(chosen);
    g_chosenFocus = chosen;
    g_opened = nullptr;
    // Beside the new window, which opens centred over the main one.
    desktop_->DoubleClick(POINT{340, 660});
    ASSERT_NE(g_opened, nullptr);
    EXPECT_EQ(GetActiveWindow(), g_opened);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), chosen ? chosen : IDC_INPUT_TEXT);
    desktop_->Type("x");
    EXPECT_EQ(GetWindowTextLength(GetDlgItem(g_opened, IDC_INPUT_TEXT)), chosen ? 0 : 1);
    DestroyWindow(g_opened);
  }
  DestroyWindow(main);
}

// The dialog's size in pixels at a display resolution, and what the DC answers for it.
struct AtResolution {
  RECT client;
  int logPixels;
  int caption, scrollBar, menu;
};

AtResolution DialogAt(int dpi) {
  platform::SetDisplayDpi(dpi);
  AtResolution out{};
  HWND dialog = CreateDialog(nullptr, MAKEINTRESOURCE(IDD_INPUT), nullptr, EndOnCommand);
  GetClientRect(dialog, &out.client);
  HDC dc = GetDC(dialog);
  out.logPixels = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(dialog, dc);
  out.caption = GetSystemMetrics(SM_CYCAPTION);
  out.scrollBar = GetSystemMetrics(SM_CXVSCROLL);
  out.menu = GetSystemMetrics(SM_CYMENU);
  DestroyWindow(dialog);
  platform::SetDisplayDpi(96);
  return out;
}

TEST_F(Dialogs, DialogsGrowWithTheDisplaysResolution) {
  AtResolution normal = DialogAt(96), high = DialogAt(144);
  EXPECT_EQ(normal.logPixels, 96);
  EXPECT_EQ(high.logPixels, 144);
  EXPECT_EQ(normal.caption, 18);
  EXPECT_EQ(high.caption, 27);
  EXPECT_EQ(normal.scrollBar, 16);
  EXPECT_EQ(high.scrollBar, 24);
  EXPECT_EQ(high.menu, 27);
  // Dialog units follow the font, so the whole dialog is about half as large again.
  EXPECT_NEAR(static_cast<double>(high.client.right) / normal.client.right, 1.5, 0.15);
  EXPECT_NEAR(static_cast<double>(high.client.bottom) / normal.client.bottom, 1.5, 0.15);
}

TEST_F(Dialogs, TabMovesThroughTabStopsAndEnterAndEscEndTheModalLoop) {
  struct Case {
    const char* what;
    std::vector<UINT> keys;
    INT_PTR result;
  } cases[] = {
      {"Enter takes the default button", {VK_RETURN}, IDOK},
      {"Esc is Cancel", {VK_ESCAPE}, IDCANCEL},
      {"Enter on a focused push button takes that button", {VK_TAB, VK_TAB, VK_RETURN}, IDCANCEL},
  };
  for (const Case& c : cases) {
    std::vector<int> focus;
    desktop_->OnModal(IDD_INPUT, [&](HWND dialog) {
      focus.push_back(GetDlgCtrlID(GetFocus()));
      for (UINT key : c.keys) {
        desktop_->Key(key);
        if (IsWindow(dialog)) focus.push_back(GetDlgCtrlID(GetFocus()));
      }
    });
    INT_PTR result = DialogBox(nullptr, MAKEINTRESOURCE(IDD_INPUT), nullptr, EndOnCommand);
    EXPECT_EQ(result, c.result) << c.what;
    ASSERT_FALSE(focus.empty()) << c.what;
    EXPECT_EQ(focus[0], IDC_INPUT_TEXT) << c.what;  // the first tab stop
    if (c.keys.size() == 3) {
      ASSERT_GE(focus.size(), 3u);
      EXPECT_EQ(std::vector<int>(focus.begin(), focus.begin() + 3), (std::vector<int>{IDC_INPUT_TEXT, IDOK, IDCANCEL}));
    }
  }
  // Shift+Tab goes backwards, wrapping to the last tab stop.
  HWND dialog = CreateDialog(nullptr, MAKEINTRESOURCE(IDD_INPUT), nullptr, EndOnCommand);
  ShowWindow(dialog, SW_SHOW);
  SetFocus(GetDlgItem(dialog, IDC_INPUT_TEXT));
  platform::InjectKey(VK_SHIFT, true);
  platform::InjectKey(VK_TAB, true);
  platform::InjectKey(VK_TAB, false);
  platform::InjectKey(VK_SHIFT, false);
  // A modeless dialog's loop: Shift is read as it was when Tab was pressed.
  ServeModeless(dialog);
  EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
  DestroyWindow(dialog);
  EXPECT_EQ(desktop_->UnexpectedModals(), 0);
}

TEST_F(Dialogs, EnterWithoutADefaultButtonIsIdOk) {
  platform::res::DialogItem items[] = {{"Edit", "", 0, 100, WS_VISIBLE | WS_TABSTOP, 0, 4, 4, 60, 12},
                                       {"Button", "Go", 0, 7, WS_VISIBLE | WS_TABSTOP, 0, 4, 20, 40, 14}};
  platform::res::DialogTemplate t{0, WS_POPUP | WS_CAPTION, 0, 0, 0, 80, 40, "No default", nullptr, 8, 0, 0, items, 2, "test"};
  desktop_->OnModal(0, [&](HWND) { desktop_->Key(VK_RETURN); });
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &t, nullptr, EndOnCommand, 0), IDOK);
}

TEST_F(Dialogs, AModalLoopWithNothingToWaitForEndsInsteadOfHanging) {
  EXPECT_EQ(DialogBox(nullptr, MAKEINTRESOURCE(IDD_INPUT), nullptr, EndOnCommand), -1);
  EXPECT_EQ(desktop_->UnexpectedModals(), 1);
}

TEST_F(Dialogs, MessageBoxIsADialogOfOursAndTheTestHookStillAnswers) {
  struct Case {
    UINT type;
    UINT key;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONINFORMATION, VK_RETURN, IDOK},
      {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, VK_RETURN, IDNO},
      {MB_YESNO, VK_RETURN, IDYES},
  };
  for (const Case& c : cases) {
    std::string caption;
    desktop_->OnModal(0, [&](HWND box) {
      char text[64];
      GetWindowText(box, text, sizeof(text));
      caption = text;
      desktop_->Key(c.key);
    });
    EXPECT_EQ(MessageBox(nullptr, "Really?", "Question", c.type), c.answer) << c.type;
    EXPECT_EQ(caption, "Question");
  }
  platform::SetMessageBoxHandler([](const char*, const char*, UINT) { return IDRETRY; });
  EXPECT_EQ(MessageBox(nullptr, "x", "y", MB_RETRYCANCEL), IDRETRY);
  platform::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(desktop_->UnexpectedModals(), 0);
}

// A list still holding the mouse from the press that opened a message box
// lets it go: the box's own button takes the click.
TEST_F(Dialogs, AWindowHoldingTheMouseLetsItGoWhenAModalDialogBegins) {
  platform::ctl::RegisterControls();
  HWND frame = CreateWindowEx(0, "STATIC", "frame", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
  HWND list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, frame, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  SetCapture(list);
  HWND heldDuringBox = list;
  desktop_->OnModal(0, [&](HWND box) {
    heldDuringBox = GetCapture();
    RECT ok{};
    GetWindowRect(GetDlgItem(box, IDOK), &ok);
    desktop_->Click(POINT{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2});
  });
  EXPECT_EQ(MessageBox(frame, "Opened.", "Link", MB_OKCANCEL | MB_DEFBUTTON2), IDOK);
  EXPECT_EQ(heldDuringBox, nullptr);
  DestroyWindow(frame);
  EXPECT_EQ(desktop_->UnexpectedModals(), 0);
}

// A modeless dialog whose command handler runs a modal dialog, during which
// the modeless one is destroyed; nothing freed is touched afterwards.
struct Outer {
  HWND hwnd = nullptr;
  bool destroyed = false;
  int afterModal = 0;
};
Outer* g_outer = nullptr;

INT_PTR CALLBACK OuterProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    DialogBox(nullptr, MAKEINTRESOURCE(IDD_INPUT), dialog, EndOnCommand);
    if (g_outer) ++g_outer->afterModal;
    SetDlgItemText(dialog, IDC_TEXT, "after");  // the window is gone: a no-op
    return TRUE;
  }
  if (message == WM_DESTROY && g_outer) g_outer->destroyed = true;
  return FALSE;
}

TEST_F(Dialogs, NestedModalInsideAModelessHandlerSurvivesTheOuterBeingDestroyed) {
  auto outer = std::make_unique<Outer>();
  g_outer = outer.get();
  outer->hwnd = CreateDialog(nullptr, MAKEINTRESOURCE(IDD_TEXT), nullptr, OuterProc);
  ASSERT_NE(outer->hwnd, nullptr);
  HWND outerHwnd = outer->hwnd;
  desktop_->OnModal(IDD_INPUT, [&](HWND inner) {
    DestroyWindow(outerHwnd);
    EndDialog(inner, IDOK);
  });
  SendMessage(outerHwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_TRUE(outer->destroyed);
  EXPECT_EQ(outer->afterModal, 1);
  EXPECT_FALSE(IsWindow(outerHwnd));
  g_outer = nullptr;
}

TEST_F(Dialogs, SnapshotOfASampleDialogIsWrittenToTheBuildFolder) {
  HWND dialog = CreateDialog(nullptr, MAKEINTRESOURCE(IDD_PASSWORD), nullptr, EndOnCommand);
  ASSERT_NE(dialog, nullptr);
  SetDlgItemText(dialog, IDC_USER_NAME, "Alice");
  ShowWindow(dialog, SW_SHOW);
  desktop_->Pump();
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  std::string path = std::string(dir ? dir : ".") + "/sample-dialog.png";
  ASSERT_TRUE(desktop_->Snapshot(dialog, path));
  platform::DibImage image;
  ASSERT_TRUE(platform::ReadPng(path.c_str(), &image));
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(image.width, r.right - r.left);
  DestroyWindow(dialog);
}

}  // namespace
