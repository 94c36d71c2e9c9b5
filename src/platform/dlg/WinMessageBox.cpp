/*
 * Answers a box by the first route that applies: its default button when unattended, the handler
 * when one is set, a modal dialog built in memory once the window manager runs, or stderr and the
 * default button. Buttons() turns the type into a list of ids, and the dialog, its default and the
 * fallback answer are taken from that list. One mutex guards the handler and the set of open
 * boxes. A new box enters the set before it reads the unattended flag, while SetBoxesUnattended()
 * sets the flag before it walks the set, so a box opening at that moment is still answered.
 */
#include "platform/dlg/WinMessageBox.h"

#include <cstdio>
#include <algorithm>
#include <string>

#include "platform/dlg/WinDialogs.h"
#include "platform/gdi/WinText.h"
#include "platform/res/WinResourceLoad.h"

namespace res = platform::res;
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace platform {
namespace {

std::mutex& HandlerMutex() {
  static std::mutex m;
  return m;
}

MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

// Boxes on screen, so that an unattended end can answer them.
constexpr UINT kAnswerUnattended = WM_APP + 0x3E7;
std::atomic<bool> g_unattended{false};
// Lives on the heap to the end of the process, so no destructor at exit takes the set from a
// thread still using it. Callers hold HandlerMutex().
std::set<HWND>& OpenBoxes() {
  static std::set<HWND>* boxes = new std::set<HWND>;
  return *boxes;
}

// The order is the row's order from left to right and what MB_DEFBUTTONn counts along. An unknown
// type gives an empty list, which keeps MessageBox() from making a dialog without buttons.
std::vector<int> Buttons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default: return {};
  }
}

const char* ButtonText(int id) {
  switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    case IDTRYAGAIN: return "&Try Again";
    case IDCONTINUE: return "&Continue";
    default: return "";
  }
}

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == kAnswerUnattended) {
    EndDialog(dialog, LOWORD(SendMessage(dialog, DM_GETDEFID, 0, 0)));
    return TRUE;
  }
  if (message == WM_DESTROY) {
    // The handle leaves the set before the window is gone, so SetBoxesUnattended() posts to no
    // dead box.
    std::lock_guard<std::mutex> lock(HandlerMutex());
    OpenBoxes().erase(dialog);
    return FALSE;
  }
  if (message == WM_INITDIALOG) {
    {
      std::lock_guard<std::mutex> lock(HandlerMutex());
      OpenBoxes().insert(dialog);
    }
    if (g_unattended) PostMessage(dialog, kAnswerUnattended, 0, 0);
    // The focus starts on the default button.
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    if (HWND button = GetDlgItem(dialog, LOWORD(def))) SetFocus(button);
    return FALSE;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == 0) {
    int id = LOWORD(wParam);
    // Esc and the close box answer Cancel only where the box has it (or
    // is a plain OK box, which Esc closes with OK).
    if (id == IDCANCEL && !GetDlgItem(dialog, IDCANCEL)) {
      // MB_YESNO has neither Cancel nor OK, so Esc is used up and the box stays open; MB_OK goes
      // on with IDOK.
      if (!GetDlgItem(dialog, IDOK) || GetDlgItem(dialog, IDNO)) return TRUE;
      id = IDOK;
    }
    EndDialog(dialog, id);
    return TRUE;
  }
  return FALSE;
}

