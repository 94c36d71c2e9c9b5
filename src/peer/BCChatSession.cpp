/*
 * Carries out what the local user does in a chat. A change of style or a typed key is recorded in
 * the session's own fields, sent through SendToMembers to the members with a live connection, and
 * shown in the panes and the toolbar. Finished lines go into the transcript and, while a log is
 * open, into the log file. LoadSettings has to run before the session ends, because the destructor
 * writes back whatever the fields hold then.
 */
#include "peer/BCChatSession.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "data/BCConnectionSettings.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "peer/BCChatConnection.h"
#include "peer/BCChatPaneLink.h"
#include "platform/system/WinFiles.h"
#include "platform/kernel/WinMessages.h"
#include "ui/BCColorMenuItem.h"

// Must stay in ascending order: StepFontSize takes the first size it meets above or below the
// current one.
const int kChatFontSizes[CHAT_SIZES] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

namespace {

constexpr char kSettingsKey[] = "ZEL Chat";
// The palette entry behind each auto colour slot: slot 7, for example, takes entry 12. Entries 8
// to 11 are not used.
constexpr int kAutoPalette[CHAT_AUTO_COLOURS] = {0, 1, 2, 3, 4, 5, 6, 12, 7, 13, 14, 15, 16, 17, 18, 19};
// A channel must differ by more than this: 100 is not enough, 101 is.
constexpr int kContrast = 100;
constexpr DWORD kWidestList = 100;
constexpr int kTitleEllipsis = 3;
constexpr char kRule[] = "--------------------------------------";
constexpr BYTE kKeyBackspace = 8;
constexpr BYTE kKeyEnter = 13;
constexpr BYTE kKeyBell = 7;
constexpr BYTE kFirstPasteByte = 20;
constexpr BYTE kHighBit = 0x80;

int Channel(COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// One channel is enough: against black, a pure 0x80 blue contrasts (128), while a 0x40 grey does
// not (64 in each channel).
bool Contrasts(COLORREF a, COLORREF b) {
  for (int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > kContrast) return true;
  return false;
}

// The text sits in asctime's static buffer, which the next call overwrites, and it ends with its
// own newline. That is why the formats below can put a rule right after it.
const char* Now() {
  std::time_t now = std::time(nullptr);
  return std::asctime(std::localtime(&now));
}

// A relative name lives in the owner's data folder.
std::string HostFileName(const std::string& name) {
  // A leading slash or backslash or a drive such as "C:" makes a name absolute. An empty name
  // counts as relative.
  bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
  if (absolute) return platform::HostPath(name.c_str());
  return platform::DataDir() + "/" + platform::HostPath(name.c_str());
}

// A lead byte of 0xE2 gives 3. A stray continuation byte (0x80 to 0xBF) gives 1, so a caller still
// moves forward.
int UtfLength(BYTE lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }

}  // namespace

// The settings must not be null, since the base class is handed the address record inside them.
BCChatSession::BCChatSession(HWND window, BCConnectionSettings* settings, const char* ownerKeyPath)
    : BCChatParticipant(&settings->m_address), m_window(window), m_connection(settings),
      m_keyPath(ownerKeyPath ? ownerKeyPath : "") {
  // The base constructor used here gets no session, so the session enters itself as its own.
  m_session = this;
  m_backColour = 0;
  // Gives each slot a palette colour first; LoadSettings later replaces only those that were
  // stored.
  ReadAutoColours();
}

// The participants point back to this session, so they are deleted here in the body, while the
// transcript and the other fields still exist.
BCChatSession::~BCChatSession() {
  SaveSettings();
  WriteLog(0, nullptr);
  for (BCChatParticipant* p : m_members) delete p;
  for (BCChatParticipant* p : m_pending) delete p;
  m_members.clear();
  m_pending.clear();
}

// Calls send for each member whose link is a BCChatConnection. A member with no link or a link of
// another type is passed over, and pending participants are not reached at all. An except of 0
// leaves nobody out. The callback must not add or remove members, as the list is being walked.
template <typename Send>
void BCChatSession::SendToMembers(Send send, DWORD except) const {
  for (BCChatParticipant* member : m_members) {
    if (except && member->GetUin() == except) continue;
    if (auto* c = dynamic_cast<BCChatConnection*>(member->GetLink())) send(c);
  }
}

// From here on UpdateTitle leaves the window's text alone, and the registry lists the session
// under this room name.
void BCChatSession::MakeOwnRoom(const char* name) {
  m_ownRoom = true;
  m_roomName = name ? name : "";
}

// --- the local user's style -------------------------------------------------------------

bool BCChatSession::ShowsNameBar() const { return m_settings.nameBars != 0; }
COLORREF BCChatSession::GetTextColour() const { return m_style.colour; }
COLORREF BCChatSession::GetBackColour() const { return m_backColour; }
BCChatStyle BCChatSession::GetStyle() const { return m_style; }

// The argument has no effect: the local user's text is shown in his own style either way.
void BCChatSession::ApplyStyleToView(int) {
  if (!m_pane) return;
  m_pane->ApplyStyleToAll(this, m_style);
  m_pane->SetBackColour(this, m_backColour);
}

// While the override is on, members are shown in the local user's format, so each change of that
// format must be applied to them again.
void BCChatSession::RefreshOverride() {
  if (m_settings.overrideFormat) SetOverrideFormat(1);
}

void BCChatSession::SetOverrideFormat(int on) {
  m_settings.overrideFormat = on ? 1 : 0;
  for (BCChatParticipant* member : m_members) member->ApplyStyleToView(on);
  if (m_toolbar) m_toolbar->ShowOverrideFormat(on);
  // The output pane is restyled only on switching on; on switching off, only the members' own
  // ApplyStyleToView runs.
  if (on && InIrcLayout() && m_outputPane) m_outputPane->ApplyStyleToAll(this, m_style);
}

// The other style setters follow the same order: store, send, show, then refresh. RefreshOverride
// comes last because it applies the stored style, which must be the new one by then.
void BCChatSession::SetTextColour(COLORREF colour) {
  m_style.colour = colour;
  SendToMembers([&](BCChatConnection* c) { c->SendTextColour(colour); });
  if (m_pane) m_pane->SetTextColour(this, colour);
  if (InIrcLayout() && m_outputPane) m_outputPane->SetTextColour(this, colour);
  RefreshOverride();
}

void BCChatSession::SetFontHeight(int points, int notify) {
  // An unchanged size is neither sent nor drawn again, but the toolbar is still told if the caller
  // asks for it.
  if (points != m_style.height) {
    m_style.height = points;
    SendToMembers([&](BCChatConnection* c) { c->SendFontHeight(static_cast<DWORD>(points)); });
    if (m_pane) m_pane->SetFontHeight(this, points);
    if (m_toolbar && notify) m_toolbar->ShowFontHeight(points);
    RefreshOverride();
  } else if (m_toolbar && notify) {
    m_toolbar->ShowFontHeight(points);
  }
}

void BCChatSession::SetEffects(DWORD effects, int notify) {
  // Bits outside CHAT_EFFECTS_ALL are dropped before the value is stored, so the members are not
  // sent them either.
  m_style.effects = effects & CHAT_EFFECTS_ALL;
  SendToMembers([&](BCChatConnection* c) { c->SendEffects(m_style.effects); });
  if (m_pane) m_pane->SetEffects(this, m_style.effects);
  if (m_toolbar && notify) m_toolbar->ShowEffects(m_style.effects);
  RefreshOverride();
}

void BCChatSession::SetFont(const char* face, BYTE charset, BYTE pitch, int notify) {
  m_style.SetFace(face);
  m_style.charset = charset;
  m_style.pitch = pitch;
  // Sends the stored face, not the argument, so that members get the name just as SetFace kept it.
  SendToMembers([&](BCChatConnection* c) { c->SendFont(m_style.face, charset, pitch); });
  if (m_pane) m_pane->SetFont(this, m_style.face, charset, pitch);
  if (m_toolbar && notify) m_toolbar->ShowFont(m_style.face, charset, pitch);
  RefreshOverride();
}

void BCChatSession::SetBackColour(COLORREF colour) {
  m_backColour = colour;
  SendToMembers([&](BCChatConnection* c) { c->SendBackColour(colour); });
  if (m_pane) m_pane->SetBackColour(this, colour);
  if (InIrcLayout() && m_outputPane) m_outputPane->SetBackColour(this, colour);
  RefreshOverride();
}

// Changes only its own bit and leaves the other effects as they are. SetEffects then stores, sends
// and shows the result; italic and underline work the same way.
void BCChatSession::SetBold(int on) {
  SetEffects(on ? (m_style.effects | CHAT_EFFECT_BOLD) : (m_style.effects & ~CHAT_EFFECT_BOLD), 1);
}
void BCChatSession::SetItalic(int on) {
  SetEffects(on ? (m_style.effects | CHAT_EFFECT_ITALIC) : (m_style.effects & ~CHAT_EFFECT_ITALIC), 1);
}
void BCChatSession::SetUnderline(int on) {
  SetEffects(on ? (m_style.effects | CHAT_EFFECT_UNDERLINE) : (m_style.effects & ~CHAT_EFFECT_UNDERLINE), 1);
}

// Moves to the nearest listed size, even from one that is not in the list: from 13, up gives 14
// and down gives 12. At 72 a step up does nothing, as does a step down at 8. A direction of 0
// counts as down.
void BCChatSession::StepFontSize(int direction) {
  int current = m_style.height;
  if (direction > 0) {
    for (int size : kChatFontSizes) {
      if (size > current) {
        SetFontHeight(size, 1);
        return;
      }
    }
    return;
  }
  // Walks from the largest size, so the first one below the current size is also the nearest.
  for (int i = CHAT_SIZES - 1; i >= 0; --i) {
    if (kChatFontSizes[i] < current) {
      SetFontHeight(kChatFontSizes[i], 1);
      return;
    }
  }
}

// --- what the user does -------------------------------------------------------------

void BCChatSession::PlayPage() const {
  if (m_settings.enableSounds) PlaySoundEvent("ZELChatPage");
}

void BCChatSession::Beep() {
  SendToMembers([](BCChatConnection* c) { c->SendBeep(); });
  PlayPage();
}

void BCChatSession::SetFocusOff() {
  // Recorded even when the user does not send his focus; the setting only holds back the message.
  m_focus = 0;
  if (m_settings.sendFocus) SendToMembers([](BCChatConnection* c) { c->SendFocusOff(); });
}

void BCChatSession::SetFocusOn() {
  m_focus = 1;
  if (m_settings.sendFocus) SendToMembers([](BCChatConnection* c) { c->SendFocusOn(); });
}

void BCChatSession::SendFocusOffTo(BCChatParticipant* member) {
  if (auto* c = dynamic_cast<BCChatConnection*>(member->GetLink())) c->SendFocusOff();
}

void BCChatSession::EnterLine() {
  if (InIrcLayout() && m_outputPane) m_outputPane->NewLine(this);
  FlushLine();
}

// Applies the key to the local line first, then sends the same key and count, so that the members
// can repeat the edit on their side. Control keys without a branch here return before the send.
void BCChatSession::TypeKey(BYTE key, int count) {
  if (key == kKeyBackspace) {
    for (int i = 0; i < count; ++i) DropLastChar();
  } else if (key == kKeyEnter) {
    for (int i = 0; i < count; ++i) EnterLine();
  } else if (key == kKeyBell) {
    // The bell adds nothing to the line, but it still goes out as a key below.
    PlayPage();
  } else if (key >= CHAT_FIRST_TEXT_BYTE || (key & kHighBit)) {
    for (int i = 0; i < count; ++i) m_line.push_back(key);
  } else {
    return;
  }
  SendToMembers([&](BCChatConnection* c) { c->SendKey(key, count); });
}

void BCChatSession::TypeText(const char* utf8) {
  for (const char* p = utf8; p && *p; ++p) TypeKey(static_cast<BYTE>(*p), 1);
}

// Sends a paste line by line as whole texts instead of key by key. What follows the last return is
// sent too but not flushed, so it stays in the current line and the user can type on.
void BCChatSession::PasteText(const char* text) {
  if (!text) return;
  // Kept apart from m_line, which may already hold typed keys that the members have received.
  std::string pasteLine;
  const auto* bytes = reinterpret_cast<const BYTE*>(text);
  size_t length = std::strlen(text);
  for (size_t i = 0; i < length;) {
    BYTE b = bytes[i];
    if (b == '\r') {
      if (!pasteLine.empty()) SendToMembers([&](BCChatConnection* c) { c->SendText(pasteLine.c_str()); });
      // The text goes out before the Enter that ends it; an empty line sends only the Enter.
      SendToMembers([](BCChatConnection* c) { c->SendKey(kKeyEnter, 1); });
      FlushLine();
      pasteLine.clear();
      ++i;
      continue;
    }
    // Line feeds are dropped here, so "\r\n" ends one line and not two. Tabs go the same way.
    if (b < kFirstPasteByte) {
      ++i;
      continue;
    }
    // Whole characters only, and never past the paste line's room.
    size_t n = std::min(static_cast<size_t>(UtfLength(b)), length - i);
    // Counted in bytes: at 999, a two-byte character would make 1001, so the paste stops there and
    // the 999 are sent. The limit holds for one line, but reaching it ends the whole paste, later
    // lines included.
    if (pasteLine.size() + n > static_cast<size_t>(CHAT_PASTE_LIMIT)) break;
    pasteLine.append(text + i, n);
    m_line.insert(m_line.end(), bytes + i, bytes + i + n);
    i += n;
    if (pasteLine.size() == static_cast<size_t>(CHAT_PASTE_LIMIT)) break;
  }
  if (!pasteLine.empty()) SendToMembers([&](BCChatConnection* c) { c->SendText(pasteLine.c_str()); });
}

void BCChatSession::ClearBuffer(int all) {
  BCChatParticipant::ClearBuffer(all);
  if (!all) return;
  m_transcript.Clear();
  // Also ends the members' frozen state, since IsFrozen only tests the mark.
  for (BCChatParticipant* member : m_members) member->ResetFreezeMark();
}

void BCChatSession::FocusInput() {
  if (m_pane) m_pane->FocusText();
}

// --- the members ---------------------------------------------------------------------

bool BCChatSession::HasParticipant(DWORD uin) const {
  // 0 stands for a peer without a number; several of those may be present, and they must not match
  // each other.
  if (!uin) return false;
  auto holds = [uin](const BCChatParticipant* p) { return p->GetUin() == uin; };
  return std::any_of(m_members.begin(), m_members.end(), holds) ||
         std::any_of(m_pending.begin(), m_pending.end(), holds);
}

// The number of the first participant decides. If it has one, only the numbers are compared; if
// not, IP and connect port must both agree. Without an address on either side the answer is false.
bool BCChatSession::SameParticipant(const BCChatParticipant* a, const BCChatParticipant* b) {
  const BCPeerAddress* x = a->GetAddress();
  const BCPeerAddress* y = b->GetAddress();
  if (!x || !y) return false;
  if (x->m_number) return x->m_number == y->m_number;
  return x->m_ip == y->m_ip && x->m_connectPort == y->m_connectPort;
}

// Ask this before the participant is put into a list, or it will match itself.
bool BCChatSession::IsKnownParticipant(const BCChatParticipant* p) const {
  auto same = [p](const BCChatParticipant* q) { return SameParticipant(p, q); };
  return std::any_of(m_pending.begin(), m_pending.end(), same) ||
         std::any_of(m_members.begin(), m_members.end(), same);
}

// Looks at the members only: a pending participant is not found, although HasParticipant knows
// him.
BCChatParticipant* BCChatSession::FindMember(DWORD uin) const {
  for (BCChatParticipant* p : m_members)
    if (uin && p->GetUin() == uin) return p;
  return nullptr;
}

void BCChatSession::SendKickRequest(DWORD uin) {
  // The last argument leaves out the user the request is about.
  SendToMembers([&](BCChatConnection* c) { c->SendKickRequest(uin); }, uin);
}

// The counts travel as single bytes and so must stay within 255. The other members get the result
// with the number, while the member himself gets a message of his own.
void BCChatSession::SendKicked(DWORD uin, int votesFor, int votesAgainst) {
  auto f = static_cast<BYTE>(votesFor);
  auto a = static_cast<BYTE>(votesAgainst);
  SendToMembers([&](BCChatConnection* c) { c->SendKicked(uin, f, a); }, uin);
  if (BCChatParticipant* target = FindMember(uin))
    if (auto* c = dynamic_cast<BCChatConnection*>(target->GetLink())) c->SendYouAreKicked(f, a);
}

void BCChatSession::SendNotKicked(DWORD uin, int votesFor, int votesAgainst) {
  auto f = static_cast<BYTE>(votesFor);
  auto a = static_cast<BYTE>(votesAgainst);
  SendToMembers([&](BCChatConnection* c) { c->SendNotKicked(uin, f, a); }, uin);
}

void BCChatSession::SendLeaveToAll() {
  SendToMembers([](BCChatConnection* c) { c->SendLeave(); });
}

// The vote goes to the requester alone. If he has left or has no connection, it is dropped.
void BCChatSession::SendVote(DWORD requester, DWORD target, bool yes) {
  BCChatParticipant* r = FindMember(requester);
  auto* c = r ? dynamic_cast<BCChatConnection*>(r->GetLink()) : nullptr;
  if (!c) return;
  if (yes) {
    c->SendVoteFor(target);
  } else {
    c->SendVoteAgainst(target);
  }
}

void BCChatSession::SendWaitTo(BCChatParticipant* member) {
  if (auto* c = dynamic_cast<BCChatConnection*>(member->GetLink())) c->SendCode12();
}

// --- settings ----------------------------------------------------------------------------

void BCChatSession::ReadAutoColours() {
  // Also sets the use counts to 0, so it belongs at the start, before any slot is given out.
  for (int i = 0; i < CHAT_AUTO_COLOURS; ++i) m_autoColours[i] = {GetPaletteColor(kAutoPalette[i]), 0};
}

// Fills the fields directly: nothing is sent to members or shown in a pane. Where a value is read
// under an if, a missing entry leaves the field as it was.
void BCChatSession::LoadSettings() {
  BCRegKey key;
  if (!key.OpenJoined(HKEY_CURRENT_USER, m_keyPath.c_str(), kSettingsKey)) return;
  DWORD value = 0;
  if (key.ReadDword("Pen Color", &value)) m_style.colour = value;
  if (key.ReadDword("Back Color", &value)) m_backColour = value;
  key.ReadDword("State", &m_settings.state);
  key.ReadBool("Send Focus", &m_settings.sendFocus);
  key.ReadBool("Enable Sounds", &m_settings.enableSounds);
  key.ReadBool("Name Bars", &m_settings.nameBars);
  key.ReadBool("Always On Top", &m_settings.alwaysOnTop);
  key.ReadBool("AutoColor", &m_settings.autoColour);
  key.ReadBool("OverRide Format", &m_settings.overrideFormat);
  key.ReadBool("Show Toolbar", &m_settings.showToolbar);
  key.ReadBool("ChatStyle Reminder", &m_settings.styleReminder);
  key.ReadBool("ChatStyle", &m_settings.chatStyle);
  key.ReadDword("ChatStyle Counter", &m_settings.styleCounter);
  char text[CHAT_FILE_NAME_LIMIT] = {};
  // The read is limited to the size of the face field, not of the larger buffer.
  if (key.ReadString("New Font Name", text, static_cast<int>(sizeof m_style.face))) m_style.SetFace(text);
  if (key.ReadDword("Char Set", &value)) m_style.charset = static_cast<BYTE>(value);
  if (key.ReadDword("Font Pitch", &value)) m_style.pitch = static_cast<BYTE>(value);
  if (key.ReadDword("New Font Height", &value)) m_style.height = static_cast<LONG>(value);
  if (key.ReadDword("Font Effects", &value)) m_style.effects = value & CHAT_EFFECTS_ALL;
  if (key.ReadString("New LogFile name", text, sizeof text)) m_settings.logFile = text;
  // A stored width of 250 comes back as 100.
  if (key.ReadDword("IRCListWidth", &value)) m_settings.ircListWidth = std::min(value, kWidestList);
  if (key.ReadString("New SaveFile name", text, sizeof text)) m_settings.saveFile = text;
  for (int i = 0; i < CHAT_AUTO_COLOURS; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "AutoColor %d", i);
    if (key.ReadDword(name, &value)) m_autoColours[i].colour = value;
  }
}

