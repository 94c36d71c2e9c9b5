/*
 * Carries out a contact's menu commands and hands web pages and mail over to the desktop.
 * RunContactCommand first tests the two numeric ranges, then offers the id to four helpers in turn
 * until one reports it as handled. Two of these search tables and two are switches. Most of the
 * work is passed on to launchers, while option and visibility changes are applied to the contact
 * directly. Mail commands end in SendMailTo, which picks the owner's program or the desktop's
 * opener.
 */
#include "ui/BCContactCommands.h"

#include "core/BCContactList.h"
#include "core/BCEventQueues.h"
#include "core/BCRequests.h"
#include "core/seams/BCAccountLaunchers.h"
#include "core/seams/BCIntegrationLaunchers.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCPhoneBookLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "platform/shell/ShellOpen.h"
#include "resources/ids.h"
#include "ui/BCMenuItems.h"

namespace {

constexpr int kConfirmDeleteKind = 2014;
constexpr int kAuthorizationNotice = 16;
// The history opens on its message-dialog tab.
constexpr int kMessagesTab = 2;
constexpr char kPagerDomainValue[] = "Pager Mail Domain";

// The per-contact options the menus flip, by command.
struct OptionCommand {
  UINT command;
  int BCUserSettings::*option;
};
// FlipOption searches this table, so another plain on/off option needs only a row here, provided
// that it is an int member of BCUserSettings.
constexpr OptionCommand kOptionCommands[] = {
    {ID_AWAY_TO_USER, &BCUserSettings::m_awayToUser},
    {ID_CONTACT_LIST_POPUP, &BCUserSettings::m_contactListPopup},
    {ID_ACCESS_FILE_SERVER, &BCUserSettings::m_accessFileServer},
    {ID_AUTO_ACCEPT_CHAT, &BCUserSettings::m_autoAcceptChat},
    {ID_AUTO_ADD_URL, &BCUserSettings::m_autoAddUrl},
    {ID_AUTO_RECEIVE_FILE, &BCUserSettings::m_autoReceiveFile},
    {ID_ACCEPT_IN_DND, &BCUserSettings::m_acceptInDnd},
    {ID_ACCEPT_IN_OCCUPIED, &BCUserSettings::m_acceptInOccupied},
    {ID_ACCEPT_IN_AWAY, &BCUserSettings::m_acceptInAway},
    {ID_ACCEPT_IN_NA, &BCUserSettings::m_acceptInNa},
};

// The status texts the fetch window reads, by command.
struct FetchCommand {
  UINT command;
  int kind;
};
constexpr FetchCommand kFetchCommands[] = {{ID_READ_AWAY, WK_FETCH_AWAY},
                                           {ID_READ_OCCUPIED, WK_FETCH_OCCUPIED},
                                           {ID_READ_NA, WK_FETCH_NA},
                                           {ID_READ_DND, WK_FETCH_DND},
                                           {ID_READ_FREE_FOR_CHAT, WK_FETCH_FFC}};

// These values name the list in RequestVisibilityChange, whose last argument is 1 to add and 0 to
// remove.
constexpr BYTE kInvisibleList = 1;
constexpr BYTE kVisibleList = 2;

bool HasText(const char* text) { return text && *text; }

bool FlipOption(BCContact* contact, UINT command) {
  for (const OptionCommand& o : kOptionCommands) {
    if (o.command != command) continue;
    // The negation stores 0 or 1 whatever was there before: 0 becomes 1, and any other value
    // becomes 0. The change is saved at once.
    contact->*o.option = !(contact->*o.option);
    SaveContact(contact, 1);
    if (command == ID_AWAY_TO_USER) mainwnd::RefreshContact(contact);
    return true;
  }
  return false;
}

bool OpenFetch(BCContact* contact, UINT command) {
  for (const FetchCommand& f : kFetchCommands) {
    if (f.command != command) continue;
    OpenFetchWindow(f.kind, contact);
    return true;
  }
  return false;
}

// Puts the contact on or off the owner's invisible (or visible) list, with
// the note the first time it goes on, and tells the server.
void ToggleVisibilityList(BCContact* contact, bool invisible) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  const DWORD number = contact->m_number;
  // Membership is read once, before any change, and decides the direction for both the local list
  // and the server request. Example: the visible command for a contact already on that list
  // removes him and requests (number, 2, 0).
  const bool listed = invisible ? owner->IsInInvisibleList(number) : owner->IsInVisibleList(number);
  const BYTE list = invisible ? kInvisibleList : kVisibleList;
  if (listed) {
    (invisible ? RemoveFromInvisibleList : RemoveFromVisibleList)(contact, nullptr, nullptr);
    RequestVisibilityChange(number, list, 0);
  } else {
    if (invisible)
      ShowInvisibleToUserNote();
    else
      ShowVisibleToUserNote();
    (invisible ? AddToInvisibleList : AddToVisibleList)(contact, nullptr, nullptr);
    RequestVisibilityChange(number, list, 1);
  }
  mainwnd::RefreshContact(contact);
}

