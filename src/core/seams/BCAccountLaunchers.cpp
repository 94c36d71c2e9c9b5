/*
 * Opens the account and settings windows. Each launcher describes its window in a BCLaunchRow
 * (kind, key, template number, way of showing, name for messages) and passes it on with a maker
 * taken from AccountOps(). A contact's sounds and details use that contact's own registry, while
 * the preferences and the registration use the current owner's. Registration goes through the
 * steps by hand, because the connect state has to change between the look for an open window and
 * the making of a new one.
 */
#include "core/seams/BCAccountLaunchers.h"

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCLoginFlow.h"
#include "core/BCOwners.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCWindowRegistry.h"

namespace {

constexpr int kUnregisterOwnerCommand = 33458;

}  // namespace

int OpenPreferences(int page) {
  const BCLaunchRow row{WK_PREFERENCES, KEY_NONE, 1541, BCLaunchShow::TemplateVisible, "preferences"};
  // The registry belongs to the current owner, so without one nothing can be opened; a page below
  // 0 becomes 0.
  BCWindowRegistry* owner = launch::OwnerWindows();
  return owner ? LaunchWindow(*owner, row, AccountOps().MakePrefsDialog, page > 0 ? page : 0)
               : launch::NoOwner(row.what);
}

// Without its window the registration cannot go on: it ends at once
// without a number, as an abandoned one does.
int OpenRegistrationWizard(int mode) {
  const BCLaunchRow row{WK_REGISTRATION, KEY_NONE, 167, BCLaunchShow::Show, "registration wizard"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  auto* make = AccountOps().MakeRegistrationWizard;
  if (owner && make) {
    // Returning here leaves the connect state and the status of a registration already under way
    // untouched.
    if (launch::ActivateOpen(*owner, row)) return 1;
    g_ConnectState = 3;
    mainwnd::ShowStatus(3);
    // A null window or a failed creation falls through to the ending below, so state 3 is not left
    // standing without FinishRegistration.
    if (launch::OpenMade(owner, row, make(g_CurrentOwner, mode))) return 1;
  }
  least::Say(0, "registration wizard not available: the registration ends without a number");
  FinishRegistration();
  return 0;
}

int OpenUnregisterWizard() {
  return LaunchOwnerWindow({WK_UNREGISTER_OWNER, KEY_NONE, 257, BCLaunchShow::TemplateVisible, "unregistering wizard"},
                           AccountOps().MakeUnregisterWizard, static_cast<DWORD>(0));
}

int OpenUnregisterOwner(int command) {
  // Command 33460 gives index 2; 33457 gives -1, for which OwnerAt answers null, as it does past
  // the last owner.
  BCOwner* owner = launch::OwnerAt(command - kUnregisterOwnerCommand);
  if (!owner) return 0;
  // The owner's number as key tells the wizards of different owners apart, which the kind alone
  // could not.
  const BCLaunchRow row{WK_UNREGISTER, static_cast<int>(owner->m_number), 257, BCLaunchShow::TemplateVisible,
                        "unregistering wizard"};
  return LaunchOwnerWindow(row, AccountOps().MakeUnregisterWizard, owner->m_number);
}

int OpenFirewallWizard() {
  return LaunchOwnerWindow({WK_FIREWALL_WIZARD, KEY_NONE, 1579, BCLaunchShow::Show, "firewall wizard"},
                           AccountOps().MakeFirewallWizard);
}

int OpenSoundSettings(BCContact* user) {
  if (!user) return 0;
  const BCLaunchRow row{WK_SOUND_SETUP, KEY_NONE, 1642, BCLaunchShow::Show, "sound settings"};
  return LaunchWindow(user->m_windows, row, AccountOps().MakeUserSoundDialog, user);
}

int OpenMailCheckProgress(const char* server, const char* user, const char* password, int headers, HWND parent) {
  return LaunchOwnerWindow({WK_MAIL_CHECK, KEY_NONE, 1564, BCLaunchShow::Show, "mail check"},
                           AccountOps().MakeMailCheckDialog, server, user, password, headers, parent);
}

// The details of a user the server has not described yet (a special
// list's entry whose authorization is not given) are fetched.
int OpenUserInfo(BCContact* user) {
  if (!user) return 0;
  const BCLaunchRow row{WK_USER_INFO, KEY_NONE, 178, BCLaunchShow::TemplateVisible, "user details"};
  // Both conditions must hold for 1: an ordinary contact without authorization still gives 0.
  const int fetch = IsSpecialListKind(user->GetListKind()) && user->m_authorization == AUTH_NOT_GIVEN ? 1 : 0;
  return LaunchWindow(user->m_windows, row, AccountOps().MakeUserInfoDialog, user, fetch);
}