// The box as a dialog of ours: an icon, the text, the buttons in a row.
int ShowBox(HWND owner, const char* text, const char* caption, UINT type) {
  std::vector<int> buttons = Buttons(type);
  LONG base = GetDialogBaseUnits();
  int bx = LOWORD(base), by = HIWORD(base);
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HFONT old = SelectObject(dc, font);
  RECT measure{0, 0, 300, 0};
  DrawText(dc, text, -1, &measure, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  bool icon = (type & MB_ICONMASK) != 0;
  // Pixels to dialog units, rounded up so that the text is not cut: 100 pixels at 6 per average
  // character give (400 + 5) / 6 = 67.
  auto du = [](int px, int unit, int div) { return static_cast<short>((px * div + unit - 1) / unit); };
  short textX = icon ? 40 : 8, textW = du(measure.right, bx, 4) + 2, textH = du(measure.bottom, by, 8) + 2;
  if (textH < 20) textH = 20;
  // Buttons are 50 units wide with gaps of 4, so three take 3 * 54 - 4 = 158 and need a box at
  // least 174 wide, whatever the text.
  short buttonsW = static_cast<short>(buttons.size() * 54 - 4);
  short width = static_cast<short>(std::max<int>(textX + textW + 8, buttonsW + 16));
  short buttonY = static_cast<short>(textH + 14);
  std::vector<res::DialogItem> items;
  UINT iconId = 0;
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: iconId = 32513; break;
    case MB_ICONQUESTION: iconId = 32514; break;
    case MB_ICONEXCLAMATION: iconId = 32515; break;
    case MB_ICONASTERISK: iconId = 32516; break;
    default: break;
  }
  if (icon) items.push_back(res::DialogItem{"Static", "", iconId, 0xFFFF, WS_VISIBLE | 0x3, 0, 8, 8, 21, 20});
  items.push_back(res::DialogItem{"Static", text, 0, 0xFFFF, WS_VISIBLE | 0x0800 | 0x80, 0, textX, 8, textW, textH});
  size_t def = (type & MB_DEFMASK) >> 8;
  if (def >= buttons.size()) def = 0;
  short x = static_cast<short>((width - buttonsW) / 2);
  for (size_t i = 0; i < buttons.size(); ++i) {
    DWORD style = WS_VISIBLE | WS_TABSTOP | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    items.push_back(res::DialogItem{"Button", ButtonText(buttons[i]), 0, static_cast<UINT>(buttons[i]), style, 0, x,
                                    buttonY, 50, 14});
    x = static_cast<short>(x + 54);
  }
  res::DialogTemplate t{0, static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME), 0, 0, 0, width,
                        static_cast<short>(buttonY + 21), caption, "MS Sans Serif", 8, 0, 0, items.data(),
                        static_cast<unsigned>(items.size()), "MessageBox"};
  INT_PTR answer = DialogBoxIndirectParam(nullptr, &t, owner, BoxProc, 0);
  // A loop that ended without a choice gives -1, and the box then counts as answered by its
  // default.
  if (answer < 0) return DefaultMessageBoxAnswer(type);
  return static_cast<int>(answer);
}

}  // namespace

int DefaultMessageBoxAnswer(UINT type) {
  std::vector<int> buttons = Buttons(type);
  if (buttons.empty()) return 0;
  size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons[0];
}

void SetBoxesUnattended(bool unattended) {
  g_unattended = unattended;
  if (!unattended) return;
  std::lock_guard<std::mutex> lock(HandlerMutex());
  // Posted, not sent: BoxProc() takes the same mutex at WM_DESTROY, and a send could bring it
  // there while this loop holds the lock.
  for (HWND box : OpenBoxes()) PostMessage(box, kAnswerUnattended, 0, 0);
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(HandlerMutex());
  Handler() = std::move(handler);
}

}  // namespace platform

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!text) text = "";
  if (!caption) caption = "Error";
  if (platform::g_unattended) {
    std::fprintf(stderr, "[%s] %s\n", caption, text);
    return platform::DefaultMessageBoxAnswer(type);
  }
  platform::MessageBoxHandler handler;
  {
    std::lock_guard<std::mutex> lock(platform::HandlerMutex());
    // The handler is copied and called after the lock is released, so it may itself open a box or
    // set another handler.
    handler = platform::Handler();
  }
  if (handler) return handler(text, caption, type);
  if (platform::WindowManagerStarted() && !platform::Buttons(type).empty())
    return platform::ShowBox(owner, text, caption, type);
  std::fprintf(stderr, "[%s] %s\n", caption, text);
  return platform::DefaultMessageBoxAnswer(type);
}
