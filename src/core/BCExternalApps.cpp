/*
 * Adds a definition to the current owner's list and starts one for a contact's request. The start
 * is chosen by the definition's kind: 6 and 8 go through LaunchExternalProgram, the others through
 * the definition's own launch methods. Without a current owner neither does anything.
 */
#include "core/BCExternalApps.h"

#include "core/BCContactList.h"
#include "core/BCOwners.h"
#include "core/BCServerConfig.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCExternalApp.h"
#include "data/BCExternalLaunch.h"
#include "data/BCOwner.h"

namespace {

constexpr int kDirectConnection = 4;

}  // namespace

void AddExternalApp(BCExternalApp* app) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner || !app) return;
  owner->m_externalApps.Add(app);
  owner->m_windows.PostToKind(WK_PREFERENCES, WM_EXTERNAL_APP_CHANGED, 1, reinterpret_cast<LPARAM>(app));
  SaveOwnerPart(PART_EXTERNALS);
}

bool LaunchRequestedApp(const BCExternalApp& app, BCContact* contact, const BCExternalRequestEvent* request) {
  const BCOwner* owner = g_CurrentOwner;
  if (!owner || !contact || !request) return false;
  // Equal m_ip values mean both sit behind one address, so the contact is reached on his m_realIp;
  // otherwise m_ip serves.
  const bool sameAddress = contact->m_ip == owner->m_ip;
  const DWORD ip = sameAddress ? contact->m_realIp : contact->m_ip;
  const char* server = request->m_paramText ? request->m_paramText : "";
  switch (app.m_kind) {
    case 6:
    case 8:
      return LaunchExternalProgram(contact, app.m_commandLine, app.m_kind == 6 ? app.m_extension : app.m_path, server,
                                   app.ParamValues(request->m_args), app.m_kind);
    case 4: {
      const int side = request->m_storedValue != 0;
      if (!*server) return app.LaunchForPeer(contact, ip, side);
      // An empty result counts as a refused server: Launch is skipped and the answer is false.
      const std::string address = CheckedServerAddress(server);
      return !address.empty() && app.Launch(contact, address.c_str(), side);
    }
    default: {
      const int side = sameAddress ? 0 : owner->m_connection != kDirectConnection;
      return app.LaunchForPeer(contact, ip, side);
    }
  }
}
