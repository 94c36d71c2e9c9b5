#include "ui/BCMainCommands.h"

#include <cstdio>
#include <string>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCDesktopStarts.h"
#include "core/BCEventQueues.h"
#include "core/BCFloatingWindows.h"
#include "core/BCLoginFlow.h"
#include "core/BCNotify.h"
#include "core/BCOwners.h"
#include "core/BCPresence.h"
#include "core/seams/BCAccountLaunchers.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "core/seams/BCIntegrationLaunchers.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCPhoneBookLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListOfData.h"
#include "data/BCOwner.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/shell/WinShell.h"
#include "platform/system/WinFiles.h"
#include "ui/BCContactCommands.h"
#include "ui/BCMainWnd.h"
#include "ui/BCTrayIcon.h"

namespace {

constexpr UINT kFirstSwitchOwnerCommand = 33348;
constexpr UINT kLastSwitchOwnerCommand = 33448;
constexpr UINT kFirstUnregisterOwnerCommand = 33458;
constexpr UINT kLastUnregisterOwnerCommand = 33558;
constexpr DWORD kPagerNumber = 11;
constexpr DWORD kMailNumber = 12;
constexpr int kPlaySoundsOption = 0x04;
constexpr int kShowAsDialogOption = 0x01;
constexpr int kSoundsOwnerPart = 21;
constexpr int kRandomChatPrefsPage = 9;
constexpr char kWebPagerValue[] = "Web Pager Address";
constexpr char kAgentFailedText[] = "Can't launch ZEL Vastrel agent";

// The notice slot the main window hands to the list operations that show
// a notice over it.
void* g_noticeSlot = nullptr;

// ---- contacts ----------------------------------------------------------------

// His floating window just left of the selected row (or of the main
// window), a little lower.
void FloatAtSelection(BCMainWnd& wnd, DWORD number, int ownerList) {
  RECT at{};
  if (!wnd.GetSelectionScreenRect(&at, ownerList)) wnd.GetWindowRect(&at);
  int x = at.left - 50;
  if (at.left < 50) x += 60;
  ShowFloatingWindow(number, x, at.top + 5);
}

// The contact commands that need the main window; the rest are the
// contact menus' own.
bool RunListContactCommand(BCMainWnd& wnd, UINT command) {
  BCContact* contact = wnd.GetSelectedContact();
  if (command >= kFirstDialCommand && command <= kLastDialCommand) return RunContactCommand(contact, command);
  if (!contact) return false;
  switch (command) {
    case 61470: AddToIgnoreList(contact, wnd.m_hWnd, &g_noticeSlot); return true;
    case 61213: wnd.StartRename(); return true;
    case 61388: FloatAtSelection(wnd, contact->m_number, 0); return true;
    case 61383: CloseUserFloatingWindow(contact->m_number); return true;
    default: return RunContactCommand(contact, command);
  }
}

// ---- the owner --------------------------------------------------------------

// At most 7 owners share the program, or 1000 where the deployment lifts
// the limit; past it an owner must go first.
bool MayAddOwner() {
  int noLimit = 0;
  RegReadBoolAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "OwnersNoLimit", &noLimit);
  return g_Owners.GetCount() < (noLimit ? 1000 : 7);
}

void SayOwnerLimit() { MessageBoxById(61659, 61660, MB_OK | MB_ICONSTOP); }

void AddNewOwner() {
  if (MayAddOwner()) {
    StartNewOwner(20, 1);
    return;
  }
  SayOwnerLimit();
  OpenUnregisterWizard();
}

void RegisterExistingOwner() {
  if (MayAddOwner()) {
    StartNewOwner(10, 1);
    return;
  }
  OpenUnregisterWizard();
  SayOwnerLimit();
}

// The owner's history opens on the tab of the selected pseudo-contact.
int HistoryTab(BCMainWnd& wnd) {
  const BCContact* selected = wnd.GetSelectedContact();
  if (selected && selected->m_number == kPagerNumber) return 1;
  if (selected && selected->m_number == kMailNumber) return 2;
  return 0;
}

void OpenWebPager(const BCOwner& owner) {
  const std::string address = ReadDeploymentText(kWebPagerValue);
  if (!address.empty()) OpenWebPage(address + std::to_string(owner.m_number));
}

// The folder the browser keeps incoming links in, then the note about it.
void OpenReceivedLinks() {
  if (!HasBrowser()) return;
  char folder[260] = "";
  if (RegReadStringAt(HKEY_CURRENT_USER, kProductKey, "Bookmarks", "Dest", folder, sizeof folder) && *folder)
    OpenLocalPage("file://" + platform::HostPath(folder));
  ShowIncomingBookmarksNote();
}