// "ChatStyle" and "ChatStyle Reminder" are not written here: SaveChatStyle and
// SetChatStyleReminder store them. Without an owner key path nothing is saved.
void BCChatSession::SaveSettings() {
  BCRegKey key;
  if (m_keyPath.empty() || !key.CreateJoined(HKEY_CURRENT_USER, m_keyPath.c_str(), kSettingsKey)) return;
  key.WriteDword("Pen Color", m_style.colour);
  key.WriteDword("Back Color", m_backColour);
  key.WriteDword("State", m_settings.state);
  key.WriteBool("Send Focus", m_settings.sendFocus);
  key.WriteBool("Enable Sounds", m_settings.enableSounds);
  key.WriteBool("Name Bars", m_settings.nameBars);
  key.WriteBool("Always On Top", m_settings.alwaysOnTop);
  key.WriteBool("AutoColor", m_settings.autoColour);
  key.WriteBool("OverRide Format", m_settings.overrideFormat);
  key.WriteBool("Show Toolbar", m_settings.showToolbar);
  key.WriteDword("ChatStyle Counter", m_settings.styleCounter);
  key.WriteString("New Font Name", m_style.face);
  key.WriteDword("Char Set", m_style.charset);
  key.WriteDword("Font Pitch", m_style.pitch);
  key.WriteDword("New Font Height", static_cast<DWORD>(m_style.height));
  key.WriteDword("Font Effects", m_style.effects);
  key.WriteString("New LogFile name", m_settings.logFile.c_str());
  key.WriteDword("IRCListWidth", m_settings.ircListWidth);
  key.WriteString("New SaveFile name", m_settings.saveFile.c_str());
  for (int i = 0; i < CHAT_AUTO_COLOURS; ++i) {
    char name[24];
    std::snprintf(name, sizeof name, "AutoColor %d", i);
    key.WriteDword(name, m_autoColours[i].colour);
  }
}

