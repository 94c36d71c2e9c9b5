/*
 * Turns pending events and the connection state into the tray's tip and icon, and carries out what
 * follows when an event arrives. NotifyNewEvent puts the event in g_PendingEvents and applies the
 * list options to the contact's row; TrayState reads the head of that same list, so an event that
 * counts as unread outranks the connection status in the tip. UpdateTrayText remembers its last
 * answer and hands out an icon only on a change. Row moves can be collected by a
 * BCRowMovesTogether and replayed when it ends.
 */
#include "core/BCNotify.h"

#include <cstdio>
#include <unordered_set>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCEventQueues.h"
#include "core/BCFloatingWindows.h"
#include "core/BCIncomingEvents.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCSessionEvents.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPrefs.h"
#include "data/BCUtil.h"
#include "platform/wm/WinWindowManager.h"

// While nonzero, NotifyNewEvent leaves the selected row alone even if the select option is on.
int g_UserMenuOpen = 0;

namespace {

// "All Options" bits.
constexpr int kOpenAtOnce = 1;
constexpr int kSelectRow = 2;
constexpr int kSounds = 4;
constexpr int kRowToTop = 8;

constexpr int kConnectingKind = 25;
constexpr int kFirstConnectingFrame = 35;
constexpr int kLastConnectingFrame = 42;

constexpr int kWaitingIcons[26] = {33, 1, 0,  2,  3,  22, 12, 12, 12, 22, 4,  22, 22,
                                   57, 67, 52, 0, 0,  0,  79, 84, 84, 84, 77, 89, 0};
// Indexed by event kind like kWaitingIcons. The last entry is not reached through
// GetReadEventIcon, which answers kind 25 with the moving frame first.
constexpr int kReadIcons[26] = {33, 28, 27, 29, 30, 32, 45, 45, 45, 32, 31, 32, 32,
                                58, 68, 53, 0,  0,  0,  80, 83, 83, 83, 77, 90, 35};
int g_connectingFrame = kFirstConnectingFrame;

// The last answer of UpdateTrayText.
int g_previousIcon = -1;
std::string g_previousText;
bool g_previousSet = false;

DWORD OwnerStatus() { return g_CurrentOwner ? g_CurrentOwner->m_statusFlags : 0; }
bool ScreenSaverRuns() { return g_ScreenSaver != 0; }
int AllOptions() { return g_CurrentOwner ? g_CurrentOwner->m_allOptions : 0; }

// The rows noted while a BCRowMovesTogether lives, one per event.
std::vector<BCContact*>* g_rowMoves = nullptr;

// With a collection open the move is only noted, so the pointer must stay valid until the
// outermost BCRowMovesTogether ends.
void MoveRowToTop(BCContact* contact) {
  if (g_rowMoves)
    g_rowMoves->push_back(contact);
  else
    mainwnd::MoveContactToTop(contact);
}

BCEventRecord* FirstPendingEvent() {
  return g_PendingEvents.GetCount() ? static_cast<BCEventRecord*>(g_PendingEvents.GetAt(0)) : nullptr;
}

// The owner's notices name their sender inside the event.
bool NamesItsSender(int kind) {
  return kind == EVT_AUTH_REQUEST || kind == EVT_SYSTEM_MESSAGE || kind == EVT_ASKED_TO_BE_ADDED ||
         kind == EVT_ADDED_YOU || kind == EVT_PAGER_MESSAGE || kind == EVT_POSTRUNE_MESSAGE;
}

// Gives "kind from sender" with the name taken from the event itself or from the listed contact; a
// number that is not in the list leaves the kind alone.
std::string EventText(const BCEventRecord* event) {
  const char* kind = event->GetKindName();
  std::string text = kind ? kind : "";
  if (NamesItsSender(event->m_kind)) {
    char sender[256] = "";
    event->GetSenderName(sender, sizeof sender);
    return text + " from " + sender;
  }
  if (BCContact* contact = FindListedContact(event->m_number)) {
    const char* name = contact->GetDisplayName();
    return text + " from " + (name ? name : "");
  }
  return text;
}

int EventIcon(const BCEventRecord* event) {
  // Under DND or Occupied a non-urgent event shows its icon steadily in both blink phases;
  // otherwise the icon alternates with ICON_BLINK_OFF.
  bool busy = (OwnerStatus() & (STATUS_DND | STATUS_OCCUPIED)) != 0;
  if (g_BlinkPhase || (busy && !event->IsUrgent())) return GetEventTypeIcon(event->m_kind);
  return ICON_BLINK_OFF;
}

// The status tip and picture of an on-line owner without events.
std::string OnlineText(int* icon) {
  DWORD status = OwnerStatus();
  struct Choice {
    DWORD flag;
    const char* format;
    int icon;
  };
  static constexpr Choice kChoices[] = {
      {STATUS_INVISIBLE, "Invisible [%u]", ICON_INVISIBLE},
      {STATUS_OCCUPIED, "Occupied [%u]", ICON_OCCUPIED},
      {STATUS_DND, "DND [%u]", ICON_DND},
      {STATUS_AWAY, "Away [%u]", ICON_AWAY},
      {STATUS_NA, "N/A [%u]", ICON_NA},
      {STATUS_FREE_FOR_CHAT, "Chat [%u]", ICON_FREE_FOR_CHAT},
  };
  const char* format = "ZEL Online [%u]";
  *icon = ICON_ONLINE;
  // The first matching row wins, so the table's order is a priority: a status with both the DND
  // and the Away flag set reads "DND". With no match the on-line defaults stay.
  for (const Choice& c : kChoices) {
    if (!(status & c.flag)) continue;
    format = c.format;
    *icon = c.icon;
    break;
  }
  char text[64];
  std::snprintf(text, sizeof text, format, g_CurrentOwner ? g_CurrentOwner->m_number : 0u);
  return text;
}

std::string TrayState(int* icon) {
  int state = g_ConnectState;
  // The first attempt of a quiet reconnection still shows as on-line, so a short drop does not
  // change the tip; from the second attempt on it reads "Connecting".
  if (state == 2 && g_QuietReconnect && g_ReconnectAttempt == 1) state = 1;
  DWORD uin = g_CurrentOwner ? g_CurrentOwner->m_number : 0u;
  char text[64];
  // Registration hides waiting events; in the other states, off-line included, an unread one
  // replaces the status text.
  if (state != 3) {
    BCEventRecord* first = FirstPendingEvent();
    if (first && HasUnreadEvents()) {
      *icon = EventIcon(first);
      return EventText(first);
    }
  }
  switch (state) {
    case 1:
      return OnlineText(icon);
    case 2:
      *icon = GetReadEventIcon(kConnectingKind);
      std::snprintf(text, sizeof text, "Connecting [%u]", uin);
      return text;
    case 3:
      *icon = ICON_REGISTER;
      return "Register";
    default:
      *icon = ICON_OFFLINE;
      std::snprintf(text, sizeof text, "Disconnected [%u]", uin);
      return text;
  }
}

}  // namespace

