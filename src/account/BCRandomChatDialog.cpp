/*
 * Finds a random chat partner in two steps: the server names a user and his addresses, then that
 * user is asked directly for his name and description. OnFind clears the last search and starts
 * the request together with a timer. OnFound and OnUserInfo only record what arrives, and the
 * timer's ticks decide when Finish shows the result. The flags m_userFound, m_ownOrListed and
 * m_infoReceived carry the outcome between these steps. The three send buttons go through
 * ShareFoundUser, which settles who owns the contact before another window gets it.
 */
#include "account/BCRandomChatDialog.h"

#include <memory>

#include "core/BCContactList.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCServerConfig.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCAccountLaunchers.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "core/BCController.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "data/BCWindowRegistry.h"
#include "platform/ctl/WinAnimate.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr int kRandomChatIcon = 78;
constexpr DWORD kRandomChatHelp = 530;
constexpr DWORD kDirectEventFlags = 0x100000;
// At most this much of a partner's text is his name.
constexpr std::size_t kMostNameChars = 512;
constexpr char kFieldSeparator = '\xFE';

// Compares the record's address, not its number: another temporary record of the same user does
// not count. The answer tells whether the window may still delete its found user.
bool IsTemporaryRecord(const BCContact* record) {
  for (int i = 0; i < g_TemporaryContacts.GetCount(); ++i)
    if (g_TemporaryContacts.GetAt(i) == record) return true;
  return false;
}

}  // namespace

BEGIN_MESSAGE_MAP(BCRandomChatDialog, BCDialog)
  ON_COMMAND(IDC_RANDOM_FIND, OnFind)
  ON_COMMAND(IDC_RANDOM_SEND_MESSAGE, OnSendMessage)
  ON_COMMAND(IDC_RANDOM_SEND_CHAT, OnSendChat)
  ON_COMMAND(IDC_RANDOM_SEND_URL, OnSendUrl)
  ON_COMMAND(IDC_RANDOM_SETTINGS, OnSettings)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_RANDOM_PARTNER_REPLY, OnFound)
  ON_MESSAGE(WM_PEER_REPLY, OnUserInfo)
  ON_MESSAGE(WM_RANDOM_GROUP_CHANGED, OnGroupChanged)
END_MESSAGE_MAP()

BCRandomChatDialog::BCRandomChatDialog(CWnd* parent)
    : BCDialog(g_CurrentOwner, IDD_RANDOM_CHAT, GetSharedIcon(kRandomChatIcon), nullptr, kRandomChatHelp, parent) {}

// The found user is deleted here only if no send button has handed it to g_TemporaryContacts.
BCRandomChatDialog::~BCRandomChatDialog() { DropFoundUser(); }

BOOL BCRandomChatDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  m_groups.SubclassDlgItem(IDC_RANDOM_GROUPS, this);
  // The clip is named by its resource id, not by a file path.
  SendDlgItemMessage(IDC_RANDOM_ANIMATION, ACM_OPEN, 0, static_cast<LPARAM>(IDA_FETCHING));
  m_userFound = m_ownOrListed = m_infoReceived = 0;
  m_tick = 1;
  SetStatus(IDS_RANDOM_READY);
  // Each item carries its group's number, by which Find and the server's
  // changes go.
  if (g_CurrentOwner) {
    const BCRandomGroupList& list = g_CurrentOwner->m_randomGroups;
    for (int i = 0; i < list.GetCount(); ++i) {
      const BCRandomGroup* group = list.GetGroup(i);
      const int item = m_groups.AddString(group->m_name ? group->m_name : "");
      // Uses the index AddString returned, not i, because a sorted box may put the item elsewhere.
      // A negative index means that the item was not added.
      if (item >= 0) m_groups.SetItemData(item, static_cast<DWORD_PTR>(group->m_number));
    }
  }
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RANDOM_FIND), m_groups.GetCount() > 0);
  // With no groups this selects nothing, and OnFind returns at once on the index -1.
  m_groups.SetCurSel(0);
  EnableActions(FALSE);
  return TRUE;
}

void BCRandomChatDialog::SetStatus(UINT textId) { SetDlgItemText(IDC_RANDOM_STATUS, ResourceText(textId)); }

void BCRandomChatDialog::EnableActions(BOOL enable) {
  for (int id : {IDC_RANDOM_SEND_CHAT, IDC_RANDOM_SEND_MESSAGE, IDC_RANDOM_SEND_URL})
    ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
}

void BCRandomChatDialog::Animate(bool on) {
  // Plays from the first frame to the last (0xFFFF) and repeats (-1) until ACM_STOP.
  if (on)
    SendDlgItemMessage(IDC_RANDOM_ANIMATION, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, 0xFFFF));
  else
    SendDlgItemMessage(IDC_RANDOM_ANIMATION, ACM_STOP, 0, 0);
}

