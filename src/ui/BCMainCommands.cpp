/*
 * Turns a command id into its action by asking one group of handlers after another: the selected
 * contact, the current owner, the status, the window and program, the help topics and last the web
 * links. A group answers true when it took the id, which ends the search, and false to pass it on.
 * The groups act through the main window handed in and the global g_CurrentOwner, and the owner
 * group passes everything on while there is no such owner. Participant commands stay outside this
 * chain: they work on the one record the relay window keeps and release it before acting.
 */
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
#include "core/BCPseudoContacts.h"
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
#include "resources/ids.h"
#include "ui/BCContactCommands.h"
#include "ui/BCMainWnd.h"
#include "ui/BCMenuItems.h"
#include "ui/BCTrayIcon.h"

namespace {

constexpr int kPlaySoundsOption = 0x04;
constexpr int kShowAsDialogOption = 0x01;
constexpr int kSoundsOwnerPart = 21;
constexpr int kRandomChatPrefsPage = 9;
constexpr char kWebPagerValue[] = "Web Pager Address";
constexpr char kAgentFailedText[] = "Can't launch ZEL Vastrel agent";

// The notice slot the main window hands to the list operations that show
// a notice over it.
CWnd* g_noticeSlot = nullptr;

// ---- contacts ----------------------------------------------------------------

// His floating window just left of the selected row (or of the main
// window), a little lower.
void FloatAtSelection(BCMainWnd& wnd, DWORD number, int ownerList) {
  RECT at{};
  // at is filled by one of the two calls: the main window's rectangle is only the fallback for
  // when no row can be located.
  if (!wnd.GetSelectionScreenRect(&at, ownerList)) wnd.GetWindowRect(&at);
  int x = at.left - 50;
  // Keeps the window from starting left of the screen: a row at 300 gives 250, while a row at 20
  // gives -30, and the added 60 makes that 30.
  if (at.left < 50) x += 60;
  ShowFloatingWindow(number, x, at.top + 5);
}

// The contact commands that need the main window; the rest are the
// contact menus' own.
bool RunListContactCommand(BCMainWnd& wnd, UINT command) {
  BCContact* contact = wnd.GetSelectedContact();
  // Tested before the null check on purpose: dial commands are passed on even when no contact is
  // selected, so contact may be null here.
  if (command >= kFirstDialCommand && command <= kLastDialCommand) return RunContactCommand(contact, command);
  // Answers false rather than true, so that the id still reaches the owner, status and window
  // groups when nothing is selected.
  if (!contact) return false;
  switch (command) {
    case ID_ADD_TO_IGNORE_LIST: AddToIgnoreList(contact, wnd.m_hWnd, &g_noticeSlot); return true;
    case ID_CONTACT_RENAME: wnd.StartRename(); return true;
    case ID_FLOAT_CONTACT: FloatAtSelection(wnd, contact->m_number, 0); return true;
    case ID_STOP_FLOATING_CONTACT: CloseUserFloatingWindow(contact->m_number); return true;
    // The contact menus' code decides whether the id is one of its own; its false sends the id on
    // to the next group.
    default: return RunContactCommand(contact, command);
  }
}

// ---- the owner --------------------------------------------------------------

// At most 7 owners share the program, or 1000 where the deployment lifts
// the limit; past it an owner must go first.
bool MayAddOwner() {
  int noLimit = 0;
  RegReadBoolAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "OwnersNoLimit", &noLimit);
  // Asks whether one more fits: with 6 owners and the normal limit a seventh may be added, with 7
  // the answer is false.
  return g_Owners.GetCount() < (noLimit ? 1000 : 7);
}

void SayOwnerLimit() { MessageBoxById(IDS_OWNER_LIMIT_TEXT, IDS_OWNER_LIMIT_CAPTION, MB_OK | MB_ICONSTOP); }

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
  if (selected && selected->m_number == UIN_PAGER) return 1;
  if (selected && selected->m_number == UIN_POSTRUNE) return 2;
  return 0;
}

void OpenWebPager(const BCOwner& owner) {
  const std::string address = ReadDeploymentText(kWebPagerValue);
  // The number is appended directly in decimal, so the configured address has to end exactly where
  // the number belongs. Without a configured address nothing opens.
  if (!address.empty()) OpenWebPage(address + std::to_string(owner.m_number));
}

// The folder the browser keeps incoming links in, then the note about it.
void OpenReceivedLinks() {
  if (!HasBrowser()) return;
  char folder[260] = "";
  // Only opening the folder depends on the setting; the note below is shown even when no folder is
  // stored.
  if (RegReadStringAt(HKEY_CURRENT_USER, kProductKey, "Bookmarks", "Dest", folder, sizeof folder) && *folder)
    OpenLocalPage("file://" + platform::HostPath(folder));
  ShowIncomingBookmarksNote();
}