// The contact's mail and, in the same address text, his pager mailbox at
// the service's pager domain; nothing without either.
void SendMailWithPagerNotice(BCContact* contact) {
  const std::string domain = ReadDeploymentText(kPagerDomainValue);
  if (domain.empty() || !HasText(contact->m_email)) return;
  const BCOwner* owner = g_CurrentOwner;
  // A semicolon joins the two addresses when there is no owner or he has no separator of his own.
  const char* separator = owner && owner->m_mailSeparator ? owner->m_mailSeparator : ";";
  SendMailTo(std::string(contact->m_email) + separator + std::to_string(contact->m_number) + "@" + domain);
}

// Asks whether to delete him; the confirmation keeps -1 for an ordinary
// contact, 0 for a special one or a future user.
void ConfirmDelete(BCContact* contact) {
  const int kind = contact->GetListKind();
  // The conditional applies to the whole test: a special kind or a future user gives 0, everything
  // else -1.
  const int value = IsSpecialListKind(kind) || kind == KIND_FUTURE_USER ? 0 : -1;
  OpenConfirmDialog(contact, IDS_DELETE_USER_CAPTION, IDS_DELETE_USER_TEXT, IDS_DELETE_USER_HISTORY, kConfirmDeleteKind,
                    value);
}

bool RunSendCommand(BCContact* contact, UINT command) {
  switch (command) {
    case ID_CONTACT_MESSAGE: OpenMessageSend(contact); return true;
    case ID_CONTACT_URL: OpenUrlSend(contact, nullptr); return true;
    case ID_CONTACT_FILE: OpenFileSend(contact, nullptr); return true;
    case ID_CONTACT_CHAT: OpenChatRequestSend(contact, nullptr); return true;
    case ID_CONTACT_CONTACTS: OpenContactListSend(contact, nullptr); return true;
    case ID_CONTACT_EMAIL:
    case ID_SEND_EMAIL:
      // A contact without an address still counts as handled. The result of these helpers says
      // that the id was recognized, not that something was opened, so the search stops here.
      if (HasText(contact->m_email)) SendMailTo(contact->m_email);
      return true;
    case ID_SEND_EMAIL_WITH_NOTICE: SendMailWithPagerNotice(contact); return true;
    case ID_CONTACT_SEND_PROGRAM: OpenSendProgram(contact, contact->m_email); return true;
    case ID_PHONE_BOOK_DIALER: OpenDialingWindow(contact, nullptr); return true;
    case ID_PHONE_CALL_REQUEST: OpenPhoneRequest(contact); return true;
    case ID_EDIT_PHONE_NUMBERS: OpenPhoneDetails(contact, nullptr); return true;
    default: return false;
  }
}