bool OwnerIsAwayLike() { return (OwnerStatus() & kAwayLikeStatus) != 0; }

int GetEventTypeIcon(int kind) { return kind >= 0 && kind <= 25 ? kWaitingIcons[kind] : kWaitingIcons[0]; }

int GetReadEventIcon(int kind) {
  if (kind == kConnectingKind) return g_connectingFrame;
  return kind >= 0 && kind <= 25 ? kReadIcons[kind] : kReadIcons[0];
}

// Steps through frames 35 to 42 and then starts again at 35.
void AdvanceConnectingIcon() {
  g_connectingFrame = g_connectingFrame >= kLastConnectingFrame ? kFirstConnectingFrame : g_connectingFrame + 1;
}

// Tells whether the tray should announce events, not merely whether some wait: a visible main
// window silences it when m_blinkInTray is set, and so does an away-like status unless
// m_blinkTrayInAwayBusy is set.
int HasUnreadEvents() {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || g_PendingEvents.GetCount() == 0) return 0;
  if (owner->m_blinkInTray && mainwnd::IsVisible()) return 0;
  if (!OwnerIsAwayLike() || owner->m_blinkTrayInAwayBusy) return 1;
  // The exception for Occupied looks at the first event only, so an urgent one further back does
  // not count. The count check above guarantees that there is a first event.
  if ((owner->m_statusFlags & STATUS_OCCUPIED) && FirstPendingEvent()->IsUrgent()) return 1;
  return 0;
}

