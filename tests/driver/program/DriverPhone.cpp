#include "DriverPhone.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <sstream>
#include <vector>

#include "DriverLines.h"
#include "core/BCEventQueues.h"
#include "core/BCOwners.h"
#include "core/BCRequests.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCReminder.h"
#include "data/BCTime.h"
#include "messaging/BCSendPhoneDialog.h"
#include "platform/afx/AfxWnd.h"

namespace driver {

namespace {

std::string Field(const char* text) { return text ? text : ""; }

BCContact* ContactOf(const std::string& text) {
  char* end = nullptr;
  const unsigned long uin = std::strtoul(text.c_str(), &end, 10);
  return text.empty() || (end && *end) ? nullptr : FindContact(static_cast<DWORD>(uin));
}

std::vector<std::string> SplitAt(const std::string& text, char at) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == at)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// "phone-location-of UIN NAME|AREA|NUMBER|COUNTRY|EXTENSION"
void WriteLocation(DWORD uin, const BCPhoneLocation* l) {
  Out("phone-location-of " + std::to_string(uin) + " " +
      Escape((Field(l->m_location) + "|" + Field(l->m_areaCode) + "|" + Field(l->m_number) + "|" +
              Field(l->m_country) + "|" + Field(l->m_extension))
                 .c_str()));
}

// Writes what a phone request or details request brought back:
// "phone-reply ID STATUS TEXT", or "phone-details UIN STATUS COUNT" after
// a "phone-location-of" line for each location.
class PhoneRequester : public CWnd {
 public:
  static PhoneRequester& Get() {
    static PhoneRequester* requester = [] {
      auto* r = new PhoneRequester;
      r->CreateEx(0, nullptr, "zel-driver phone requester", 0, 0, 0, 0, 0, nullptr, nullptr);
      return r;
    }();
    return *requester;
  }

