// The keyboard of dialogs: IsDialogMessage, the tab and group orders and
// access keys.
#include "platform/dlg/DialogKeyboard.h"

#include <algorithm>
#include <string>
#include <vector>

#include <strings.h>

#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/gdi/WinText.h"

namespace platform::dlg {

namespace {

DWORD Style(HWND c) { return static_cast<DWORD>(GetWindowLong(c, GWL_STYLE)); }
bool IsVisibleEnabled(HWND c) { return IsWindowVisible(c) && IsWindowEnabled(c); }
bool IsTabStop(HWND c) { return (Style(c) & WS_TABSTOP) && IsVisibleEnabled(c); }
LRESULT DialogCode(HWND c, const MSG* msg = nullptr) {
  return SendMessage(c, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}
bool IsPushButton(LRESULT code) { return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

// A child page (WS_EX_CONTROLPARENT, which DS_CONTROL gives a dialog) is
// not a control: its controls take their places in the dialog's orders.
bool IsControlParent(HWND c) { return (GetWindowLong(c, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0; }

void Collect(HWND parent, std::vector<HWND>* out) {
  for (HWND c : ChildrenInZOrder(parent)) {
    if (!IsControlParent(c)) out->push_back(c);
    else if (IsVisibleEnabled(c)) Collect(c, out);
  }
}

// The dialog's controls in tab order: z-order, the controls of a visible
// page in the place of the page.
std::vector<HWND> Controls(HWND dialog) {
  std::vector<HWND> all;
  Collect(dialog, &all);
  return all;
}

// Where a window stands among the controls: its own place, or that of the
// control it is part of (the edit of a combo box); -1 for none.
long PlaceOf(const std::vector<HWND>& all, HWND dialog, HWND hwnd) {
  for (HWND w = hwnd; w && w != dialog; w = GetParent(w)) {
    auto at = std::find(all.begin(), all.end(), w);
    if (at != all.end()) return at - all.begin();
    if (!(Style(w) & WS_CHILD)) break;
  }
  return -1;
}

// The next control after the place (before it with previous), wrapping
// round, that passes the test; from a place of -1 the search starts at the
// first (last) control.
template <class Test>
HWND Search(const std::vector<HWND>& all, long place, bool previous, Test test) {
  long n = static_cast<long>(all.size());
  if (place < 0) place = previous ? n : -1;
  for (long i = 1; i <= n; ++i) {
    long k = ((place + (previous ? -i : i)) % n + n) % n;
    if (test(all[static_cast<size_t>(k)])) return all[static_cast<size_t>(k)];
  }
  return nullptr;
}

bool IsClass(HWND c, const char* name) {
  char cls[32] = "";
  GetClassName(c, cls, sizeof(cls));
  return strcasecmp(cls, name) == 0;
}

char32_t Lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// The access key of a label or a button: the character after a single
// '&' of its text ("&&" is an ampersand), lower case; 0 for none.
char32_t AccessKeyOf(HWND c, LRESULT code) {
  if (!(code & (DLGC_STATIC | DLGC_BUTTON))) return 0;
  if (IsClass(c, "Static") && (Style(c) & SS_NOPREFIX)) return 0;
  int n = GetWindowTextLength(c);
  if (n <= 0) return 0;
  std::string text(static_cast<size_t>(n) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowText(c, text.data(), n + 1)));
  for (size_t pos = 0; pos + 1 < text.size(); ++pos) {
    if (text[pos] != '&') continue;
    if (text[pos + 1] == '&') {
      ++pos;
      continue;
    }
    ++pos;
    return Lower(NextCodePoint(text.data(), text.size(), &pos));
  }
  return 0;
}

// An access key: a label gives the focus to the next control in tab order
// after it; a button takes the focus and is clicked. The search starts
// after the focus, so that two controls with one key take turns. False
// when no control has the key.
bool UseAccessKey(HWND dialog, char32_t key) {
  key = Lower(key);
  std::vector<HWND> all = Controls(dialog);
  long place = PlaceOf(all, dialog, GetFocus());
  HWND target = Search(all, place, false, [key](HWND c) {
    return IsVisibleEnabled(c) && AccessKeyOf(c, DialogCode(c)) == key;
  });
  if (!target) return false;
  if (DialogCode(target) & DLGC_STATIC) {
    if (HWND next = Search(all, PlaceOf(all, dialog, target), false, IsTabStop)) SetDialogFocus(dialog, next);
    return true;
  }
  SetDialogFocus(dialog, target);
  if (IsWindow(target)) SendMessage(target, BM_CLICK, 0, 0);
  return true;
}

// The arrow keys move the focus through a group, past its labels and
// frames; an automatic radio button reached so is clicked, which checks it.
void MoveInGroup(HWND dialog, HWND focus, bool previous) {
  HWND next = focus;
  for (size_t n = ChildrenInZOrder(GetParent(focus)).size(); n > 0; --n) {
    next = GetNextDlgGroupItem(dialog, next, previous);
    if (!next || next == focus) return;
    if (!(DialogCode(next) & DLGC_STATIC)) break;
  }
  SetDialogFocus(dialog, next);
  if ((DialogCode(next) & DLGC_RADIOBUTTON) && (Style(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
    SendMessage(next, BM_CLICK, 0, 0);
}

// Enter: the focused push button, else the default button (IDOK when the
// dialog has none), is clicked by its command to its dialog.
void Enter(HWND dialog) {
  HWND focus = GetFocus();
  HWND owner = dialog;
  int id;
  if (focus && IsChild(dialog, focus) && IsPushButton(DialogCode(focus))) {
    id = GetDlgCtrlID(focus);
    owner = GetParent(focus);
  } else {
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
  }
  HWND button = GetDlgItem(owner, id);
  if (button && !IsWindowEnabled(button)) return;
  SendMessage(owner, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void Escape(HWND dialog) {
  HWND cancel = GetDlgItem(dialog, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) return;
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

// A key down the focus control does not want: true when the dialog used it.
bool DialogKey(HWND dialog, const MSG* msg, LRESULT code) {
  switch (msg->wParam) {
    case VK_TAB: {
      if (code & DLGC_WANTTAB) return false;
      if (HWND next = GetNextDlgTabItem(dialog, GetFocus(), (GetKeyState(VK_SHIFT) & 0x8000) != 0))
        SetDialogFocus(dialog, next);
      return true;
    }
    case VK_RETURN: Enter(dialog); return true;
    case VK_ESCAPE: Escape(dialog); return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      if (code & DLGC_WANTARROWS) return false;
      MoveInGroup(dialog, GetFocus(), msg->wParam == VK_LEFT || msg->wParam == VK_UP);
      return true;
    default: return false;
  }
}

// The characters of the dialog's keys are the dialog's too; a character
// that a control without DLGC_WANTCHARS would get is an access key.
bool DialogChar(HWND dialog, const MSG* msg, LRESULT code) {
  switch (msg->wParam) {
    case '\t': return !(code & DLGC_WANTTAB);
    case '\r':
    case 0x1B: return true;
    default: return !(code & DLGC_WANTCHARS) && msg->wParam > ' ' && UseAccessKey(dialog, static_cast<char32_t>(msg->wParam));
  }
}

bool Handled(HWND dialog, const MSG* msg) {
  switch (msg->message) {
    case WM_SYSCHAR: return UseAccessKey(dialog, static_cast<char32_t>(msg->wParam));
    case WM_KEYDOWN:
    case WM_CHAR: {
      LRESULT code = DialogCode(msg->hwnd, msg);
      if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
      return msg->message == WM_KEYDOWN ? DialogKey(dialog, msg, code) : DialogChar(dialog, msg, code);
    }
    default: return false;
  }
}

}  // namespace

void SetDialogFocus(HWND dialog, HWND control) {
  if (DialogCode(control) & DLGC_HASSETSEL) SendMessage(control, EM_SETSEL, 0, -1);
  SetFocus(control);
  if (IsWindow(dialog)) ShowDefaultFor(dialog, GetFocus());
}

void ShowDefaultFor(HWND dialog, HWND focus) {
  HWND target = nullptr;
  if (focus && IsChild(dialog, focus) && IsPushButton(DialogCode(focus))) {
    target = focus;
  } else {
    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) target = GetDlgItem(dialog, LOWORD(def));
  }
  for (HWND c : Controls(dialog)) {
    LRESULT code = DialogCode(c);
    DWORD type = Style(c) & BS_TYPEMASK;
    if (!IsPushButton(code) || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON)) continue;
    bool emphasis = c == target;
    if (emphasis != ((code & DLGC_DEFPUSHBUTTON) != 0))
      SendMessage(c, BM_SETSTYLE, emphasis ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

}  // namespace platform::dlg

using namespace platform::dlg;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all = Controls(dialog);
  return Search(all, PlaceOf(all, dialog, control), previous != FALSE, IsTabStop);
}

// A group runs from a control with WS_GROUP to the control before the next
// one with it, in z-order, among the control's siblings.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  HWND parent = control && IsChild(dialog, control) ? GetParent(control) : dialog;
  std::vector<HWND> children = platform::ChildrenInZOrder(parent);
  auto at = std::find(children.begin(), children.end(), control);
  if (at == children.end()) return GetNextDlgTabItem(dialog, control, previous);
  auto first = at;
  while (first != children.begin() && !(Style(*first) & WS_GROUP)) --first;
  auto last = at + 1;
  while (last != children.end() && !(Style(*last) & WS_GROUP)) ++last;
  std::vector<HWND> group;
  for (auto it = first; it != last; ++it)
    if (*it == control || IsVisibleEnabled(*it)) group.push_back(*it);
  auto self = std::find(group.begin(), group.end(), control);
  if (previous) return self == group.begin() ? group.back() : *(self - 1);
  return self + 1 == group.end() ? group.front() : *(self + 1);
}

// Every message of the dialog's windows is used here: the dialog's keys,
// else dispatched. A focus change on the way (a click, a handler) moves the
// default emphasis with it.
BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  // A page's keys are its dialog's (a page's own loop may ask for it).
  while (IsControlParent(dialog) && (Style(dialog) & WS_CHILD) && GetParent(dialog)) dialog = GetParent(dialog);
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  HWND before = GetFocus();
  if (!Handled(dialog, msg)) {
    TranslateMessage(msg);
    DispatchMessage(msg);
  }
  HWND after = GetFocus();
  if (after != before && IsWindow(dialog) && after && IsChild(dialog, after)) ShowDefaultFor(dialog, after);
  return TRUE;
}
