// Dialogs from templates, their modal loops and keyboard rules.
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <strings.h>

#include "platform/ctl/WinControls.h"
#include "platform/dlg/DialogKeyboard.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/gdi/WinText.h"
#include "platform/res/WinResourceLoad.h"

namespace platform::dlg {

namespace {

// An entry lives from the creation of the dialog until its WM_NCDESTROY. Code works on a copy
// taken by Find and writes back through Update, so the mutex is not held while a dialog procedure
// runs.
struct Dialog {
  DLGPROC proc = nullptr;
  HWND focus = nullptr;  // the control that had the focus when the dialog was last active
  UINT templateId = 0;
  int defId = 0;
  // Tells a dialog without a default button from one whose default id is 0; DM_GETDEFID answers 0
  // for the first only.
  bool hasDefId = false;
  bool ended = false;
  // Set when RunModal starts, so it is still false during WM_INITDIALOG even for a dialog box
  // about to run its modal loop.
  bool modal = false;
  INT_PTR result = 0;
};

// Guards both Dialogs() and Units(). It is not recursive: code holding it must not call Find or
// Update, nor send a message to a dialog, because DefDlgProc takes it again.
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
// Allocated once and never freed, so windows torn down while static objects are being destroyed at
// exit can still reach the map.
std::map<HWND, Dialog>& Dialogs() {
  static auto* d = new std::map<HWND, Dialog>;
  return *d;
}

ModalStartHook g_modalHook = nullptr;
std::atomic<PreTranslateHook> g_preTranslate{nullptr};
void* g_modalContext = nullptr;

bool Find(HWND hwnd, Dialog* out) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto it = Dialogs().find(hwnd);
  if (it == Dialogs().end()) return false;
  *out = it->second;
  return true;
}

// Runs fn on the live entry with the mutex held, and does nothing for a window without an entry.
// Keep fn to the entry and local variables; a call back into the dialog functions would deadlock.
template <class Fn>
void Update(HWND hwnd, Fn fn) {
  std::lock_guard<std::mutex> lock(Mutex());
  auto it = Dialogs().find(hwnd);
  if (it != Dialogs().end()) fn(it->second);
}

// The base units of a dialog font: the average width of the letters and
// the character height, as Win32 measures them.
SIZE BaseUnits(const char* face, int points) {
  HDC dc = CreateCompatibleDC(nullptr);
  // A negative height asks for the height of the characters rather than of the cell. It is rounded
  // to the nearest pixel: 8 points at 96 DPI give (768 + 36) / 72 = 11, hence -11.
  int height = -((points > 0 ? points : 8) * DisplayDpi() + 36) / 72;
  HFONT font = CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face ? face : "MS Sans Serif");
  HFONT old = SelectObject(dc, font);
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  GetTextExtentPoint32(dc, kLetters, 52, &size);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  // A font must not be deleted while it is selected, so the old one goes back into the DC first.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  // The rounded average over 52 letters: a total width of 312 gives 312 / 26 = 12, then (12 + 1) /
  // 2 = 6.
  return SIZE{(size.cx / 26 + 1) / 2, tm.tmHeight};
}

// Turns dialog units into pixels, four units to the base width or eight to the base height. Adding
// half the divisor rounds positive values to the nearest: Scale(7, 6, 4) is (42 + 2) / 4 = 11 for
// an exact 10.5. The 64-bit product keeps large values from overflowing.
int Scale(int value, int base, int div) { return static_cast<int>((static_cast<long long>(value) * base + div / 2) / div); }

LRESULT CALLBACK DialogWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefDlgProc(hwnd, message, wParam, lParam);
}

const char* DialogClass() {
  // The initialiser of a function's static runs once, so the class is registered on the first
  // call, before the name reaches CreateWindowEx.
  static const char* name = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DialogWndProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = "#32770";
    wc.cbWndExtra = 24;
    RegisterClass(&wc);
    return "#32770";
  }();
  return name;
}