void BCChatSession::SaveChatStyle() {
  RegWriteBoolAt(HKEY_CURRENT_USER, m_keyPath.c_str(), kSettingsKey, "ChatStyle", m_settings.chatStyle);
}

void BCChatSession::SaveChatStyleCounter() {
  RegWriteDwordAt(HKEY_CURRENT_USER, m_keyPath.c_str(), kSettingsKey, "ChatStyle Counter", m_settings.styleCounter);
}

// Changes the value in memory only; SaveChatStyleCounter or SaveSettings stores it.
void BCChatSession::ResetChatStyleCounter() { m_settings.styleCounter = 0; }

void BCChatSession::SetChatStyleReminder(int on) {
  m_settings.styleReminder = on ? 1 : 0;
  RegWriteBoolAt(HKEY_CURRENT_USER, m_keyPath.c_str(), kSettingsKey, "ChatStyle Reminder", m_settings.styleReminder);
}

// --- transcript, log and title --------------------------------------------------------------

void BCChatSession::LogLine(const BCChatLine& line) {
  if (!m_log) return;
  // Flushed after each line, so the file is up to date while the chat runs. The first failure
  // closes the log; later lines are then skipped and IsLogging answers false.
  if (!line.WriteTo(m_log) || std::fflush(m_log) != 0) {
    std::fclose(m_log);
    m_log = nullptr;
  }
}