// Exclusive-or turns just the one bit over: options 0x05 with bit 0x04 become 0x01, and the next
// call makes them 0x05 again.
void FlipOption(BCOwner& owner, int bit) { owner.m_allOptions ^= bit; }

bool RunOwnerCommand(BCMainWnd& wnd, UINT command) {
  BCOwner* owner = g_CurrentOwner;
  // The cases below dereference owner freely, so this check must stay ahead of the switch. False
  // lets the later groups see the id, and commands such as exit keep working without an owner.
  if (!owner) return false;
  switch (command) {
    case ID_REGISTRATION_DETAILS: OpenUserInfo(owner); return true;
    case ID_OWNER_RECEIVE_EVENT: OpenPendingEvent(owner); return true;
    case ID_OWNER_HISTORY: OpenEventHistory(owner, HistoryTab(wnd), -1); return true;
    case ID_OWNER_SEND_PROGRAM: OpenSendProgram(owner, nullptr); return true;
    case ID_SEND_HOME_PAGE_ADDRESS: OpenSendPagerAddress(); return true;
    case ID_VIEW_MY_HOME_PAGE: OpenWebPager(*owner); return true;
    case ID_RECEIVED_LINKS: OpenReceivedLinks(); return true;
    // The command counts as handled even when the owner has no folder and nothing opens.
    case ID_RECEIVED_FILES:
      if (owner->m_defaultFileDir && *owner->m_defaultFileDir)
        ShellExecute(wnd.m_hWnd, "open", owner->m_defaultFileDir, nullptr, nullptr, SW_SHOWNORMAL);
      return true;
    case ID_FLOAT_MY_STATUS: FloatAtSelection(wnd, owner->m_number, 1); return true;
    case ID_STOP_FLOATING_MY_STATUS: CloseUserFloatingWindow(owner->m_number); return true;
    case ID_STOP_FLOATING: PostToFloatingWindows(WM_CLOSE, 0, 0, FLOATING_OWNER); return true;
    case ID_OPEN_LIST_ON_EVENTS:
      owner->m_contactListPopup = !owner->m_contactListPopup;
      SaveContact(owner, 1);
      return true;
    case ID_PLAY_SOUNDS:
      FlipOption(*owner, kPlaySoundsOption);
      SaveOwnerPart(kSoundsOwnerPart);
      return true;
    case ID_SHOW_AS_DIALOG: FlipOption(*owner, kShowAsDialogOption); return true;
    case ID_SECURITY: OpenSecurityOptions(); return true;
    case ID_UNREGISTER_OWNER: OpenUnregisterWizard(); return true;
    case ID_ADD_NEW_OWNER: AddNewOwner(); return true;
    case ID_ADD_EXISTING_OWNER: RegisterExistingOwner(); return true;
    default: break;
  }
  // The whole id is handed over, not an index; BuildOwnerMenus gave row i the first id of the
  // range plus i. This range is tested before the switch range, so an id that lay in both would
  // unregister an owner instead of switching to it.
  if (command >= ID_FIRST_UNREGISTER_OWNER && command <= ID_LAST_UNREGISTER_OWNER) {
    OpenUnregisterOwner(static_cast<int>(command));
    return true;
  }
  if (command >= ID_FIRST_SWITCH_OWNER && command <= ID_LAST_SWITCH_OWNER) {
    ConfirmOwnerSwitch(static_cast<int>(command));
    return true;
  }
  return false;
}

// ---- status ------------------------------------------------------------------

bool RunStatusCommand(BCMainWnd& wnd, UINT command) {
  switch (command) {
    case ID_CONNECT: GoOnline(&wnd, 1, 0); return true;
    case ID_STATUS_ONLINE: GoOnline(&wnd, 1, 1); return true;
    case ID_DISCONNECT:
    case ID_STATUS_OFFLINE: GoOffline(1, 0, 0); return true;
    case ID_STATUS_AWAY: SetAwayStatus(); return true;
    case ID_STATUS_NA: SetNaStatus(); return true;
    case ID_STATUS_OCCUPIED: SetOccupiedStatus(); return true;
    case ID_STATUS_DND: SetDndStatus(); return true;
    case ID_STATUS_FREE_FOR_CHAT: SetFreeForChatStatus(); return true;
    case ID_STATUS_INVISIBLE: SetInvisibleStatus(); return true;
    default: return false;
  }
}

// ---- the window and the program ---------------------------------------------------