// The shown texts are copies apart from m_name and m_info, which OnUserInfo may fill up to one
// timer period before Finish shows them.
void BCRandomChatDialog::SetShown(const std::string& name, const std::string& info) {
  m_shownName = name;
  m_shownInfo = info;
  SetDlgItemText(IDC_RANDOM_NAME, m_shownName.c_str());
  SetDlgItemText(IDC_RANDOM_INFO, m_shownInfo.c_str());
}

void BCRandomChatDialog::OnFind() {
  const int selected = m_groups.GetCurSel();
  if (selected < 0) return;
  Animate(true);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RANDOM_FIND), FALSE);
  m_groupNumber = static_cast<int>(m_groups.GetItemData(selected));
  m_name.clear();
  m_info.clear();
  SetShown("", "");
  EnableActions(FALSE);
  // A new search starts from nothing: an earlier partner's state would
  // otherwise decide this one.
  KillTimer(kTimer);
  // Has to come before RequestRandomUser, which is also given this window: done afterwards it
  // could drop the new request.
  g_PendingRequests.Unregister(this);
  m_userFound = m_ownOrListed = m_infoReceived = 0;
  m_tick = 1;
  RequestRandomUser(m_groupNumber, this);
  SetStatus(IDS_RANDOM_READY);
  SetTimer(kTimer, kTimerPeriod, nullptr);
}

// Moves the search on one step every 2 seconds. The third firing, after about 6 seconds, ends it
// if no usable user was named; otherwise it may run until the thirtieth, about 60 seconds in. An
// answer from the user ends it at the next firing from the third on.
void BCRandomChatDialog::OnTimer(UINT_PTR id) {
  if (id != kTimer) return;
  if (m_tick == 1) {
    SetStatus(IDS_RANDOM_PREPARING);
    m_tick = 2;
  } else if (m_tick == 2) {
    SetStatus(IDS_RANDOM_CONNECTING);
    m_tick = kServerTick;
  } else if (m_tick >= kLastTick || m_infoReceived || !m_userFound) {
    Finish();
  } else {
    ++m_tick;
  }
}

void BCRandomChatDialog::Finish() {
  if (m_infoReceived) {
    m_infoReceived = 0;
    EnableActions(TRUE);
    SetShown(m_name, m_info);
    SetStatus(IDS_RANDOM_FOUND);
  } else {
    // A user who was named but stayed silent comes first, then a number that was the owner's own
    // or already listed, then no user at all.
    SetStatus(m_userFound ? IDS_RANDOM_NO_INFO : m_ownOrListed ? IDS_RANDOM_TRY_AGAIN : IDS_RANDOM_NOT_FOUND);
    m_name.clear();
    m_info.clear();
    EnableActions(FALSE);
  }
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RANDOM_FIND), m_groups.GetCount() > 0);
  KillTimer(kTimer);
  m_tick = 1;
  Animate(false);
}

LRESULT BCRandomChatDialog::OnFound(WPARAM result, LPARAM packetCopy) {
  // Other results carry the request's number, no packet.
  if (result != static_cast<WPARAM>(RESULT_DONE)) return 0;
  // The handler owns the packet copy, so it is deleted on each way out, also when a read throws.
  std::unique_ptr<BCPacket> packet(reinterpret_cast<BCPacket*>(packetCopy));
  if (!packet) return 0;
  DWORD number = 0, ip = 0, realIp = 0;
  int port = 0;
  BYTE connection = 0;
  WORD version = 0;
  short version2 = 0;
  try {
    // The reads advance through the packet, so their order is its layout. The integer whose value
    // is dropped must still be read, or both version fields would come from the wrong place.
    packet->Seek(0);
    number = static_cast<DWORD>(packet->ReadInt());
    ip = static_cast<DWORD>(packet->ReadInt());
    port = packet->ReadInt();
    realIp = static_cast<DWORD>(packet->ReadInt());
    connection = packet->ReadByte();
    packet->ReadInt();
    version = static_cast<WORD>(packet->ReadShort());
    version2 = packet->ReadShort();
  } catch (const ZCException&) {
    // A reply cut short names nobody: the timer ends the search.
    return 0;
  }
  packet.reset();
  m_ownOrListed = 0;
  const bool own = g_CurrentOwner && g_CurrentOwner->m_number == number;
  if (number == 0 || own || FindListedContact(number)) {
    // Number 0 leaves the flag 0 and Finish reports nobody found; the owner's own or a listed
    // number sets it to 1 and Finish suggests another try.
    m_ownOrListed = number != 0 ? 1 : 0;
    m_userFound = 0;
    return 0;
  }
  m_userFound = 1;
  // Has to run before m_foundUser is replaced, or a partner from an earlier search that the window
  // still owns would leak.
  DropFoundUser();
  auto* user = new BCContact(KIND_RANDOM, number);
  user->m_ip = ip;
  // The port arrives as a full integer: 70000 or -1 is stored as 0, 4000 as it is.
  user->m_port = port >= 0 && port <= 65535 ? port : 0;
  user->m_realIp = realIp;
  user->m_connection = connection;
  user->m_protocolVersion = version;
  user->m_protocolVersion2 = version2;
  user->m_temporary = 1;
  user->SetListKind(KIND_LISTED_ONLINE);
  user->m_statusFlags |= STATUS_RANDOM_PARTNER;
  m_foundUser = user;
  SendDirectEvent(m_foundUser, EVT_INFO_REQUEST, "random user", kDirectEventFlags, this);
  return 0;
}