void BCChatSession::AddTranscriptLine(BCChatParticipant* participant, const std::vector<BYTE>& line) {
  // The reference points at the line inside the transcript, so it is used at once, before another
  // Add could move the lines.
  const BCChatLine& added = m_transcript.Add(participant, participant->GetName(), std::string(line.begin(), line.end()));
  LogLine(added);
}

// Stopping answers 1 even when no log was open. Starting empties an existing file of that name,
// and a null name takes the one used last.
int BCChatSession::WriteLog(int start, const char* fileName) {
  if (!start) {
    if (!m_log) return 1;
    std::fprintf(m_log, "\n%s          ZEL Chat Log file     \n Ended on %s%s\n", kRule, Now(), kRule);
    std::fclose(m_log);
    m_log = nullptr;
    return 1;
  }
  // Gives the running log its closing lines and frees its handle before m_log is replaced.
  if (m_log) WriteLog(0, nullptr);
  // Stored before the file is opened, so the new name is kept even if that fails.
  if (fileName && m_settings.logFile != fileName) m_settings.logFile = fileName;
  m_log = std::fopen(HostFileName(m_settings.logFile).c_str(), "w");
  if (!m_log) return 0;
  if (std::fprintf(m_log, "%s\n         ZEL Chat Log File\n Started on %s\n%s\n", kRule, Now(), kRule) < 0 ||
      std::fflush(m_log) != 0) {
    std::fclose(m_log);
    m_log = nullptr;
    return 0;
  }
  return 1;
}

