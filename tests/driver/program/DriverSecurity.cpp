#include "DriverSecurity.h"

#include <sstream>

#include "core/BCRequests.h"
#include "data/BCControllerState.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"

namespace driver {
namespace {

// security?: "ok LEVEL SAVE-PASSWORD AUTHORIZATION WEB-AWARE ADDRESS-PUBLIC"
// as the owner record holds them.
std::string SecurityState() {
  const BCOwner* owner = g_CurrentOwner;
  if (!owner) return "error security? needs an owner";
  std::ostringstream out;
  out << "ok " << static_cast<int>(owner->m_securityLevel) << ' ' << owner->m_savePassword << ' '
      << static_cast<int>(owner->m_authorization) << ' ' << static_cast<int>(owner->m_webAware) << ' '
      << static_cast<int>(owner->m_addressPublic);
  return out.str();
}

// random-chat GROUP NAME [DESCRIPTION]: the owner is available to random
// chat partners of the group (which his list gains when it lacks it) with
// that name and description, as his random-chat settings make him.
std::string RandomChat(const std::string& args) {
  BCOwner* owner = g_CurrentOwner;
  std::istringstream in(args);
  int group = 0;
  std::string name, description;
  if (!owner || !(in >> group >> name) || group <= 0) return "error random-chat needs GROUP NAME [DESCRIPTION]";
  std::getline(in >> std::ws, description);
  bool listed = false;
  for (int i = 0; i < owner->m_randomGroups.GetCount(); ++i) listed |= owner->m_randomGroups.GetGroup(i)->HasNumber(group);
  if (!listed) owner->m_randomGroups.Add(new BCRandomGroup(group, ("Group " + std::to_string(group)).c_str()));
  owner->m_randomAvailable = 1;
  owner->m_randomGroupNumber = group;
  owner->SetRandomChatName(name.c_str());
  owner->SetRandomChatInfo(description.c_str());
  RequestSetRandomGroup(group);
  return "ok";
}

}  // namespace

bool RunSecurityCommand(const std::string& command, const std::string& rest, std::string* answer) {
  if (command == "security?") {
    *answer = SecurityState();
    return true;
  }
  if (command == "random-chat") {
    *answer = RandomChat(rest);
    return true;
  }
  return false;
}

}  // namespace driver