void ShowNextUnread(BCMainWnd& wnd) {
  // The window comes forward only when a contact with an unread event was found; otherwise it
  // stays as it is, hidden or not.
  if (ShowNextUnreadContact()) wnd.BringToFront();
}

// The tray icon's double click: the oldest waiting event, else on-line
// while off-line and shown, else the next contact with an unread event.
void OnTrayDoubleClick(BCMainWnd& wnd) {
  // If events wait but the oldest cannot be opened, the click falls through to the next choices
  // instead of being lost.
  if (HasUnreadEvents() && OpenOldestEvent()) return;
  // A hidden window skips this step, so a double click while off-line and hidden looks for an
  // unread contact and does not connect.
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
  // Waiting events bring up the dialog even when the owner has switched the warning off; it is
  // skipped only when the warning is off and nothing waits.
  if (!withBox && !waiting) return true;
  int dontShowAgain = 0;
  if (RunWarningDialog(IDS_SLEEP_MODE_CAPTION, waiting ? IDS_SLEEP_MODE_UNREAD_TEXT : IDS_SLEEP_MODE_TEXT, withBox,
                       &dontShowAgain) != IDOK)
    return false;
  // Reached only after OK, so a cancelled dialog leaves the stored setting alone. The value is
  // inverted because the box says not to show the warning, while the setting says to show it.
  owner.SaveSleepWarning(!dontShowAgain);
  return true;
}

// Sleep mode: the network-detection agent takes over and starts the
// client again when a connection comes up. The agent is started as a
// program of its own (never through a command interpreter).
void RunSleepMode(BCMainWnd& wnd) {
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  // Stays raised through the warning and the error box. Every path below runs on to the decrement,
  // so do not return early in between, or the counter would stay one too high.
  ++wnd.m_modalCounter;
  if (AgreesToSleep(*owner)) {
    char agent[MAX_PATH] = "";
    // Both conditions are needed: the setting must be found and must not be empty.
    const bool known = GetAgentPathSetting(agent, sizeof agent) && *agent;
    // By the convention of the Windows shell start functions, results up to 32 are errors. The
    // client exits only once the agent has started, because the agent is what starts it again.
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
    case IDC_MAIN_MENU: wnd.ShowMainMenu(); return true;
    case IDC_MAIN_ADD_FIND:
    case ID_FIND_ADD_USERS: OpenAddFindUser(); return true;
    case ID_EXIT: wnd.OnClose(); return true;
    // Hides the window rather than turning it into an icon, so IsWindowVisible is false afterwards
    // and OnTrayDoubleClick takes its path for a hidden window.
    case ID_MINIMIZE: wnd.ShowWindow(SW_HIDE); return true;
    case ID_OPEN_CONTACT_LIST: ShowNextUnread(wnd); return true;
    case kTrayDoubleClickCommand: OnTrayDoubleClick(wnd); return true;
    case kShowRunningCommand:
      // The note comes first, then the same search for an unread contact that
      // ID_OPEN_LIST_ON_EVENTS' neighbour ID_OPEN_CONTACT_LIST runs.
      ShowAlreadyRunningNote();
      ShowNextUnread(wnd);
      return true;
    case ID_AUTO_HIDE: wnd.FlipAutoHide(); return true;
    case ID_ALWAYS_ON_TOP: wnd.FlipAlwaysOnTop(); return true;
    case ID_SLEEP_MODE: RunSleepMode(wnd); return true;
    case ID_SIMPLE_MODE:
    case ID_ADVANCED_MODE:
    case ID_ROW_SIMPLE_MODE:
    case ID_ROW_ADVANCED_MODE: OpenWorkModeChoice(); return true;
    case ID_PREFERENCES: OpenPreferences(0); return true;
    case ID_RANDOM_CHAT_PREFS:
      OpenPreferences(kRandomChatPrefsPage);
      ShowRandomUserNote();
      return true;
    case ID_ADDRESS_BOOK: OpenAddressBook(); return true;
    case ID_ADVANCED_SEARCH: OpenNotifyWizard(0); return true;
    case ID_GLOBAL_SEARCH: OpenUserSearch(0, 0); return true;
    case ID_RANDOM_CHAT_SEARCH:
    case ID_RANDOM_CHAT_ITEM: OpenRandomChatSearch(); return true;
    case ID_OTHER_DIRECTORIES: OpenOtherDirectories(); return true;
    case ID_CHECK_MAIL_ITEM:
    case ID_CHECK_MAIL: CheckMail(wnd); return true;
    // Handled even without an owner, when there are no warnings to turn back on.
    case ID_HELP_SHOW_ALL_WARNINGS:
      if (g_CurrentOwner) g_CurrentOwner->SetAllWarnings(1);
      return true;
    case ID_HELP_ABOUT: OpenAbout(); return true;
    case ID_HELP_TIP_OF_THE_DAY: OpenTipOfTheDay(); return true;
    case ID_HELP_ANNOUNCEMENTS: OpenAnnouncements(); return true;
    default: return false;
  }
}