// Takes over the event record and deletes it on return. An answer whose number is not the found
// user's changes nothing. A matching one is only stored here; the next timer step shows it.
LRESULT BCRandomChatDialog::OnUserInfo(WPARAM, LPARAM eventRecord) {
  std::unique_ptr<BCEventRecord> event(reinterpret_cast<BCEventRecord*>(eventRecord));
  if (!event || !m_foundUser || event->m_number != m_foundUser->m_number) return 0;
  m_infoReceived = 1;
  const std::string text = event->m_text ? event->m_text : "";
  const std::size_t cut = text.find(kFieldSeparator);
  // "Ann", the separator and "Hello" give cut 3, so the name is "Ann" and the description "Hello".
  // Without a separator cut is npos, the first 512 bytes become the name and the description stays
  // empty.
  m_name = text.substr(0, std::min(cut, kMostNameChars));
  m_info = cut == std::string::npos ? "" : text.substr(cut + 1);
  m_foundUser->SetAlias(m_name.c_str());
  return 0;
}

// Owns the group record. An entry with the same number is removed first even for an add, so a
// group sent again replaces its old entry, for example under a new name, and is not listed twice.
LRESULT BCRandomChatDialog::OnGroupChanged(WPARAM add, LPARAM groupRecord) {
  std::unique_ptr<BCRandomGroup> group(reinterpret_cast<BCRandomGroup*>(groupRecord));
  if (!group) return 0;
  const int count = m_groups.GetCount();
  for (int i = 0; i < count; ++i) {
    if (static_cast<int>(m_groups.GetItemData(i)) != group->m_number) continue;
    m_groups.DeleteString(static_cast<UINT>(i));
    break;
  }
  if (add) {
    const int item = m_groups.AddString(group->m_name ? group->m_name : "");
    if (item >= 0) {
      m_groups.SetItemData(item, static_cast<DWORD_PTR>(group->m_number));
      if (g_CurrentOwner && g_CurrentOwner->m_randomGroupNumber == group->m_number) m_groups.SetCurSel(0);
    }
  }
  // Deleting the selected entry leaves the box without a selection, so the first group takes its
  // place.
  if (m_groups.GetCurSel() < 0 && m_groups.GetCount() > 0) m_groups.SetCurSel(0);
  const bool searching = m_tick != 1;
  if (!searching) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_RANDOM_FIND), m_groups.GetCount() > 0);
  return 0;
}

// Pressing a second button finds the record already listed and does not add it again. When another
// temporary record has the same number, that one is used under the new name, and the window goes
// on owning its own record.
BCContact* BCRandomChatDialog::ShareFoundUser() {
  if (!m_foundUser) return nullptr;
  if (IsTemporaryRecord(m_foundUser)) return m_foundUser;
  if (BCContact* known = FindTemporaryContact(m_foundUser->m_number)) {
    known->SetAlias(m_name.c_str());
    return known;
  }
  g_TemporaryContacts.Add(m_foundUser);
  return m_foundUser;
}

// A record in g_TemporaryContacts may be in use by another window, so only the pointer is cleared
// then.
void BCRandomChatDialog::DropFoundUser() {
  if (m_foundUser && !IsTemporaryRecord(m_foundUser)) delete m_foundUser;
  m_foundUser = nullptr;
}

void BCRandomChatDialog::OnSendMessage() {
  if (BCContact* user = ShareFoundUser()) OpenMessageSend(user);
}
void BCRandomChatDialog::OnSendChat() {
  if (BCContact* user = ShareFoundUser()) OpenChatRequestSend(user, nullptr);
}
void BCRandomChatDialog::OnSendUrl() {
  if (BCContact* user = ShareFoundUser()) OpenUrlSend(user, nullptr);
}

void BCRandomChatDialog::OnSettings() {
  OpenPreferences(kRandomChatPrefsPage);
  ShowRandomUserNote();
}

// The timer and the pending requests go before the base class tears the window down, so that
// neither has a destroyed window as its target.
void BCRandomChatDialog::OnDestroy() {
  KillTimer(kTimer);
  g_PendingRequests.Unregister(this);
  BCDialog::OnDestroy();
}