bool BCChatSession::SaveBuffer(const char* fileName) {
  // Remembered for the next save and written with the settings; null takes the remembered name.
  if (fileName) m_settings.saveFile = fileName;
  std::FILE* file = std::fopen(HostFileName(m_settings.saveFile).c_str(), "w");
  if (!file) return false;
  bool ok = std::fprintf(file, "%s\n       ZEL Chat Save file     \n Started on %s\n%s\n", kRule, Now(), kRule) >= 0;
  for (const BCChatLine& line : m_transcript.Lines())
    if (ok) ok = line.WriteTo(file);
  if (ok) std::fprintf(file, "%s\n", kRule);
  std::fclose(file);
  return true;
}

void BCChatSession::UpdateTitle() {
  // The registry uses the title as a menu text, where a single '&' marks an access key, so "&Bob"
  // becomes "&&Bob".
  auto shown = [](const char* name) { return std::string(*name == '&' ? "&" : "") + name; };
  std::string title = shown(GetName());
  for (const BCChatParticipant* member : m_members) {
    std::string name = shown(member->GetName());
    // With 60 characters so far, a name of 7 fits (60 + 7 + 3 = 70) and one of 8 does not. The
    // first that does not fit ends the title, and shorter names after it are not tried. The user's
    // own name is not cut.
    if (title.size() + name.size() + kTitleEllipsis > static_cast<size_t>(CHAT_TITLE_LIMIT)) {
      title += "...";
      break;
    }
    title += ", " + name;
  }
  m_title = title;
  // The window of an own room keeps its text, but m_title is still brought up to date.
  if (m_window && !m_ownRoom) SetWindowText(m_window, m_title.c_str());
}

