/*
 * Shows chat text in rich edit controls and turns the user's typing into session calls. The base
 * view writes at the end of its text only, with the participant's style set at the insertion
 * point, and scrolls when lines are added. The input editor adds the keyboard: key-down handles
 * the shortcuts, and WM_CHAR hands each character to the session before the control inserts it.
 * Formats travel both ways, from the session's style into the control, and after a backspace from
 * the control back into the session. The line editor keeps just the last line of a pasted text.
 */
#include "peer/BCChatOutputView.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "peer/BCChatSession.h"
#include "platform/afx/AfxMenu.h"
#include "platform/gdi/WinText.h"
#include "platform/system/WinClipboard.h"
#include "platform/wm/WinWindowManager.h"

namespace {

constexpr UINT kVkComma = 188;
constexpr UINT kVkPeriod = 190;
constexpr UINT kVkDelete = 46;
constexpr UINT kVkBackspace = 8;
constexpr UINT kVkInsert = 45;
constexpr int kVisibleLines = 5;
constexpr UINT kEnter = 13;
constexpr UINT kBackspace = 8;
constexpr long kPastTheEnd = 0x7FFFFFFF;

bool CtrlHeld() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }
bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

}  // namespace

CHARFORMAT ChatFormat(const BCChatStyle& style, LONG points) {
  CHARFORMAT f{};
  f.cbSize = sizeof f;
  // The control takes over only the fields named in this mask. The effects are masked as well, so
  // no bits beyond the chat's own reach it.
  f.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET;
  f.dwEffects = style.effects & CHAT_EFFECTS_ALL;
  // The control measures height in twips, twenty to a point, so 12 points become 240.
  f.yHeight = points * CHAT_TWIPS_PER_POINT;
  f.crTextColor = style.colour;
  f.bCharSet = style.charset;
  f.bPitchAndFamily = style.pitch;
  std::snprintf(f.szFaceName, sizeof f.szFaceName, "%s", style.face);
  return f;
}

// --- the output view -----------------------------------------------------------------

BOOL BCChatOutputView::CreateView(DWORD style, CWnd* parent) {
  RECT none{0, 0, 0, 0};
  if (!Create(style | WS_CHILD | WS_VISIBLE, none, parent, IDC_CHAT_TEXT)) return FALSE;
  SetOptions(ECOOP_OR, ECO_AUTOVSCROLL | ECO_AUTOHSCROLL | ECO_WANTRETURN);
  if (IsReadOnlyView()) SetReadOnly(TRUE);
  return TRUE;
}

// Leaves the selection at the end as a side effect. For "ab", a break and "c" the text length says
// 5, but the last position is 4 where the control stores a break as one character.
long BCChatOutputView::TextEnd() {
  // The text's length counts each break twice; a position past the end is
  // taken back to it.
  SetSel(kPastTheEnd, kPastTheEnd);
  long from = 0, to = 0;
  GetSel(from, to);
  return to;
}

void BCChatOutputView::MoveToEnd() {
  long end = TextEnd();
  SetSel(end, end);
}

void BCChatOutputView::SetFormatAtEnd(const CHARFORMAT& format) {
  MoveToEnd();
  // SetSelectionCharFormat takes a non-const reference, hence the copy. With nothing selected, the
  // format applies to the text inserted next at this place.
  CHARFORMAT f = format;
  SetSelectionCharFormat(f);
}

void BCChatOutputView::ScrollCaret() {
  int lines = GetLineCount();
  int first = GetFirstVisibleLine();
  if (lines - first > kVisibleLines) LineScroll(lines - first - kVisibleLines);
}

void BCChatOutputView::PutChar(BYTE byte) {
  char text[2] = {static_cast<char>(byte), 0};
  AppendText(text);
}

void BCChatOutputView::AppendText(const char* text) {
  // The count is compared after the insertion, so the view scrolls only when the text has gained a
  // line, by a break or by wrapping.
  int before = GetLineCount();
  MoveToEnd();
  ReplaceSel(text);
  if (GetLineCount() != before) ScrollCaret();
}

void BCChatOutputView::Backspace() {
  long end = TextEnd();
  // In an empty view there is nothing to take back, and end - 1 would be negative.
  if (end <= 0) return;
  SetSel(end - 1, end);  // the control widens it to the whole character
  ReplaceSel("");
  ScrollCaret();
}