bool RunAboutCommand(BCContact* contact, UINT command) {
  switch (command) {
    case ID_CONTACT_DETAILS: OpenUserInfo(contact); return true;
    case ID_CONTACT_RECEIVE_EVENT: OpenPendingEvent(contact); return true;
    case ID_CONTACT_HISTORY: OpenEventHistory(contact, kMessagesTab, -1); return true;
    case ID_CONTACT_HOME_PAGE:
      if (HasText(contact->m_homepage)) OpenWebPage(contact->m_homepage);
      return true;
    // This only opens the confirmation; nothing has been deleted when the command returns true.
    case ID_CONTACT_DELETE: ConfirmDelete(contact); return true;
    case ID_ADD_TO_CONTACT_LIST: AddUserToList(contact, 0); return true;
    case ID_ADD_TO_ADDRESS_BOOK: RemoveContactIfMainWindow(contact); return true;
    case ID_ASK_AUTHORIZATION_AGAIN: ShowContactNotice(contact, kAuthorizationNotice, 0); return true;
    case ID_SOUND_EVENTS: OpenSoundSettings(contact); return true;
    case ID_ONLINE_ALERT:
      // The new value is the opposite of what ShouldAlertOnline reports, not of the stored field.
      contact->m_onlineAlert = !contact->ShouldAlertOnline(1);
      SaveContact(contact, 1);
      return true;
    case ID_INVISIBLE_TO_USER: ToggleVisibilityList(contact, true); return true;
    case ID_VISIBLE_TO_USER: ToggleVisibilityList(contact, false); return true;
    default: return false;
  }
}

}  // namespace

bool RunContactCommand(BCContact* contact, UINT command) {
  // The dial range comes before the null test because dialling works without a contact; only the
  // note needs one. The launcher receives the whole command id, so 33570 is passed as 33570 and
  // not as location 2.
  if (command >= kFirstDialCommand && command <= kLastDialCommand) {
    if (contact) ShowDialUserNote();
    DialPhoneEntry(static_cast<int>(command), contact);
    return true;
  }
  if (!contact) return false;
  if (command >= kFirstExternalAppCommand && command <= kLastExternalAppCommand) {
    OpenExternalAppRequest(contact, static_cast<int>(command));
    return true;
  }
  // Evaluation stops at the first helper that returns true, so an id present in two of them would
  // run only in the earlier one.
  return FlipOption(contact, command) || OpenFetch(contact, command) || RunSendCommand(contact, command) ||
         RunAboutCommand(contact, command);
}

namespace {

bool Opened(bool opened) {
  // The box appears only when the desktop fails to open an accepted address. An address that
  // CheckedAddress turns into an empty text returns false earlier, without a message.
  if (!opened) MessageBoxById(IDS_BROWSER_FAILED, 0, MB_OK | MB_ICONSTOP);
  return opened;
}

}  // namespace

bool OpenWebPage(const std::string& address) {
  const std::string checked = platform::CheckedAddress(address, platform::AddressSource::HomePage);
  if (checked.empty()) return false;
  return Opened(platform::OpenWithDesktop(checked));
}

bool OpenLocalPage(const std::string& address) {
  // Differs from OpenWebPage only in the address source, which selects the rules that
  // CheckedAddress applies.
  const std::string checked = platform::CheckedAddress(address, platform::AddressSource::Local);
  if (checked.empty()) return false;
  return Opened(platform::OpenWithDesktop(checked));
}

bool SendMailTo(const std::string& address) {
  const BCOwner* owner = g_CurrentOwner;
  // The default-mailer flag wins over a stored program path, so a path left from an earlier choice
  // has no effect while the flag is set. An empty path also leads to the desktop's opener.
  if (!owner || owner->m_defaultMailer || !HasText(owner->m_mailProgramPath)) return platform::OpenMailAddress(address);
  return platform::StartMailProgram(owner->m_mailProgramPath, owner->m_mailCommandLine ? owner->m_mailCommandLine : "",
                                    address);
}

std::string ReadDeploymentText(const char* name) {
  char text[260] = "";
  // A failed read yields an empty string, so callers such as SendMailWithPagerNotice need only
  // test for empty. The buffer bounds the text to 260 bytes.
  if (!RegReadStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", name, text, sizeof text)) return {};
  return text;
}