// ---- help and the web ------------------------------------------------------------

struct HelpTopic {
  UINT command;
  const char* topic;
};
// Searched from the top by command id, so an id belongs here once, while a topic may repeat:
// ID_WEB_NEWS and ID_HELP_NEWS open the same one. An id that an earlier group accepts never gets
// this far.
constexpr HelpTopic kHelpTopics[] = {
    {ID_OTHER_WEB_DIRECTORIES, "OtherDirectories"},
    {ID_WEB_DIRECTORY_MAIN_PAGE, "Main Page"},
    {ID_WHITE_PAGES, "WhitePages"},
    {ID_USERS_LISTS, "Users Lists"},
    {ID_PUBLIC_CHAT_ROOMS, "Chat Rooms"},
    {ID_MY_WHITE_PAGES, "White Pages Update"},
    {ID_MY_WEB_DIRECTORY, "Web Directories Update"},
    {ID_PAGER_HELP, "FLK Help"},
    {ID_MAIL_GATEWAY_HELP, "Postrune Help"},
    {ID_WEB_HOME_PAGE, "Kestrovan Homepage"},
    {ID_WEB_NEWS, "ZEL Homepage"},
    {ID_HELP_NEWS, "ZEL Homepage"},
    {ID_WEB_BULLETIN_BOARD, "Message Board"},
    {ID_WEB_NETWORK_STATUS, "Network Status"},
    {ID_PHONE_WEB_GUIDE, "Phone Help"},
    {ID_HELP_USERS_TIPS, "User To User Help"},
    {ID_HELP_TRAINING, "Customer Support"},
    {ID_HELP_QUESTIONS, "ZEL FAQ"},
    {ID_HELP_BUY_MANUAL, "ZEL Book"},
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
  // Both ends belong to the range, and the check also keeps the unsigned subtraction below from
  // wrapping. If the range started at 5000, command 5003 would ask for item 3.
  if (command < first || command > GetMenuSystemEnd()) return false;
  const char* url = BCMenuConectedToURL::GetDirWWW(static_cast<int>(command - first));
  if (url && *url) OpenWebPage(url);
  // An item without an address still counts as handled, since the id lies in the library's range.
  return true;
}

}  // namespace

bool RunMainCommand(BCMainWnd& wnd, UINT command) {
  // The order matters, because the first group to accept an id keeps the others from seeing it.
  // The web links come last since they claim a whole range that is known only at run time, so a
  // fixed command falling in that range still gets its own action.
  return RunListContactCommand(wnd, command) || RunOwnerCommand(wnd, command) || RunStatusCommand(wnd, command) ||
         RunWindowCommand(wnd, command) || RunHelpCommand(command) || RunWebLinkCommand(command);
}

bool RunParticipantCommand(BCMainRelayWnd& relay, UINT command) {
  static constexpr UINT kParticipantCommands[] = {ID_CONTACT_DETAILS,    ID_CONTACT_MESSAGE,   ID_CONTACT_URL,
                                                  ID_CONTACT_HOME_PAGE,  ID_CONTACT_EMAIL,     ID_CONTACT_FILE,
                                                  ID_CONTACT_CHAT,       ID_CONTACT_CONTACTS,  ID_PHONE_BOOK_DIALER,
                                                  ID_PHONE_CALL_REQUEST, ID_EDIT_PHONE_NUMBERS};
  // Taken before ForgetParticipant is called, because the commands below still need the record
  // after the relay has let go of it.
  BCContact* record = relay.m_participant;
  bool ours = command == ID_ADD_TO_CONTACT_LIST || (command >= kFirstDialCommand && command <= kLastDialCommand) ||
              (command >= kFirstExternalAppCommand && command <= kLastExternalAppCommand);
  for (UINT id : kParticipantCommands) ours = ours || id == command;
  // An id from elsewhere leaves the participant kept, so its menu command can still find it later.
  if (!ours) return false;
  // The record is forgotten whatever the command does with it (it stays
  // alive until the purge, which no longer sees it kept).
  relay.ForgetParticipant();
  // One of our ids with no record has nothing to act on, but it is still reported as handled.
  if (!record) return true;
  if (command == ID_ADD_TO_CONTACT_LIST)
    AddUserFromRecord(record);
  else
    RunContactCommand(record, command);
  // The result of RunContactCommand is not passed on: the id was recognised above, so the routing
  // ends here whatever the command did.
  return true;
}