void BCChatOutputView::NewLine() {
  MoveToEnd();
  ReplaceSel("\r\n");
  ScrollCaret();
  // The next line starts in the participant's current style, whatever format the text before the
  // break had.
  if (m_participant) {
    BCChatStyle s = m_participant->GetStyle();
    SetFormatAtEnd(ChatFormat(s, s.height));
  }
}

void BCChatOutputView::Clear() {
  // 0 to -1 selects the whole text, which the empty string then replaces.
  SetSel(0, -1);
  ReplaceSel("");
  if (!m_participant) return;
  BCChatStyle s = m_participant->GetStyle();
  // The control's default format uses the fixed default size, while the insertion point gets the
  // participant's own height, so the two may differ after a clear.
  CHARFORMAT base = ChatFormat(s, CHAT_DEFAULT_POINTS);
  SetDefaultCharFormat(base);
  SetFormatAtEnd(ChatFormat(s, s.height));
}

void BCChatOutputView::ShowContextMenu() {
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  long from = 0, to = 0;
  GetSel(from, to);
  // Copy is greyed when the selection is empty.
  menu.AppendMenu(MF_STRING | (from != to ? 0 : MF_GRAYED), ID_CHAT_COPY, "Copy");
  menu.AppendMenu(MF_STRING | (CanPasteText() ? 0 : MF_GRAYED), ID_CHAT_PASTE, "Paste");
  POINT at;
  GetCursorPos(&at);
  // The chosen item comes back to this window as WM_COMMAND and is handled in OnCommand.
  menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

BOOL BCChatOutputView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_RBUTTONUP) ShowContextMenu();
  return CRichEditCtrl::OnWndMsg(message, wParam, lParam, result);
}

BOOL BCChatOutputView::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_CHAT_COPY) {
    Copy();
    return TRUE;
  }
  return CRichEditCtrl::OnCommand(wParam, lParam);
}

// --- the input editor --------------------------------------------------------------------

BCChatInputEdit::BCChatInputEdit(BCChatSession* session) : BCChatOutputView(session), m_session(session) {}

BOOL BCChatInputEdit::CanPasteText() const { return IsClipboardFormatAvailable(CF_TEXT); }

// Names the keys whose WM_KEYUP is kept from the control, to match those that OnKeyDown takes.
// Delete is always among them, Insert only with Shift, the rest only with Ctrl.
bool BCChatInputEdit::IsShortcutKey(UINT key) const {
  if (key == kVkDelete) return true;
  if (key == kVkInsert && ShiftHeld()) return true;
  if (!CtrlHeld()) return false;
  switch (key) {
    case 'V': case 'B': case 'I': case 'U': case 'S': case kVkComma: case kVkPeriod:
      return true;
    default:
      return false;
  }
}

void BCChatInputEdit::PasteClipboard(int repeat) {
  std::string text;
  // An unreadable or empty clipboard changes nothing, neither in the session nor in the view.
  if (!platform::ClipboardText(m_hWnd, &text) || text.empty()) return;
  for (int i = 0; i < repeat; ++i) m_session->PasteText(text.c_str());
  AppendText(text.c_str());
}

bool BCChatInputEdit::OnKeyDown(UINT key) {
  bool ctrl = CtrlHeld();
  // Tested before the Ctrl block, since Shift+Insert pastes without Ctrl.
  if ((ctrl && key == 'V') || (ShiftHeld() && key == kVkInsert)) {
    PasteClipboard(1);
    return true;
  }
  if (ctrl) {
    switch (key) {
      case kVkComma:
        m_session->StepFontSize(-1);
        return true;
      case kVkPeriod:
        m_session->StepFontSize(1);
        return true;
      case 'B':
        m_session->SetBold(!m_session->IsBold());
        return true;
      case 'I':
        m_session->SetItalic(!m_session->IsItalic());
        return true;
      case 'U':
        m_session->SetUnderline(!m_session->IsUnderline());
        return true;
      case 'S':
        m_session->SetSleeping(true);
        // The session may have no window yet or any more; the sleeping state is set either way.
        if (HWND w = m_session->GetWindow()) ::ShowWindow(w, SW_MINIMIZE);
        return true;
      default:
        break;
    }
  }
  // Text changes at its end only, so Delete is swallowed.
  if (key == kVkDelete) return true;
  // The caret may have been moved by a click. It goes back to the end, so the control's own
  // handling, which still follows, removes the last character.
  if (key == kVkBackspace) MoveToEnd();
  return false;
}

