/*
 * Keeps the line a chat participant is typing and how it should look, and passes both on to the
 * pane that shows him. Bytes gather in m_line and go to the pane as they come; NewLine hands the
 * finished line to the session's transcript. Setters store the participant's own style even while
 * a session setting hides it, and getters work out which one counts. While frozen, text stays off
 * the pane, and SetFrozen can replay it from the transcript.
 */
#include "peer/BCChatParticipant.h"

#include <algorithm>

#include "data/BCContact.h"
#include "data/BCUtil.h"
#include "net/BCTcpSocket.h"
#include "peer/BCChatLink.h"
#include "peer/BCChatPaneLink.h"
#include "peer/BCChatSession.h"

namespace {
constexpr int kLineReserve = 500;
constexpr int kLowestHeight = 1;
constexpr int kHighestHeight = 999;
}  // namespace

BCChatParticipant::BCChatParticipant(BCPeerAddress* address, BCChatSession* session)
    : m_address(address), m_session(session) {
  m_line.reserve(kLineReserve);
  if (session) {
    m_style = session->OwnStyle();
    m_backColour = session->GetBackColour();
  }
}

BCChatParticipant::BCChatParticipant(BCPeerAddress* address) : m_address(address), m_session(nullptr) {
  m_line.reserve(kLineReserve);
}

BCChatParticipant::~BCChatParticipant() {
  // The link goes first: TakeLink compares the socket's peer with m_address and detaches it, so
  // the address must not be deleted yet. A participant that is its own session does not delete the
  // address.
  delete TakeLink();
  if (m_session != this) delete m_address;
}

void BCChatParticipant::AttachLink(BCTcpSocket* link) { m_link = link; }

// The caller owns the returned socket. A chat link that already names another participant keeps
// that one.
BCTcpSocket* BCChatParticipant::TakeLink() {
  BCTcpSocket* link = m_link;
  m_link = nullptr;
  if (!link) return nullptr;
  if (BCChatLink* chat = ChatLinkOf(link); chat && chat->GetParticipant() == this) chat->SetParticipant(nullptr);
  // The address is the participant's, never the socket's.
  if (link->GetPeer() == m_address) link->TakePeer();
  return link;
}

DWORD BCChatParticipant::GetUin() const { return m_address ? m_address->m_number : 0; }

// Never returns null, which lets the output pane build strings from it; "" stands for a missing
// address or name.
const char* BCChatParticipant::GetName() const {
  return m_address && m_address->m_displayName ? m_address->m_displayName : "";
}

void BCChatParticipant::SetName(const char* name) {
  if (m_address) ReplaceString(&m_address->m_displayName, StrDupOrNull(name));
}

std::string BCChatParticipant::CurrentText() const { return std::string(m_line.begin(), m_line.end()); }

bool BCChatParticipant::Overridden() const { return m_session && m_session->Settings().overrideFormat; }

bool BCChatParticipant::AutoColoured() const { return m_session && m_session->AutoColoursActive(); }

void BCChatParticipant::WakeSession(int force) const {
  if (m_session) m_session->WakeUp(force);
}

// --- the virtual operations ------------------------------------------------------------

bool BCChatParticipant::ShowsNameBar() const { return (m_session && m_session->Settings().nameBars) || !m_focus; }

COLORREF BCChatParticipant::GetTextColour() const {
  // Automatic colours win over the override, and the override over the participant's own colour; a
  // negative index means no automatic colour.
  if (AutoColoured() && m_colourIndex >= 0) return m_session->AutoColour(m_colourIndex);
  if (Overridden()) return m_session->OwnStyle().colour;
  return m_style.colour;
}

COLORREF BCChatParticipant::GetBackColour() const {
  return Overridden() ? m_session->GetBackColour() : m_backColour;
}

BCChatStyle BCChatParticipant::GetStyle() const {
  BCChatStyle style = Overridden() ? m_session->OwnStyle() : m_style;
  style.colour = GetTextColour();
  return style;
}

void BCChatParticipant::ApplyStyleToView(int) {
  if (!m_pane) return;
  m_pane->ApplyStyleToAll(this, GetStyle());
  m_pane->SetBackColour(this, GetBackColour());
}

void BCChatParticipant::SetTextColour(COLORREF colour) {
  m_style.colour = colour;
  if (m_pane && !Overridden() && !AutoColoured()) m_pane->SetTextColour(this, colour);
}

void BCChatParticipant::SetFontHeight(int points, int) {
  // A height of 0 becomes 1, and 2000 becomes 999.
  m_style.height = std::clamp(points, kLowestHeight, kHighestHeight);
  if (m_pane && !Overridden()) m_pane->SetFontHeight(this, m_style.height);
}

void BCChatParticipant::SetEffects(DWORD effects, int) {
  m_style.effects = effects & CHAT_EFFECTS_ALL;
  if (m_pane && !Overridden()) m_pane->SetEffects(this, m_style.effects);
}