// Null means that nothing changed since the last call, not a failure; text and icon are filled in
// either way. The comparison uses the whole tip, before it is cut to size.
HICON UpdateTrayText(char* text, int size, int* icon) {
  int number = 0;
  std::string tip = TrayState(&number);
  if (text && size > 0) CopyTextCut(text, static_cast<std::size_t>(size), tip);
  if (icon) *icon = number;
  if (g_previousSet && number == g_previousIcon && tip == g_previousText) return nullptr;
  g_previousSet = true;
  g_previousIcon = number;
  g_previousText = tip;
  return GetSharedIcon(number);
}

int CurrentTrayIcon() { return g_previousSet ? g_previousIcon : ICON_OFFLINE; }

// Forgetting the last answer makes the next UpdateTrayText return an icon even if the state is the
// same.
void ResetTrayText() {
  g_previousSet = false;
  g_previousIcon = -1;
  g_previousText.clear();
  g_connectingFrame = kFirstConnectingFrame;
}

void PlayReminderEvent(BCEventRecord* event) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || !event) return;
  // Only the sound depends on the owner's presence; the event is queued and announced regardless.
  if (!OwnerIsAwayLike() && !ScreenSaverRuns() && (owner->m_allOptions & kSounds)) PlaySoundEvent("ZELReminder");
  owner->QueueUnreadEvent(event);
  owner->m_windows.PostToKind(EVT_REMINDER, WM_EVENT_QUEUED, 1, 0);
  NotifyNewEvent(owner, event);
  if (CWnd* view = owner->m_windows.FindByKind(WK_HISTORY)) HistoryEventRemoved(view, event);
}

BCRowMovesTogether::BCRowMovesTogether() {
  // A nested instance leaves m_outer unset and adds to the outer list, so the moves are replayed
  // once, when the outermost one ends.
  if (g_rowMoves) return;
  g_rowMoves = new std::vector<BCContact*>;
  m_outer = true;
}

BCRowMovesTogether::~BCRowMovesTogether() {
  if (!m_outer) return;
  std::vector<BCContact*>* moves = g_rowMoves;
  g_rowMoves = nullptr;
  if (!moves) return;
  // A row moved by later events ends above those moved before: the last
  // move of each row is the one that counts.
  std::unordered_set<const BCContact*> seen;
  std::vector<BCContact*> order;
  // Read backwards, the first sight of a row is its last move. Moves A, B, A give the order A, B;
  // replayed in reverse, B moves first and then A, which ends on top with two moves instead of
  // three.
  for (auto it = moves->rbegin(); it != moves->rend(); ++it)
    if (seen.insert(*it).second) order.push_back(*it);
  delete moves;
  for (auto it = order.rbegin(); it != order.rend(); ++it) mainwnd::MoveContactToTop(*it);
}

// The event joins the pending list even without an owner or contact; only the window and row
// effects need both.
void NotifyNewEvent(BCContact* contact, BCEventRecord* event) {
  if (!event) return;
  // Events are put in only here, in their order, and leave it without
  // changing the others' order: the list stays in order.
  g_PendingEvents.InsertAt(EventPosition(g_PendingEvents, event, true), event);
  BCOwner* owner = g_CurrentOwner;
  if (!owner || !contact) return;
  // Popping up the main window and opening the event at once require presence; moving, selecting
  // and refreshing the row do not.
  const bool present = !OwnerIsAwayLike() && !ScreenSaverRuns();
  if ((owner->m_contactListPopup || contact->m_contactListPopup) && present && !HasFloatingWindow(contact->m_number))
    mainwnd::BringToFront();
  int options = AllOptions();
  if (options & kRowToTop) MoveRowToTop(contact);
  if ((options & kSelectRow) && !g_UserMenuOpen) mainwnd::SelectContact(contact);
  if (present && (options & kOpenAtOnce)) {
    // Opening the event may take the keyboard focus, so it is given back to the window that had
    // it, provided that window still exists.
    HWND focus = GetFocus();
    OpenPendingEvent(contact);
    if (focus && IsWindow(focus)) SetFocus(focus);
  }
  mainwnd::RefreshContact(contact);
}
