#include "phone/BCPhoneRetrieval.h"

#include "core/BCContactList.h"
#include "core/BCIncomingEvents.h"
#include "core/BCPeerEvents.h"
#include "core/BCRequests.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCTime.h"
#include "data/BCUtil.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

// Users of this protocol version and below have no phone details to give.
constexpr WORD kLastVersionWithoutDetails = 2;
constexpr char kOfflineFormat[] = "%s is offline.\nCan't retreive phone info.";
constexpr char kOfflineCaption[] = "Phone Info Request";

std::string LoadText(UINT id) { return static_cast<const char*>(ResourceText(id)); }

void ReplaceReceivedLocations(BCContact* user, BCPhoneDetailsReplyEvent* reply) {
  BCPhoneLocationList& list = user->m_phoneLocations;
  for (int i = list.GetCount(); i-- > 0;) {
    BCPhoneLocation* location = list.GetLocation(i);
    if (location->m_isManual) continue;
    list.RemoveAt(i);
    delete location;
  }
  for (int i = 0; i < reply->m_locations.GetCount(); ++i) list.Add(reply->m_locations.GetLocation(i));
  reply->m_locations.FreeStorage();
  user->m_phoneListStamp = reply->m_senderStamp;
}

}  // namespace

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

BCRetrievalOutcome TakePhoneDetailsReply(BCContact* user, BCEventRecord* reply, HWND window) {
  const DWORD status = static_cast<DWORD>(reply->m_result);
  const char* text = reply->m_text && *reply->m_text ? reply->m_text : nullptr;
  if (status == PEER_STATUS_REFUSED) {
    const std::string caption = LoadText(IDS_SEND_DECLINED);
    const std::string said = text ? text : LoadText(IDS_SEND_NO_REASON);
    ::MessageBox(window, said.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return BCRetrievalOutcome::Refused;
  }
  if (status == PEER_STATUS_AWAY) {
    user->m_statusFlags |= STATUS_AWAY;
    return BCRetrievalOutcome::Away;
  }
  if (status == PEER_STATUS_NA) {
    user->m_statusFlags |= STATUS_NA;
    return BCRetrievalOutcome::NotAvailable;
  }
  if (status == static_cast<DWORD>(PEER_STATUS_OCCUPIED_REFUSED) ||
      status == static_cast<DWORD>(PEER_STATUS_DND_REFUSED)) {
    ReplaceString(status == static_cast<DWORD>(PEER_STATUS_OCCUPIED_REFUSED) ? &user->m_occupiedReply
                                                                              : &user->m_dndReply,
                  StrDupOrNull(text));
    return BCRetrievalOutcome::Busy;
  }
  user->m_phoneDetailsTime = BCTime().GetSeconds();
  auto* details = dynamic_cast<BCPhoneDetailsReplyEvent*>(reply);
  if (details && details->m_locations.GetCount() > 0) {
    ReplaceReceivedLocations(user, details);
    SaveContact(user, 1);
    MessageBoxById(IDS_PHONE_DETAILS_RETRIEVED, 0, MB_OK | MB_ICONEXCLAMATION, window);
  } else {
    MessageBoxById(details && details->m_noDetails ? IDS_PHONE_DETAILS_DECLINED : IDS_PHONE_DETAILS_NONE, 0,
                   MB_OK | MB_ICONEXCLAMATION, window);
  }
  return BCRetrievalOutcome::Retrieved;
}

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
