/*
 * Checks whether a user can be asked for phone locations, sends the request and turns the answer
 * into notices, stored locations and an outcome. Callers are meant to ask MayRetrievePhoneDetails
 * first, then RequestPhoneLocations, and hand the answering event to TakePhoneDetailsReply. There
 * the status picks one path: refused, away or N/A, busy, or, for every other status, a retrieval.
 * Just that last path stamps the retrieval time and may replace the stored locations.
 */
#include "phone/BCPhoneRetrieval.h"

#include "core/BCContactList.h"
#include "core/BCIncomingEvents.h"
#include "core/BCPeerEvents.h"
#include "core/BCRequests.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCTime.h"
#include "data/BCUtil.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCStatusNoticeDialog.h"

namespace {

// Users of this protocol version and below have no phone details to give.
constexpr WORD kLastVersionWithoutDetails = 2;
constexpr char kOfflineFormat[] = "%s is offline.\nCan't retreive phone info.";
constexpr char kOfflineCaption[] = "Phone Info Request";
constexpr int kAwayIcon = 24;
constexpr int kNaIcon = 91;
constexpr int kOccupiedIcon = 59;
constexpr int kDndIcon = 87;

std::string LoadText(UINT id) { return static_cast<const char*>(ResourceText(id)); }

void ReplaceReceivedLocations(BCContact* user, BCPhoneDetailsReplyEvent* reply) {
  BCPhoneLocationList& list = user->m_phoneLocations;
  // Counting down keeps the remaining indexes right while entries are removed: with three entries,
  // removing index 2 leaves 0 and 1 where they were.
  for (int i = list.GetCount(); i-- > 0;) {
    BCPhoneLocation* location = list.GetLocation(i);
    if (location->m_isManual) continue;
    list.RemoveAt(i);
    delete location;
  }
  for (int i = 0; i < reply->m_locations.GetCount(); ++i) list.Add(reply->m_locations.GetLocation(i));
  // The user's list now holds the same location objects, so the reply has to let go of its
  // pointers or both would own them.
  reply->m_locations.FreeStorage();
  user->m_phoneListStamp = reply->m_senderStamp;
}

// The away or N/A notice; its first button leaves the user a message.
void ShowAwayNotice(BCContact* user, const char* text, bool away, CWnd* window) {
  BCStatusNoticeDialog notice(user, text ? text : "", away ? kAwayIcon : kNaIcon,
                              away ? IDS_SEND_AWAY_NOTE : IDS_SEND_NA_NOTE, away ? IDS_AWAY_REPLY_LABEL : IDS_NA_REPLY_LABEL,
                              IDS_LEAVE_MESSAGE, 0, away ? IDS_USER_AWAY_CAPTION : IDS_USER_NA_CAPTION, 1, 0, window);
  // The "don't show" choice is stored whichever button closed the notice, and away and N/A each
  // keep their own flag.
  const INT_PTR answer = notice.DoModal();
  (away ? user->m_showAwayNotice : user->m_showNaNotice) = notice.m_dontShow ? 0 : 1;
  if (answer == IDOK) OpenMessageSend(user);
}

// The busy notice: the delivery to ask again with (to the contact list,
// or urgent for an occupied user), or 0.
DWORD AskBusyResend(BCContact* user, const char* text, bool occupied, CWnd* window) {
  BCStatusNoticeDialog notice(user, text ? text : "", occupied ? kOccupiedIcon : kDndIcon,
                              occupied ? IDS_SEND_OCCUPIED_NOTE : IDS_SEND_DND_NOTE, IDS_OCCUPIED_REPLY_LABEL,
                              IDS_SEND_TO_CONTACT_LIST, IDS_URGENT, IDS_USER_OCCUPIED_CAPTION, 1, occupied ? 1 : 0,
                              window);
  const INT_PTR answer = notice.DoModal();
  if (answer == IDOK) return PHONE_DETAILS_TO_LIST;
  // An urgent resend is accepted for an occupied user only; in the do-not-disturb case this button
  // counts as no resend.
  if (answer == IDC_STATUS_THIRD && occupied) return PHONE_DETAILS_URGENT;
  return 0;
}

}  // namespace