void FlipOption(BCOwner& owner, int bit) { owner.m_allOptions ^= bit; }

bool RunOwnerCommand(BCMainWnd& wnd, UINT command) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return false;
  switch (command) {
    case 61750: OpenUserInfo(owner); return true;
    case 61225: OpenPendingEvent(owner); return true;
    case 61226: OpenEventHistory(owner, HistoryTab(wnd), -1); return true;
    case 61227: OpenSendProgram(owner, nullptr); return true;
    case 61301: OpenSendPagerAddress(); return true;
    case 61393: OpenWebPager(*owner); return true;
    case 61238: OpenReceivedLinks(); return true;
    case 61394:
      if (owner->m_defaultFileDir && *owner->m_defaultFileDir)
        ShellExecute(wnd.m_hWnd, "open", owner->m_defaultFileDir, nullptr, nullptr, SW_SHOWNORMAL);
      return true;
    case 61482: FloatAtSelection(wnd, owner->m_number, 1); return true;
    case 61549: CloseUserFloatingWindow(owner->m_number); return true;
    case 61463: PostToFloatingWindows(WM_CLOSE, 0, 0, FLOATING_OWNER); return true;
    case 61428:
      owner->m_contactListPopup = !owner->m_contactListPopup;
      SaveContact(owner, 1);
      return true;
    case 61555:
      FlipOption(*owner, kPlaySoundsOption);
      SaveOwnerPart(kSoundsOwnerPart);
      return true;
    case 61788: FlipOption(*owner, kShowAsDialogOption); return true;
    case 61572: OpenSecurityOptions(); return true;
    case 61752: OpenUnregisterWizard(); return true;
    case 61755: AddNewOwner(); return true;
    case 61751: RegisterExistingOwner(); return true;
    default: break;
  }
  if (command >= kFirstUnregisterOwnerCommand && command <= kLastUnregisterOwnerCommand) {
    OpenUnregisterOwner(static_cast<int>(command));
    return true;
  }
  if (command >= kFirstSwitchOwnerCommand && command <= kLastSwitchOwnerCommand) {
    ConfirmOwnerSwitch(static_cast<int>(command));
    return true;
  }
  return false;
}

// ---- status ------------------------------------------------------------------

bool RunStatusCommand(BCMainWnd& wnd, UINT command) {
  switch (command) {
    case 61224: GoOnline(&wnd, 1, 0); return true;
    case 61422: GoOnline(&wnd, 1, 1); return true;
    case 61342:
    case 61423: GoOffline(1, 0, 0); return true;
    case 61424: SetAwayStatus(); return true;
    case 61671: SetNaStatus(); return true;
    case 61670: SetOccupiedStatus(); return true;
    case 61425: SetDndStatus(); return true;
    case 61704: SetFreeForChatStatus(); return true;
    case 61426: SetInvisibleStatus(); return true;
    default: return false;
  }
}

// ---- the window and the program ---------------------------------------------------

void ShowNextUnread(BCMainWnd& wnd) {
  if (ShowNextUnreadContact()) wnd.BringToFront();
}

// The tray icon's double click: the oldest waiting event, else on-line
// while off-line and shown, else the next contact with an unread event.
void OnTrayDoubleClick(BCMainWnd& wnd) {
  if (HasUnreadEvents() && OpenOldestEvent()) return;
  if (wnd.IsWindowVisible() && !IsOnlineOrConnecting()) {
    GoOnline(&wnd, 1, 0);
    return;
  }
  ShowNextUnread(wnd);
}

// The warning before sleeping, when the owner keeps it or events wait:
// true to go on.
bool AgreesToSleep(BCOwner& owner) {
  const int withBox = owner.m_warnings[WARN_SLEEP];
  const bool waiting = g_PendingEvents.GetCount() > 0;
  if (!withBox && !waiting) return true;
  int dontShowAgain = 0;
  if (RunWarningDialog(61252, waiting ? 61514 : 61253, withBox, &dontShowAgain) != IDOK) return false;
  owner.SaveSleepWarning(!dontShowAgain);
  return true;
}

// Sleep mode: the network-detection agent takes over and starts the
// client again when a connection comes up. The agent is started as a
// program of its own (never through a command interpreter).
void RunSleepMode(BCMainWnd& wnd) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  ++wnd.m_modalCounter;
  if (AgreesToSleep(*owner)) {
    char agent[MAX_PATH] = "";
    const bool known = GetAgentPathSetting(agent, sizeof agent) && *agent;
    if (known && StartAgentProgram(agent) > 32)
      wnd.ExitProgram();
    else
      MessageBox(wnd.m_hWnd, kAgentFailedText, GetAppName(), MB_OK | MB_ICONSTOP);
  }
  --wnd.m_modalCounter;
}