std::map<HWND, SIZE>& Units() {
  static auto* u = new std::map<HWND, SIZE>;
  return *u;
}

bool EqualNoCase(const char* a, const char* b) { return a && strcasecmp(a, b) == 0; }

// A group box or a static frame, without WS_GROUP or WS_TABSTOP.
bool Encloses(const platform::res::DialogItem& item) {
  if (item.style & (WS_GROUP | WS_TABSTOP)) return false;
  if (EqualNoCase(item.className, "Button")) return (item.style & BS_TYPEMASK) == BS_GROUPBOX;
  if (!EqualNoCase(item.className, "Static")) return false;
  // The black, gray and white frames have consecutive values, so a range test finds them; the
  // etched frame lies apart, and the filled rectangles fall outside both tests.
  DWORD type = item.style & SS_TYPEMASK;
  return (type >= SS_BLACKFRAME && type <= SS_WHITEFRAME) || type == SS_ETCHEDFRAME;
}

}  // namespace
}  // namespace platform::dlg

using namespace platform::dlg;
namespace res = platform::res;

// Builds the dialog hidden, whatever the template's WS_VISIBLE says, then its controls, then sends
// WM_INITDIALOG, and only at the end sets the focus and shows it. The user therefore doesn't see
// it half built. A null template, as from a failed lookup, gives a null handle.
HWND CreateDialogIndirectParam(HINSTANCE instance, const res::DialogTemplate* t, HWND parent, DLGPROC proc,
                               LPARAM param) {
  if (!t) return nullptr;
  platform::StartWindowManager();
  platform::ctl::RegisterControls();
  SIZE base = BaseUnits(t->fontFace, t->fontSize);
  DWORD style = t->style & ~static_cast<DWORD>(WS_VISIBLE);
  DWORD exStyle = t->exStyle | ((t->style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0);
  // The template's size is that of the client area; the frame and caption are added to it
  // afterwards.
  RECT client{0, 0, Scale(t->cx, base.cx, 4), Scale(t->cy, base.cy, 8)};
  RECT outer = client;
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  int x = Scale(t->x, base.cx, 4), y = Scale(t->y, base.cy, 8);
  int w = outer.right - outer.left, h = outer.bottom - outer.top;
  if (!(style & WS_CHILD)) {
    // Top-level dialogs are placed over their owner, centred.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (parent) GetWindowRect(parent, &area);
    // An owner from 100 to 500 and a dialog 200 wide give x = 100 + (400 - 200) / 2 = 200. The
    // template's own position counts only for child dialogs.
    x = area.left + (area.right - area.left - w) / 2;
    y = area.top + (area.bottom - area.top - h) / 2;
    // A dialog larger than its owner could come out at a negative position; the clamp keeps its
    // top left corner on the screen.
    x = std::max(0, x);
    y = std::max(0, y);
  }
  HWND dialog = CreateWindowEx(exStyle, DialogClass(), t->caption, style, x, y, w, h, parent, nullptr, instance, nullptr);
  if (!dialog) return nullptr;
  {
    std::lock_guard<std::mutex> lock(Mutex());
    // The entry can be made only once the handle is known. Messages sent while CreateWindowEx runs
    // find none, so they go to DefWindowProc and proc doesn't see them.
    Dialog& d = Dialogs()[dialog];
    d.proc = proc;
    d.templateId = t->id;
    Units()[dialog] = base;
  }
  // Uses the same height formula and fallback face as BaseUnits, so the controls' text matches the
  // units their sizes were scaled by.
  HFONT font = CreateFont(-((t->fontSize > 0 ? t->fontSize : 8) * platform::DisplayDpi() + 36) / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0,
                          DEFAULT_CHARSET, 0, 0, 0, 0, t->fontFace ? t->fontFace : "MS Sans Serif");
  HWND firstTab = nullptr;
  std::vector<HWND> enclosing;
  for (unsigned i = 0; i < t->itemCount; ++i) {
    const res::DialogItem& item = t->items[i];
    std::string text = item.text ? item.text : "";
    // Dialogs have the three-dimensional look: a control's border is the
    // sunken client edge.
    DWORD style = item.style | WS_CHILD, exStyle = item.exStyle;
    if (style & WS_BORDER) {
      style &= ~static_cast<DWORD>(WS_BORDER);
      exStyle |= WS_EX_CLIENTEDGE;
    }
    HWND control = CreateWindowEx(exStyle, item.className, text.c_str(), style,
                                  Scale(item.x, base.cx, 4), Scale(item.y, base.cy, 8), Scale(item.cx, base.cx, 4),
                                  Scale(item.cy, base.cy, 8), dialog,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
    // A control that can't be created is left out and the dialog still opens.
    if (!control) continue;
    if (item.textId && EqualNoCase(item.className, "Static")) {
      // Ids from 32512 up are the system's predefined icons, which are loaded without an instance.
      HICON icon = item.textId >= 32512 ? LoadIcon(nullptr, MAKEINTRESOURCE(item.textId))
                                        : LoadIcon(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(item.textId));
      SendMessage(control, 0x0170, reinterpret_cast<WPARAM>(icon), 0);  // STM_SETICON
    }
    // Later controls go below the earlier ones: z-order is template order.
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if ((item.style & WS_TABSTOP) && !firstTab && !(item.style & WS_DISABLED)) firstTab = control;
    if (Encloses(item)) enclosing.push_back(control);
    // With several such buttons in the template, the last one stays the default.
    if (EqualNoCase(item.className, "Button") && (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
      Update(dialog, [&](Dialog& d) {
        d.defId = static_cast<int>(item.id);
        d.hasDefId = true;
      });
  }
  // Windows here clip the windows beneath them, so the frames that enclose
  // other controls go beneath them all; they take no part in tab or group
  // order.
  for (HWND frame : enclosing) SetWindowPos(frame, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  BOOL focusDefault = TRUE;
  // Called directly, not through SendMessage, so the return value arrives unchanged: TRUE asks for
  // the focus to be set here, FALSE means proc has placed it.
  if (proc) focusDefault = static_cast<BOOL>(proc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), param));
  // proc may have destroyed the dialog while handling WM_INITDIALOG.
  if (!IsWindow(dialog)) return nullptr;
  if (focusDefault && firstTab) {
    SetFocus(firstTab);
    ShowDefaultFor(dialog, GetFocus());
  }
  if (t->style & WS_VISIBLE) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  int id = platform::ResourceId(name);
  return id < 0 ? nullptr : CreateDialogIndirectParam(instance, res::FindDialog(static_cast<UINT>(id)), parent, proc, param);
}

HWND CreateDialog(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc) {
  return CreateDialogParam(instance, name, parent, proc, 0);
}

namespace {

// Runs the dialog until EndDialog marks its entry, the window is destroyed, WM_QUIT arrives or
// ModalLoopStep answers false, then destroys it and reactivates the owner. EndDialog called as
// early as WM_INITDIALOG works too, since the mark is tested before the first message is taken.
INT_PTR RunModal(HWND dialog, HWND owner) {
  Update(dialog, [](Dialog& d) { d.modal = true; });
  // A window that holds the mouse (a list still tracking the press that
  // led here) lets it go, as when any dialog box appears, so that the
  // dialog's own buttons get the clicks.
  if (HWND held = GetCapture()) {
    SendMessage(held, WM_CANCELMODE, 0, 0);
    if (GetCapture() == held) ReleaseCapture();
  }
  // Remembered so that an owner already disabled, for instance by an outer dialog, is not enabled
  // when this one closes.
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  ShowWindow(dialog, SW_SHOWNORMAL);
  SetActiveWindow(dialog);
  if (g_modalHook) g_modalHook(dialog, platform::DialogTemplateId(dialog), g_modalContext);
  Dialog d;
  for (;;) {
    if (!Find(dialog, &d) || d.ended) break;
    MSG msg;
    if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Posted again so that the loop outside this one also sees the quit and ends.
        PostQuitMessage(static_cast<int>(msg.wParam));
        break;
      }
      if (platform::PreTranslateDialogMessage(&msg)) continue;
      if (!IsDialogMessage(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
      continue;
    }
    if (!platform::ModalLoopStep(dialog)) {
      EndDialog(dialog, -1);
      break;
    }
  }
  // Read before DestroyWindow, whose WM_NCDESTROY erases the entry. A dialog that was destroyed
  // earlier gives -1.
  INT_PTR result = Find(dialog, &d) ? d.result : -1;
  // The owner is enabled before the dialog goes away, because a disabled window can't take over
  // the activation.
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (owner && IsWindow(owner)) SetActiveWindow(GetAncestorTopLevel(owner));
  return result;
}

}  // namespace

INT_PTR DialogBoxIndirectParam(HINSTANCE instance, const res::DialogTemplate* t, HWND parent, DLGPROC proc, LPARAM param) {
  // The whole top-level window is disabled during the loop, even when the caller passes one of its
  // children.
  HWND owner = parent ? GetAncestorTopLevel(parent) : nullptr;
  HWND dialog = CreateDialogIndirectParam(instance, t, owner, proc, param);
  if (!dialog) return -1;
  return RunModal(dialog, owner);
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc, LPARAM param) {
  int id = platform::ResourceId(name);
  if (id < 0) return -1;
  return DialogBoxIndirectParam(instance, res::FindDialog(static_cast<UINT>(id)), parent, proc, param);
}

INT_PTR DialogBox(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc) {
  return DialogBoxParam(instance, name, parent, proc, 0);
}

// Only records the result and the end; a modal dialog is destroyed by RunModal once control is
// back in its loop. The calling thread's queue is woken, so call this on the thread that runs the
// loop.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  bool found = false, modal = false;
  Update(dialog, [&](Dialog& d) {
    found = true;
    modal = d.modal;
    d.ended = true;
    d.result = result;
  });
  if (!found) return FALSE;
  if (!modal) ShowWindow(dialog, SW_HIDE);  // a modeless dialog's owner destroys it
  else platform::WakeThreadQueue(GetCurrentThreadId());
  return TRUE;
}

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog d;
  // d is a snapshot from before proc runs; what proc changes in the entry during this message
  // doesn't show in it.
  if (!Find(dialog, &d)) return DefWindowProc(dialog, message, wParam, lParam);
  // WM_NCDESTROY is kept from proc, so the entries are erased whatever proc would answer.
  if (d.proc && message != WM_NCDESTROY) {
    // Cleared first, so a proc that returns TRUE without storing a result answers 0 and not a
    // value left by an earlier message.
    SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
    INT_PTR handled = d.proc(dialog, message, wParam, lParam);
    if (handled) {
      switch (message) {
        // For these messages the return value of proc is itself the answer, such as the brush for
        // WM_CTLCOLORDLG.
        case WM_CTLCOLORDLG: case WM_INITDIALOG: case WM_GETDLGCODE: return handled;
        default: return IsWindow(dialog) ? GetWindowLongPtr(dialog, DWLP_MSGRESULT) : 0;
      }
    }
  }
  switch (message) {
    case DM_GETDEFID:
      return d.hasDefId ? MAKELRESULT(d.defId, DC_HASDEFID) : 0;
    case DM_SETDEFID: {
      Update(dialog, [&](Dialog& x) {
        x.defId = static_cast<int>(wParam);
        x.hasDefId = true;
      });
      ShowDefaultFor(dialog, GetFocus());
      return TRUE;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(dialog, f)) Update(dialog, [&](Dialog& x) { x.focus = f; });
      } else {
        SendMessage(dialog, WM_NCACTIVATE, TRUE, 0);
        HWND f = d.focus && IsWindow(d.focus) ? d.focus : GetNextDlgTabItem(dialog, nullptr, FALSE);
        HWND now = GetFocus();
        // A focus already inside the dialog, perhaps just set by proc, is left alone.
        if (!(now && IsChild(dialog, now))) SetFocus(f ? f : dialog);
      }
      return 0;
    case WM_SETFOCUS: {
      HWND f = d.focus && IsWindow(d.focus) ? d.focus : GetNextDlgTabItem(dialog, nullptr, FALSE);
      if (f) SetFocus(f);
      return 0;
    }
    case WM_CLOSE:
      // Closing the window counts as pressing Cancel, so it is proc that decides whether the
      // dialog ends.
      PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    case WM_NEXTDLGCTL: {
      // With lParam set, wParam is the control itself; otherwise a nonzero wParam means the
      // previous tab stop and zero the next.
      HWND next = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
      if (next) SetDialogFocus(dialog, next);
      return 0;
    }
    case WM_NCDESTROY: {
      std::lock_guard<std::mutex> lock(Mutex());
      Dialogs().erase(dialog);
      Units().erase(dialog);
      return 0;
    }
    default:
      return DefWindowProc(dialog, message, wParam, lParam);
  }
}

