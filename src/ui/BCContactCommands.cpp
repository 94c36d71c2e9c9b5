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

namespace {

constexpr int kBrowserFailedText = 61263;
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
constexpr OptionCommand kOptionCommands[] = {
    {32874, &BCUserSettings::m_awayToUser},       {32887, &BCUserSettings::m_contactListPopup},
    {32847, &BCUserSettings::m_accessFileServer}, {32848, &BCUserSettings::m_autoAcceptChat},
    {32849, &BCUserSettings::m_autoAddUrl},       {32850, &BCUserSettings::m_autoReceiveFile},
    {32888, &BCUserSettings::m_acceptInDnd},      {32906, &BCUserSettings::m_acceptInOccupied},
    {32889, &BCUserSettings::m_acceptInAway},     {33133, &BCUserSettings::m_acceptInNa},
};
constexpr UINT kAwayToUser = 32874;

// The status texts the fetch window reads, by command.
struct FetchCommand {
  UINT command;
  int kind;
};
constexpr FetchCommand kFetchCommands[] = {{61399, WK_FETCH_AWAY},
                                           {61436, WK_FETCH_OCCUPIED},
                                           {61664, WK_FETCH_NA},
                                           {61663, WK_FETCH_DND},
                                           {61711, WK_FETCH_FFC}};

constexpr BYTE kInvisibleList = 1;
constexpr BYTE kVisibleList = 2;

bool HasText(const char* text) { return text && *text; }

bool FlipOption(BCContact* contact, UINT command) {
  for (const OptionCommand& o : kOptionCommands) {
    if (o.command != command) continue;
    contact->*o.option = !(contact->*o.option);
    SaveContact(contact, 1);
    if (command == kAwayToUser) mainwnd::RefreshContact(contact);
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
  const char* separator = owner && owner->m_mailSeparator ? owner->m_mailSeparator : ";";
  SendMailTo(std::string(contact->m_email) + separator + std::to_string(contact->m_number) + "@" + domain);
}

// Asks whether to delete him; the confirmation keeps -1 for an ordinary
// contact, 0 for a special one or a future user.
void ConfirmDelete(BCContact* contact) {
  const int kind = contact->GetListKind();
  const int value = IsSpecialListKind(kind) || kind == KIND_FUTURE_USER ? 0 : -1;
  OpenConfirmDialog(contact, 61363, 61364, 61398, kConfirmDeleteKind, value);
}

bool RunSendCommand(BCContact* contact, UINT command) {
  switch (command) {
    case 61204: OpenMessageSend(contact); return true;
    case 61205: OpenUrlSend(contact, nullptr); return true;
    case 61208: OpenFileSend(contact, nullptr); return true;
    case 61214: OpenChatRequestSend(contact, nullptr); return true;
    case 61597: OpenContactListSend(contact, nullptr); return true;
    case 61206:
    case 32907:
      if (HasText(contact->m_email)) SendMailTo(contact->m_email);
      return true;
    case 32908: SendMailWithPagerNotice(contact); return true;
    case 61298: OpenSendProgram(contact, contact->m_email); return true;
    case 32900: OpenDialingWindow(contact, nullptr); return true;
    case 32901: OpenPhoneRequest(contact); return true;
    case 32905: OpenPhoneDetails(contact, nullptr); return true;
    default: return false;
  }
}

bool RunAboutCommand(BCContact* contact, UINT command) {
  switch (command) {
    case 61210: OpenUserInfo(contact); return true;
    case 61220: OpenPendingEvent(contact); return true;
    case 61221: OpenEventHistory(contact, kMessagesTab, -1); return true;
    case 61207:
      if (HasText(contact->m_homepage)) OpenWebPage(contact->m_homepage);
      return true;
    case 61212: ConfirmDelete(contact); return true;
    case 61215: AddUserToList(contact, 0); return true;
    case 61216: RemoveContactIfMainWindow(contact); return true;
    case 61222: ShowContactNotice(contact, kAuthorizationNotice, 0); return true;
    case 32926: OpenSoundSettings(contact); return true;
    case 32846:
      contact->m_onlineAlert = !contact->ShouldAlertOnline(1);
      SaveContact(contact, 1);
      return true;
    case 32899: ToggleVisibilityList(contact, true); return true;
    case 32903: ToggleVisibilityList(contact, false); return true;
    default: return false;
  }
}

}  // namespace

bool RunContactCommand(BCContact* contact, UINT command) {
  if (command >= kFirstDialCommand && command <= kLastDialCommand) {
    if (contact) ShowDialUserNote();
    DialPhoneEntry(static_cast<int>(command), contact);
    return true;
  }
  if (!contact) return false;
  if (command >= 33138 && command <= kLastExternalAppCommand) {
    OpenExternalAppRequest(contact, static_cast<int>(command));
    return true;
  }
  return FlipOption(contact, command) || OpenFetch(contact, command) || RunSendCommand(contact, command) ||
         RunAboutCommand(contact, command);
}

namespace {

bool Opened(bool opened) {
  if (!opened) MessageBoxById(kBrowserFailedText, 0, MB_OK | MB_ICONSTOP);
  return opened;
}

}  // namespace

bool OpenWebPage(const std::string& address) {
  const std::string checked = platform::CheckedAddress(address, platform::AddressSource::HomePage);
  if (checked.empty()) return false;
  return Opened(platform::OpenWithDesktop(checked));
}

bool OpenLocalPage(const std::string& address) {
  const std::string checked = platform::CheckedAddress(address, platform::AddressSource::Local);
  if (checked.empty()) return false;
  return Opened(platform::OpenWithDesktop(checked));
}

bool SendMailTo(const std::string& address) {
  const BCOwner* owner = g_CurrentOwner;
  if (!owner || owner->m_defaultMailer || !HasText(owner->m_mailProgramPath)) return platform::OpenMailAddress(address);
  return platform::StartMailProgram(owner->m_mailProgramPath, owner->m_mailCommandLine ? owner->m_mailCommandLine : "",
                                    address);
}

std::string ReadDeploymentText(const char* name) {
  char text[260] = "";
  if (!RegReadStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", name, text, sizeof text)) return {};
  return text;
}