 protected:
  LRESULT OnReply(WPARAM, LPARAM lParam) {
    std::unique_ptr<BCEventRecord> reply(reinterpret_cast<BCEventRecord*>(lParam));
    if (!reply) return 0;
    if (auto* details = dynamic_cast<BCPhoneDetailsReplyEvent*>(reply.get())) {
      const BCPhoneLocationList& got = details->m_locations;
      for (int i = 0; i < got.GetCount(); ++i) WriteLocation(details->m_number, got.GetLocation(i));
      Out("phone-details " + std::to_string(details->m_number) + " " + std::to_string(details->m_result) + " " +
          std::to_string(details->m_noDetails ? -1 : got.GetCount()));
      return 0;
    }
    Out("phone-reply " + std::to_string(static_cast<WORD>(reply->m_requestId)) + " " +
        std::to_string(reply->m_result) + " " + Escape(reply->m_text));
    return 0;
  }
  LRESULT OnSendResult(WPARAM code, LPARAM id) {
    Out("phone-result " + std::to_string(static_cast<WORD>(id)) + " " + std::to_string(code));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PhoneRequester, CWnd)
  ON_MESSAGE(WM_PEER_REPLY, OnReply)
  ON_MESSAGE(WM_SEND_RESULT, OnSendResult)
END_MESSAGE_MAP()

// phone-location NAME|AREA|NUMBER|COUNTRY|EXTENSION: a location of the
// owner's, his current one from now on, stored as the dialing settings
// store it.
std::string AddLocation(const std::string& rest) {
  const std::vector<std::string> f = SplitAt(rest, '|');
  if (f.size() != 5 || !g_CurrentOwner) return "error phone-location needs NAME|AREA|NUMBER|COUNTRY|EXTENSION";
  BCPhoneLocationList& mine = g_CurrentOwner->m_phoneLocationList;
  for (int i = 0; i < mine.GetCount(); ++i) mine.GetLocation(i)->m_isCurrent = 0;
  mine.Add(new BCPhoneLocation(f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str(), "", "1", "011", 1, 0,
                               f[4].c_str()));
  mine.m_lastUpdate = static_cast<int>(std::time(nullptr));
  SaveOwnerPart(PART_PHONE_LOCATIONS);
  return "ok";
}

// phone-request UIN KIND SUBJECT: a phone request from the owner's current
// location (KIND 0 may I call you, 1 please call me), over the direct link.
std::string Request(const std::string& rest) {
  std::istringstream in(rest);
  std::string uin, kind, subject;
  in >> uin >> kind;
  std::getline(in >> std::ws, subject);
  BCContact* contact = ContactOf(uin);
  if (!contact || (kind != "0" && kind != "1")) return "error phone-request needs a listed contact and 0 or 1";
  const BCPhoneLocation* current = g_CurrentOwner ? g_CurrentOwner->m_phoneLocationList.FindCurrent() : nullptr;
  const std::string text = PhoneRequestText(subject, current, kind == "1");
  const WORD id = SendPhoneRequest(contact, text.c_str(), EVF_NORMAL, &PhoneRequester::Get());
  return id ? "ok " + std::to_string(id) : "error not sent";
}

// phone-details UIN: asks the contact for his phone details.
std::string Details(const std::string& rest) {
  BCContact* contact = ContactOf(rest);
  if (!contact) return "error phone-details needs a listed contact";
  const WORD id = RequestPhoneDetails(contact, EVF_NORMAL, &PhoneRequester::Get());
  return id ? "ok " + std::to_string(id) : "error not sent";
}

// phone-locations? UIN: the locations kept with the contact's record, and
// which one is his current one (-1: none).
std::string ContactLocations(const std::string& rest) {
  BCContact* contact = ContactOf(rest);
  if (!contact) return "error phone-locations? needs a listed contact";
  const BCPhoneLocationList& kept = contact->m_phoneLocations;
  for (int i = 0; i < kept.GetCount(); ++i) WriteLocation(contact->m_number, kept.GetLocation(i));
  return "ok " + std::to_string(kept.GetCount()) + " " + std::to_string(kept.CurrentIndex());
}

// reminders?: a "reminder KIND UIN DUE-IN TEXT" line for each of the
// owner's reminders (DUE-IN in seconds from now).
std::string Reminders() {
  const int now = BCTime().GetSeconds();
  for (int i = 0; i < g_Reminders.GetCount(); ++i) {
    const BCReminder* r = g_Reminders.GetReminder(i);
    Out("reminder " + std::to_string(r->m_subjectType) + " " + std::to_string(static_cast<DWORD>(r->m_contact)) + " " +
        std::to_string(r->m_due.GetSeconds() - now) + " " + Escape(r->m_text));
  }
  return "ok " + std::to_string(g_Reminders.GetCount());
}

// reminder-due INDEX: the reminder is due now, as if its time had come.
std::string MakeDue(const std::string& rest) {
  const int index = std::atoi(rest.c_str());
  if (rest.empty() || index < 0 || index >= g_Reminders.GetCount()) return "error no such reminder";
  g_Reminders.GetReminder(index)->m_due.SetSeconds(BCTime().GetSeconds());
  return "ok";
}

// open phone UIN: the phone request window, as the contact menu opens it;
// open pending UIN|owner: the first waiting event, as a double click on
// the tray opens it.
bool Open(const std::string& rest, std::string* answer) {
  std::istringstream in(rest);
  std::string what, who;
  in >> what >> who;
  if (what != "phone" && what != "pending") return false;
  BCContact* record = who == "owner" ? static_cast<BCContact*>(g_CurrentOwner) : ContactOf(who);
  if (!record) {
    *answer = "error open " + what + " needs a listed contact";
    return true;
  }
  const int opened = what == "phone" ? OpenPhoneRequest(record) : OpenPendingEvent(record);
  *answer = opened ? "ok" : "error nothing opened";
  return true;
}

}  // namespace

bool RunPhoneCommand(const std::string& command, const std::string& rest, std::string* answer) {
  if (command == "phone-location") *answer = AddLocation(rest);
  else if (command == "phone-approval" && (rest == "0" || rest == "1")) {
    if (g_CurrentOwner) g_CurrentOwner->m_phoneApproval = rest == "1";
    SaveOwnerPart(PART_ALL_PREFS);
    *answer = "ok";
  } else if (command == "phone-request") *answer = Request(rest);
  else if (command == "phone-details") *answer = Details(rest);
  else if (command == "phone-locations?") *answer = ContactLocations(rest);
  else if (command == "reminders?") *answer = Reminders();
  else if (command == "reminder-due") *answer = MakeDue(rest);
  else if (command == "open") return Open(rest, answer);
  else return false;
  return true;
}

}  // namespace driver