HWND GetDlgItem(HWND dialog, int id) { return platform::ChildWithId(dialog, id); }

int GetDlgCtrlID(HWND control) { return static_cast<int>(GetWindowLong(control, GWLP_ID)); }

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowText(c, text) : FALSE;
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) {
    // Leaves an empty string for a missing control; GetDlgItemInt relies on this, as its buffer
    // starts uninitialised.
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return static_cast<UINT>(GetWindowText(c, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemText(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  char buf[64];
  GetDlgItemText(dialog, id, buf, sizeof(buf));
  char* end = nullptr;
  long long v = std::strtoll(buf, &end, 10);
  // The whole text must be a number: "12a" and an empty text fail, and so does "-5" when isSigned
  // is false. Since failure also returns 0, only translated tells it from a real zero.
  bool ok = end != buf && *end == '\0' && (isSigned || v >= 0);
  if (translated) *translated = ok;
  return ok ? static_cast<UINT>(v) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessage(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? static_cast<UINT>(SendMessage(c, BM_GETCHECK, 0, 0)) : 0;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  // A missing control answers 0, which the caller can't tell from a control's own 0.
  return c ? SendMessage(c, message, wParam, lParam) : 0;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  if (!rect) return FALSE;
  SIZE base;
  {
    std::lock_guard<std::mutex> lock(Mutex());
    // Uses the units measured at creation, so the result fits the dialog's own font. With a base
    // of 6 by 13, {0, 0, 50, 14} becomes {0, 0, 75, 23}.
    auto it = Units().find(dialog);
    if (it == Units().end()) return FALSE;
    base = it->second;
  }
  *rect = RECT{Scale(rect->left, base.cx, 4), Scale(rect->top, base.cy, 8), Scale(rect->right, base.cx, 4),
               Scale(rect->bottom, base.cy, 8)};
  return TRUE;
}

LONG GetDialogBaseUnits() {
  SIZE base = BaseUnits(nullptr, 8);
  return MAKELONG(base.cx, base.cy);
}

namespace platform {

void SetModalStartHook(ModalStartHook hook, void* context) {
  // RunModal calls the hook once per dialog box, after showing and activating it and before taking
  // its first message.
  g_modalHook = hook;
  g_modalContext = context;
}

void SetPreTranslateHook(PreTranslateHook hook) { g_preTranslate = hook; }

bool PreTranslateDialogMessage(MSG* msg) {
  // Loaded once, so the pointer tested is the one called even if another thread changes the hook
  // in between.
  PreTranslateHook pre = g_preTranslate.load();
  return pre && pre(msg);
}

UINT DialogTemplateId(HWND dialog) {
  Dialog d;
  return Find(dialog, &d) ? d.templateId : 0;
}

}  // namespace platform
