/*
 * Shows chat text in a rich-edit control, under a name bar where there is one, and carries out
 * what a participant asks of its pane. CreatePane makes the window, OnCreate builds the children
 * through the virtual CreateTextControl and CreateNameBar, and sizes reach them later through
 * OnSize and Layout. Changes to the format of coming text are made at its end. The variants
 * further down choose their own text control, and the shared output pane ignores single characters
 * and prints whole lines.
 */
#include "peer/BCChatPane.h"

#include <string>

#include "peer/BCChatCodes.h"
#include "peer/BCChatNameBar.h"
#include "peer/BCChatSession.h"
#include "peer/BCChatUserList.h"

BEGIN_MESSAGE_MAP(BCChatPane, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

BCChatPane::BCChatPane(BCChatParticipant* participant, HWND relay) : m_participant(participant), m_relay(relay) {}

// PostNcDestroy runs this after the child windows have gone with the pane's own, so only their C++
// objects are left to free. Either may be null.
BCChatPane::~BCChatPane() {
  delete m_nameBar;
  delete m_text;
}

// The pane starts with no size and is laid out when its parent moves it. A failed creation also
// ends in PostNcDestroy, which deletes the pane, so the caller must not touch it after FALSE.
BOOL BCChatPane::CreatePane(CWnd* parent, UINT id) {
  RECT none{0, 0, 0, 0};
  return CreateEx(0, nullptr, "", WS_CHILD | WS_CLIPCHILDREN, none, parent, id);
}

// The bar's own visibility: a pane laid out while it is still hidden shows
// its bar later.
bool BCChatPane::BarShown() const {
  return m_nameBar && (::GetWindowLong(m_nameBar->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

BCChatChildDialog* BCChatPane::CreateNameBar(HWND relay) { return new BCChatNameBar(m_participant, relay); }

int BCChatPane::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  m_text = CreateTextControl();
  // Without a text control the pane is useless, so its creation fails; the name bar below is
  // optional, and some variants return null for it.
  if (!m_text) return -1;
  m_nameBar = CreateNameBar(m_relay);
  if (m_nameBar && m_nameBar->CreateChild(this)) {
    m_nameBarHeight = m_nameBar->GetHeight();
    m_nameBar->ShowWindow(m_participant->ShowsNameBar() ? SW_SHOW : SW_HIDE);
  } else {
    delete m_nameBar;
    m_nameBar = nullptr;
  }
  BCChatStyle s = m_participant->GetStyle();
  CHARFORMAT base = ChatFormat(s, CHAT_DEFAULT_POINTS);
  m_text->SetDefaultCharFormat(base);
  m_text->SetFormatAtEnd(ChatFormat(s, s.height));
  m_text->SetBackgroundColor(FALSE, m_participant->GetBackColour());
  return 0;
}

// The bar takes the top and the text the rest: a client area of 300 by 200 with a 24-high bar
// leaves the text 300 by 176. If only 20 are there, the text gets 0 and not -4.
void BCChatPane::Layout() {
  RECT r{};
  GetClientRect(&r);
  int top = 0;
  if (BarShown()) {
    m_nameBar->MoveWindow(0, 0, r.right, m_nameBarHeight);
    m_nameBar->Arrange(r.right);
    top = m_nameBarHeight;
  }
  if (m_text) m_text->MoveWindow(0, top, r.right, r.bottom - top > 0 ? r.bottom - top : 0);
}

void BCChatPane::OnSize(UINT type, int, int) {
  if (type != SIZE_RESTORED && type != SIZE_MAXIMIZED) return;
  Layout();
  if (m_text) m_text->MoveToEnd();
}

BOOL BCChatPane::OnCommand(WPARAM wParam, LPARAM lParam) { return CWnd::OnCommand(wParam, lParam); }

// Compares the bar's real state with what the participant wants, so a repeated call changes
// nothing. Layout must follow the switch, because it reads the new visibility to place the text.
void BCChatPane::ShowNameBar() {
  if (!m_nameBar) return;
  bool shown = BarShown();
  if (shown == m_participant->ShowsNameBar()) return;
  m_nameBar->ShowWindow(shown ? SW_HIDE : SW_SHOW);
  Layout();
}

// Only the fields named in the mask take effect, so callers may leave the rest zeroed. The caret
// goes to the end first, or the format would land on whatever the user has selected.
void BCChatPane::SetAtEnd(DWORD mask, const CHARFORMAT& values) {
  if (!m_text) return;
  CHARFORMAT f = values;
  f.cbSize = sizeof f;
  f.dwMask = mask;
  m_text->MoveToEnd();
  m_text->SetSelectionCharFormat(f);
}

void BCChatPane::PutChar(BCChatParticipant*, BYTE byte) {
  if (m_text) m_text->PutChar(byte);
}

void BCChatPane::PutText(BCChatParticipant*, const char* text) { AppendText(text); }

void BCChatPane::SetTextColour(BCChatParticipant*, COLORREF colour) {
  CHARFORMAT f{};
  f.crTextColor = colour;
  SetAtEnd(CFM_COLOR, f);
}

void BCChatPane::SetFontHeight(BCChatParticipant*, int points) {
  CHARFORMAT f{};
  f.yHeight = points * CHAT_TWIPS_PER_POINT;
  SetAtEnd(CFM_SIZE, f);
}

void BCChatPane::SetEffects(BCChatParticipant*, DWORD effects) {
  CHARFORMAT f{};
  f.dwEffects = effects & CHAT_EFFECTS_ALL;
  // All four bits are in the mask so that effects left out are switched off: CFE_BOLD alone also
  // ends italic, underline and strikeout.
  SetAtEnd(CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT, f);
}

void BCChatPane::SetFont(BCChatParticipant*, const char* face, BYTE charset, BYTE pitch) {
  BCChatStyle s;
  s.SetFace(face);
  s.charset = charset;
  s.pitch = pitch;
  SetAtEnd(CFM_FACE | CFM_CHARSET, ChatFormat(s, s.height));
}

void BCChatPane::ApplyStyleAtCaret(BCChatParticipant*, const BCChatStyle& style) {
  if (m_text) m_text->SetFormatAtEnd(ChatFormat(style, style.height));
}

void BCChatPane::SetBackColour(BCChatParticipant*, COLORREF colour) {
  if (m_text) m_text->SetBackgroundColor(FALSE, colour);
}

void BCChatPane::ApplyStyleToAll(BCChatParticipant*, const BCChatStyle& style) {
  if (!m_text) return;
  CHARFORMAT f = ChatFormat(style, style.height);
  m_text->SetSel(0, -1);
  m_text->SetSelectionCharFormat(f);
  m_text->SetFormatAtEnd(f);
}

void BCChatPane::ScrollToEnd(BCChatParticipant*) {
  if (!m_text) return;
  m_text->MoveToEnd();
  int lines = m_text->GetLineCount();
  if (lines > 5) m_text->LineScroll(lines - 5);
}

void BCChatPane::SetFocusOff(BCChatParticipant*) {
  if (m_nameBar) m_nameBar->ShowFocusOff();
  ShowNameBar();
}

void BCChatPane::SetFocusOn(BCChatParticipant*) {
  if (m_nameBar) m_nameBar->ShowFocusOn();
  ShowNameBar();
}

void BCChatPane::NewLine(BCChatParticipant*) {
  if (m_text) m_text->NewLine();
}

void BCChatPane::Backspace(BCChatParticipant*) {
  if (m_text) m_text->Backspace();
}

void BCChatPane::WriteName(const char*) {}

void BCChatPane::AppendText(const char* text) {
  if (m_text) m_text->AppendText(text);
}

void BCChatPane::Clear(BCChatParticipant*) {
  if (m_text) m_text->Clear();
}

void BCChatPane::FocusText() {
  if (m_text) ::SetFocus(m_text->m_hWnd);
}

// --- the variants ----------------------------------------------------------------------------

namespace {

template <typename View, typename... Args>
BCChatOutputView* MakeView(CWnd* parent, DWORD style, Args... args) {
  // The object exists before its window, so a view whose window fails is deleted here, and
  // OnCreate turns the null into a failed pane.
  auto* view = new View(args...);
  if (view->CreateView(style, parent)) return view;
  delete view;
  return nullptr;
}

constexpr DWORD kMultiLine = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL;

}  // namespace

BCChatOutputView* BCChatMemberPane::CreateTextControl() {
  return MakeView<BCChatReadOnlyView>(this, kMultiLine, m_participant);
}

BCChatOwnPane::BCChatOwnPane(BCChatSession* session, HWND relay) : BCChatPane(session, relay), m_session(session) {}

BCChatChildDialog* BCChatOwnPane::CreateNameBar(HWND relay) {
  return new BCChatOwnBar(m_participant, relay);
}

BCChatOutputView* BCChatOwnPane::CreateTextControl() {
  return MakeView<BCChatInputEdit>(this, kMultiLine | WS_TABSTOP, m_session);
}

// --- the IRC output pane ----------------------------------------------------------------------

BCChatOutputPane::BCChatOutputPane(BCChatSession* session) : BCChatPane(session, nullptr), m_session(session) {}

BCChatOutputView* BCChatOutputPane::CreateTextControl() {
  return MakeView<BCChatReadOnlyView>(this, kMultiLine, static_cast<BCChatParticipant*>(m_session));
}

void BCChatOutputPane::Redraw(BCChatParticipant* who) {
  if (m_users) m_users->RedrawEntry(who);
}

void BCChatOutputPane::SetTextColour(BCChatParticipant* who, COLORREF) { Redraw(who); }
void BCChatOutputPane::SetFocusOff(BCChatParticipant* who) { Redraw(who); }
void BCChatOutputPane::SetFocusOn(BCChatParticipant* who) { Redraw(who); }

void BCChatOutputPane::SetBackColour(BCChatParticipant* who, COLORREF colour) {
  // The pane is shared, so only the session's own background counts here; likewise ApplyStyleToAll
  // reformats the text for the session alone and just redraws the list entry for others.
  if (who != m_session) return;
  if (m_text) m_text->SetBackgroundColor(FALSE, colour);
  if (m_users) m_users->SetBackColour(colour);
}

void BCChatOutputPane::ApplyStyleToAll(BCChatParticipant* who, const BCChatStyle& style) {
  Redraw(who);
  if (who == m_session) BCChatPane::ApplyStyleToAll(who, style);
}

// Prints in the writer's style and then goes back to the session's for what follows. A null
// participant gets the session's style, but name and text must not be null: "guest" and "hi" give
// "<guest> hi" and a line break.
void BCChatOutputPane::ShowLine(BCChatParticipant* who, const char* name, const char* text) {
  if (!m_text) return;
  BCChatStyle s = who ? who->GetStyle() : m_session->GetStyle();
  m_text->SetFormatAtEnd(ChatFormat(s, s.height));
  std::string line = std::string("<") + name + "> " + text + "\r\n";
  m_text->AppendText(line.c_str());
  BCChatStyle own = m_session->GetStyle();
  m_text->SetFormatAtEnd(ChatFormat(own, own.height));
}

void BCChatOutputPane::NewLine(BCChatParticipant* who) {
  // Reads the participant's unfinished line, so this must be called before that line is emptied,
  // as BCChatParticipant::NewLine does.
  ShowLine(who, who->GetName(), who->CurrentText().c_str());
}

void BCChatOutputPane::WriteName(const char* name) {
  std::string text = std::string("<") + name + "> ";
  AppendText(text.c_str());
}

// --- the IRC input pane ---------------------------------------------------------------------------

BCChatInputPane::BCChatInputPane(BCChatSession* session, HWND chatWindow)
    : BCChatPane(session, nullptr), m_session(session), m_chatWindow(chatWindow) {}

BCChatOutputView* BCChatInputPane::CreateTextControl() {
  BCChatOutputView* view = MakeView<BCChatLineEdit>(this, WS_TABSTOP, m_session);
  // Without this event bit the control sends no EN_REQUESTRESIZE for OnWndMsg to pass on; the OR
  // keeps the events already asked for.
  if (view) view->SetEventMask(view->GetEventMask() | ENM_REQUESTRESIZE);
  return view;
}

void BCChatInputPane::SetFontHeight(BCChatParticipant* who, int points) {
  BCChatPane::SetFontHeight(who, points);
  if (m_text) m_text->RequestResize();
}

void BCChatInputPane::AppendText(const char* text) {
  if (m_text) m_text->AppendText(text);  // the line editor keeps only the last line
}

BOOL BCChatInputPane::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  return BCChatPane::OnChildNotify(message, wParam, lParam, result);
}

BOOL BCChatInputPane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The control notifies its parent, this pane, which posts the wanted height to the chat
    // window: a rectangle from 2 to 26 gives 24. Posting lets the notification finish before the
    // window acts on it.
    if (header && header->code == EN_REQUESTRESIZE) {
      const auto* resize = reinterpret_cast<const REQRESIZE*>(lParam);
      ::PostMessage(m_chatWindow, WM_CHAT_SET_HEIGHT, static_cast<WPARAM>(resize->rc.bottom - resize->rc.top), 0);
      *result = 0;
      return TRUE;
    }
  }
  return BCChatPane::OnWndMsg(message, wParam, lParam, result);
}