void CheckMail(BCMainWnd& wnd) {
  const BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  OpenMailCheckProgress(owner->m_popServer, owner->m_popUser, owner->m_popPassword, owner->m_checkHeaders,
                        wnd.m_hWnd);
}

bool RunWindowCommand(BCMainWnd& wnd, UINT command) {
  switch (command) {
    case 1109: wnd.ShowMainMenu(); return true;
    case 1110:
    case 61217: OpenAddFindUser(); return true;
    case 61223: wnd.OnClose(); return true;
    case 61431: wnd.ShowWindow(SW_HIDE); return true;
    case 61434: ShowNextUnread(wnd); return true;
    case kTrayDoubleClickCommand: OnTrayDoubleClick(wnd); return true;
    case kShowRunningCommand:
      ShowAlreadyRunningNote();
      ShowNextUnread(wnd);
      return true;
    case 61429: wnd.FlipAutoHide(); return true;
    case 61430: wnd.FlipAlwaysOnTop(); return true;
    case 61249: RunSleepMode(wnd); return true;
    case 61725:
    case 61726:
    case 61816:
    case 61817: OpenWorkModeChoice(); return true;
    case 61218: OpenPreferences(0); return true;
    case 61749:
      OpenPreferences(kRandomChatPrefsPage);
      ShowRandomUserNote();
      return true;
    case 61299: OpenAddressBook(); return true;
    case 61251: OpenNotifyWizard(0); return true;
    case 61773: OpenUserSearch(0, 0); return true;
    case 61774:
    case 61598: OpenRandomChatSearch(); return true;
    case 61778: OpenOtherDirectories(); return true;
    case 61594:
    case 32909: CheckMail(wnd); return true;
    case 32890:
      if (g_CurrentOwner) g_CurrentOwner->SetAllWarnings(1);
      return true;
    case 32871: OpenAbout(); return true;
    case 32873: OpenTipOfTheDay(); return true;
    case 32924: OpenAnnouncements(); return true;
    default: return false;
  }
}

// ---- help and the web ------------------------------------------------------------

struct HelpTopic {
  UINT command;
  const char* topic;
};
constexpr HelpTopic kHelpTopics[] = {
    {61812, "OtherDirectories"},     {61813, "Main Page"},
    {61775, "WhitePages"},           {61777, "Users Lists"},
    {61776, "Chat Rooms"},           {61814, "White Pages Update"},
    {61815, "Web Directories Update"}, {61781, "FLK Help"},
    {61780, "Postrune Help"},        {61228, "Kestrovan Homepage"},
    {61229, "ZEL Homepage"},         {32864, "ZEL Homepage"},
    {61230, "Message Board"},        {61541, "Network Status"},
    {33137, "Phone Help"},           {33134, "User To User Help"},
    {32896, "Customer Support"},     {32895, "ZEL FAQ"},
    {33136, "ZEL Book"},
};

bool RunHelpCommand(UINT command) {
  for (const HelpTopic& help : kHelpTopics) {
    if (help.command != command) continue;
    OpenHelpTopic(help.topic);
    return true;
  }
  return false;
}

// A web link of the menu-data library: item number command - first id.
bool RunWebLinkCommand(UINT command) {
  const UINT first = GetMenuSystemStart();
  if (command < first || command > GetMenuSystemEnd()) return false;
  const char* url = BCMenuConectedToURL::GetDirWWW(static_cast<int>(command - first));
  if (url && *url) OpenWebPage(url);
  return true;
}

}  // namespace

bool RunMainCommand(BCMainWnd& wnd, UINT command) {
  return RunListContactCommand(wnd, command) || RunOwnerCommand(wnd, command) || RunStatusCommand(wnd, command) ||
         RunWindowCommand(wnd, command) || RunHelpCommand(command) || RunWebLinkCommand(command);
}

bool RunParticipantCommand(BCMainRelayWnd& relay, UINT command) {
  static constexpr UINT kParticipantCommands[] = {61210, 61204, 61205, 61207, 61206, 61208,
                                                  61214, 61597, 32900, 32901, 32905};
  BCContact* record = relay.m_participant;
  bool ours = command == 61215 || (command >= kFirstDialCommand && command <= kLastDialCommand) ||
              (command >= 33138 && command <= kLastExternalAppCommand);
  for (UINT id : kParticipantCommands) ours = ours || id == command;
  if (!ours) return false;
  // The record is forgotten whatever the command does with it (it stays
  // alive until the purge, which no longer sees it kept).
  relay.ForgetParticipant();
  if (!record) return true;
  if (command == 61215)
    AddUserFromRecord(record);
  else
    RunContactCommand(record, command);
  return true;
}