// The version is tested before the presence, so a version 2 user gets the older-version note even
// when off line, while version 3 goes on to the off-line test.
bool MayRetrievePhoneDetails(BCContact* user, HWND window) {
  if (user->m_protocolVersion <= kLastVersionWithoutDetails) {
    ShowOlderVersionNote(user);
    return false;
  }
  if (user->GetListKind() == KIND_LISTED_OFFLINE) {
    char text[256];
    FormatTextCut(text, sizeof text, kOfflineFormat, user->GetDisplayName());
    ::MessageBox(window, text, kOfflineCaption, MB_OK | MB_ICONSTOP);
    return false;
  }
  return true;
}

void RequestPhoneLocations(BCContact* user, CWnd* window) { RequestPhoneDetails(user, PHONE_DETAILS_NORMAL, window); }

BCRetrievalOutcome TakePhoneDetailsReply(BCContact* user, BCEventRecord* reply, CWnd* window) {
  const DWORD status = static_cast<DWORD>(reply->m_result);
  // An empty text is treated like a missing one, so a refusal without words shows the stock "no
  // reason" sentence.
  const char* text = reply->m_text && *reply->m_text ? reply->m_text : nullptr;
  if (status == PEER_STATUS_REFUSED) {
    const std::string caption = LoadText(IDS_SEND_DECLINED);
    const std::string said = text ? text : LoadText(IDS_SEND_NO_REASON);
    ::MessageBox(window->m_hWnd, said.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return BCRetrievalOutcome::Refused;
  }
  if (status == PEER_STATUS_AWAY || status == PEER_STATUS_NA) {
    const bool away = status == PEER_STATUS_AWAY;
    // The flag is added to the ones already set; the other status flags stay.
    user->SetStatusFlags(user->m_statusFlags | (away ? STATUS_AWAY : STATUS_NA));
    if (away ? user->m_showAwayNotice : user->m_showNaNotice) ShowAwayNotice(user, text, away, window);
    return away ? BCRetrievalOutcome::Away : BCRetrievalOutcome::NotAvailable;
  }
  if (status == static_cast<DWORD>(PEER_STATUS_OCCUPIED_REFUSED) ||
      status == static_cast<DWORD>(PEER_STATUS_DND_REFUSED)) {
    const bool occupied = status == static_cast<DWORD>(PEER_STATUS_OCCUPIED_REFUSED);
    if (occupied) user->SetChatReply(text);
    else user->SetChatMessage(text);
    user->m_lastReplyKind = static_cast<int>(status);
    const DWORD again = AskBusyResend(user, text, occupied, window);
    // Busy tells the caller that the retrieval is over, BusyResent that a further answer is still
    // to come.
    if (!again) return BCRetrievalOutcome::Busy;
    RequestPhoneDetails(user, again, window);
    return BCRetrievalOutcome::BusyResent;
  }
  // Set before the contents are looked at, so an answer that brings no locations counts as a
  // retrieval too.
  user->m_phoneDetailsTime = BCTime().GetSeconds();
  // A reply of another event type gives null here and ends in the "none" message.
  auto* details = dynamic_cast<BCPhoneDetailsReplyEvent*>(reply);
  if (details && details->m_locations.GetCount() > 0) {
    ReplaceReceivedLocations(user, details);
    SaveContact(user, 1);
    MessageBoxById(IDS_PHONE_DETAILS_RETRIEVED, 0, MB_OK | MB_ICONEXCLAMATION, window->m_hWnd);
  } else {
    MessageBoxById(details && details->m_noDetails ? IDS_PHONE_DETAILS_DECLINED : IDS_PHONE_DETAILS_NONE, 0,
                   MB_OK | MB_ICONEXCLAMATION, window->m_hWnd);
  }
  return BCRetrievalOutcome::Retrieved;
}

// Zero seconds means no retrieval yet. The one-line form reads "(Last Updated: <date> <time>)";
// the other is broken after "Last", after "Updated:" and between date and time.
std::string LastUpdatedText(int seconds, bool threeLines) {
  if (seconds == 0) return threeLines ? "(Last Updated:\n\nNever)" : "(Last Updated:    Never)";
  BCTime when;
  when.SetSeconds(seconds);
  char date[64], time[64], text[160];
  when.FormatDate(date, sizeof date, ZONE_LOCAL);
  when.FormatTime(time, sizeof time, ZONE_LOCAL);
  if (threeLines) FormatTextCut(text, sizeof text, "(%s%s%c%s)", "Last\nUpdated:\n", date, '\n', time);
  else FormatTextCut(text, sizeof text, "(%s%s %s)", "Last Updated: ", date, time);
  return text;
}
