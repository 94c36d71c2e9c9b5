#include "messaging/BCHistoryInstall.h"

#include "core/seams/BCMessagingSeam.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "messaging/BCAnnouncementsDialog.h"
#include "messaging/BCHistoryDialog.h"
#include "messaging/BCReminderDialogs.h"

namespace {

// The launcher hands the tab the opening chooses and then the tab to show.
CWnd* MakeHistory(int flag, BCContact* user, int selection, int tab) {
  return new BCHistoryDialog(flag, user, tab, selection);
}

CWnd* MakeReminderEvent(BCContact* user, BCEventRecord* event) { return new BCReminderEventDialog(user, event); }

// The launcher's icon; its value says whether the window closes by itself,
// as it does when the log-in opens it. Then, with no announcement at all,
// there is nothing to show and no window opens (the menu's says so).
constexpr int kAnnouncementsIcon = 22;
CWnd* MakeAnnouncements(int autoClose) {
  if (autoClose && (!g_CurrentOwner || g_CurrentOwner->m_serverMessages.GetCount() == 0)) return nullptr;
  return new BCAnnouncementsDialog(autoClose, kAnnouncementsIcon);
}

void EventAdded(CWnd* history, BCEventRecord* event) {
  if (auto* window = dynamic_cast<BCHistoryDialog*>(history)) window->OnEventAdded(event);
}

void EventRemoved(CWnd* history, BCEventRecord* event) {
  if (auto* window = dynamic_cast<BCHistoryDialog*>(history)) window->OnEventRemoved(event);
}

}  // namespace

void FillHistoryWindows(BCMessagingOps* ops) {
  ops->MakeHistoryDialog = &MakeHistory;
  ops->MakeReminderEventDialog = &MakeReminderEvent;
  ops->MakeAnnouncementsDialog = &MakeAnnouncements;
  ops->HistoryEventAdded = &EventAdded;
  ops->HistoryEventRemoved = &EventRemoved;
}