void BCChatParticipant::SetFont(const char* face, BYTE charset, BYTE pitch, int) {
  m_style.SetFace(face);
  m_style.charset = charset;
  m_style.pitch = pitch;
  if (m_pane && !Overridden()) m_pane->SetFont(this, m_style.face, charset, pitch);
}

void BCChatParticipant::SetBackColour(COLORREF colour) {
  m_backColour = colour;
  if (m_pane && !IsFrozen() && !Overridden()) m_pane->SetBackColour(this, colour);
}

void BCChatParticipant::Beep() {
  WakeSession(1);
  if (m_session && m_session->Settings().enableSounds) PlaySoundEvent("ZELChatPage");
}

void BCChatParticipant::SetFocusOff() {
  // Set before the pane is called, because its ShowNameBar asks ShowsNameBar, which reads m_focus.
  m_focus = 0;
  if (m_pane) m_pane->SetFocusOff(this);
}

void BCChatParticipant::SetFocusOn() {
  m_focus = 1;
  if (m_pane) m_pane->SetFocusOn(this);
}

void BCChatParticipant::AddToLine(BYTE byte) {
  // A full line is ended before the byte is added, so m_line stays within CHAT_LONGEST_LINE and
  // the byte opens the next line.
  if (static_cast<int>(m_line.size()) >= CHAT_LONGEST_LINE) NewLine();
  m_line.push_back(byte);
}

void BCChatParticipant::PutChar(BYTE byte, int count) {
  for (int i = 0; i < count; ++i) {
    AddToLine(byte);
    if (m_pane && !IsFrozen()) m_pane->PutChar(this, byte);
  }
  if (!IsFrozen()) WakeSession(0);
}

void BCChatParticipant::PutText(const char* text) {
  if (!text) return;
  for (const char* p = text; *p; ++p) AddToLine(static_cast<BYTE>(*p));
  if (m_pane && !IsFrozen()) m_pane->PutText(this, text);
  if (!IsFrozen()) WakeSession(0);
}

void BCChatParticipant::ClearBuffer(int all) {
  if (m_pane) m_pane->Clear(this);
  if (all) {
    m_line.clear();
    return;
  }
  // Flushed before the marking, so that the unfinished line is in the transcript by then; a replay
  // skips cleared lines.
  FlushLine();
  if (m_session) m_session->Transcript().MarkCleared(this);
}

void BCChatParticipant::FocusInput() {
  if (m_session) m_session->FocusInput();
}

// --- lines ----------------------------------------------------------------------------------

void BCChatParticipant::DropLastChar() {
  // Removes a whole UTF-8 character: a two-byte é loses both bytes. The length must not exceed the
  // line's size, or the subtraction would wrap.
  int n = Utf8LastCharLength(m_line.data(), static_cast<int>(m_line.size()));
  m_line.resize(m_line.size() - static_cast<size_t>(n));
}

void BCChatParticipant::Backspace() {
  // Noted before the drop, so that with an empty line the pane is not asked to delete from the
  // line above.
  bool had = !m_line.empty();
  DropLastChar();
  if (had && m_pane && !IsFrozen()) m_pane->Backspace(this);
  WakeSession(0);
}

void BCChatParticipant::NewLine() {
  // The pane comes before the flush, because the output pane's NewLine reads CurrentText, which
  // FlushLine empties. While frozen, only the transcript gets the line.
  if (m_pane && !IsFrozen()) {
    m_pane->NewLine(this);
    WakeSession(1);
  }
  FlushLine();
}

void BCChatParticipant::FlushLine() {
  if (m_session) m_session->AddTranscriptLine(this, m_line);
  m_line.clear();
}

void BCChatParticipant::SetPane(BCChatPaneLink* pane, int apply) {
  m_pane = pane;
  if (pane && apply) ApplyStyleToView(Overridden());
}

void BCChatParticipant::SetColourIndex(int index) {
  m_colourIndex = index;
  if (m_pane) m_pane->SetTextColour(this, GetTextColour());
}

void BCChatParticipant::SetFrozen(int on, int replay) {
  if (on) {
    // The open line is ended before the mark is taken, so the replay starts behind it. With 12
    // lines at the freeze and 15 at the thaw, indexes 12 to 14 are looked through.
    if (!m_line.empty()) NewLine();
    m_freezeMark = m_session ? m_session->Transcript().Count() : 0;
    return;
  }
  int mark = m_freezeMark;
  m_freezeMark = -1;
  if (!replay || mark < 0 || !m_pane || !m_session) return;
  m_pane->SetBackColour(this, GetBackColour());
  const BCChatTranscript& t = m_session->Transcript();
  for (int i = mark; i < t.Count(); ++i) {
    const BCChatLine& line = t.At(i);
    if (line.participant != this || line.cleared) continue;
    m_pane->PutText(this, line.text.c_str());
    m_pane->NewLine(this);
  }
  // Text typed since the last line end is still open, so it goes out without a NewLine.
  std::string current = CurrentText();
  if (!current.empty()) m_pane->PutText(this, current.c_str());
}