// After a backspace the caret may stand in text written in an earlier style. The session takes
// that style over, so the next character is sent as it will look here. Each property is set only
// where it differs, which spares the session needless changes.
void BCChatInputEdit::AdoptFormatAtCaret() {
  CHARFORMAT f{};
  f.cbSize = sizeof f;
  GetSelectionCharFormat(f);
  const BCChatStyle& own = m_session->OwnStyle();
  if (f.crTextColor != own.colour) m_session->SetTextColour(f.crTextColor);
  if ((f.dwEffects & CHAT_EFFECTS_ALL) != own.effects) m_session->SetEffects(f.dwEffects & CHAT_EFFECTS_ALL, 1);
  // Twips are divided back into whole points, so 240 gives 12; a height of 0 is ignored.
  if (f.yHeight / CHAT_TWIPS_PER_POINT != own.height && f.yHeight > 0)
    m_session->SetFontHeight(f.yHeight / CHAT_TWIPS_PER_POINT, 1);
  if (!own.SameFont(f.szFaceName, f.bCharSet, f.bPitchAndFamily))
    m_session->SetFont(f.szFaceName, f.bCharSet, f.bPitchAndFamily, 1);
}

void BCChatInputEdit::OnCharacter(UINT character, int repeat) {
  MoveToEnd();
  // The session takes bytes, so a character outside ASCII needs several calls: U+00E9 goes out as
  // C3 and then A9.
  for (char byte : platform::EncodeUtf8(static_cast<char32_t>(character))) m_session->TypeKey(static_cast<BYTE>(byte), repeat);
}

BOOL BCChatInputEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_CHAR: {
      UINT c = static_cast<UINT>(wParam);
      // Ctrl+B, I, S, U and V were handled on key-down.
      if (CtrlHeld() && (c == 2 || c == 9 || c == 19 || c == 21 || c == 22)) {
        *result = 0;
        return TRUE;
      }
      // The low word of lParam counts the repeats of a held key; a message with 0 there still
      // counts as one.
      int repeat = static_cast<int>(lParam & 0xFFFF);
      OnCharacter(c, repeat > 0 ? repeat : 1);
      // The control changes its text here, so the format steps below must come after it: they act
      // on the caret's new place.
      BOOL handled = BCChatOutputView::OnWndMsg(message, wParam, lParam, result);
      if (c == kEnter) {
        SetFormatAtEnd(ChatFormat(m_session->OwnStyle(), m_session->OwnStyle().height));
        AfterEnter();
      } else if (c == kBackspace) {
        AdoptFormatAtCaret();
      }
      return handled;
    }
    case WM_KEYDOWN:
      // A shortcut ends here and never reaches the control, which might have its own meaning for
      // the key.
      if (OnKeyDown(static_cast<UINT>(wParam))) {
        *result = 0;
        return TRUE;
      }
      break;
    case WM_KEYUP:
      if (IsShortcutKey(static_cast<UINT>(wParam))) {
        *result = 0;
        return TRUE;
      }
      break;
    default:
      break;
  }
  return BCChatOutputView::OnWndMsg(message, wParam, lParam, result);
}

BOOL BCChatInputEdit::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == ID_CHAT_PASTE) {
    PasteClipboard(1);
    return TRUE;
  }
  return BCChatOutputView::OnCommand(wParam, lParam);
}

// --- the IRC input line -----------------------------------------------------------------

void BCChatLineEdit::AppendText(const char* text) {
  // Only what follows the last break is kept, as the line holds no breaks: "one", a break and
  // "two" leaves "two", and a text ending in a break leaves nothing.
  const char* last = text;
  for (const char* p = text; *p; ++p)
    if (*p == '\r' || *p == '\n') last = p + 1;
  BCChatOutputView::AppendText(last);
}

void BCChatLineEdit::Clear() {
  // Emptying the text changes its size, and the control would notify its parent with a resize
  // request. The event is masked for the clearing and switched on again afterwards, whether or not
  // it was on before.
  SetEventMask(GetEventMask() & ~ENM_REQUESTRESIZE);
  BCChatOutputView::Clear();
  SetEventMask(GetEventMask() | ENM_REQUESTRESIZE);
}