void BCChatSession::WakeUp(int force) {
  if (!m_sleeping) return;
  // In the IRC layout only a forced call wakes the window.
  if (!force && InIrcLayout()) return;
  if (m_window) {
    ShowWindow(m_window, SW_RESTORE);
    // A window that is always on top is restored without taking the foreground.
    if (!m_settings.alwaysOnTop) SetForegroundWindow(m_window);
  }
  m_sleeping = false;
}

void BCChatSession::SetLayoutState(DWORD state) {
  m_settings.state = state;
  if (state == CHAT_LAYOUT_IRC)
    for (BCChatParticipant* member : m_members) member->ResetFreezeMark();
}

// --- auto colours ------------------------------------------------------------------------------

COLORREF BCChatSession::AutoColour(int index) const {
  // The -1 of a member without a slot gives the local user's text colour.
  return index >= 0 && index < CHAT_AUTO_COLOURS ? m_autoColours[index].colour : m_style.colour;
}

// Chooses the least used colour that contrasts with the background and counts one more use for it;
// ReleaseAutoColour takes that back. Because of the <=, a tie goes to the higher slot: if all are
// unused and contrast, the first pick is 15 and the next 14. Answers -1 when no colour contrasts.
int BCChatSession::PickAutoColour() {
  int least = -1;
  int chosen = -1;
  for (int i = 0; i < CHAT_AUTO_COLOURS; ++i) {
    if (!Contrasts(m_autoColours[i].colour, m_backColour)) continue;
    if (least < 0 || m_autoColours[i].uses <= least) {
      least = m_autoColours[i].uses;
      chosen = i;
    }
  }
  if (chosen >= 0) ++m_autoColours[chosen].uses;
  return chosen;
}

void BCChatSession::ReleaseAutoColour(int index) {
  // Accepts -1, and stops at 0, which matters once SetAutoColourActive(0) has cleared the counts.
  if (index >= 0 && index < CHAT_AUTO_COLOURS && m_autoColours[index].uses > 0) --m_autoColours[index].uses;
}

void BCChatSession::SetAutoColourActive(int on) {
  m_autoActive = on != 0;
  if (on) {
    for (BCChatParticipant* member : m_members) member->SetColourIndex(PickAutoColour());
    return;
  }
  // All slots are given back at once, and each member then drops his index.
  for (BCAutoColour& c : m_autoColours) c.uses = 0;
  for (BCChatParticipant* member : m_members) member->SetColourIndex(-1);
}
