#pragma once
// The window launchers. Each opens one kind of modeless window at most once
// per window registry: a second launch brings the open one forward. The
// program-wide windows live in the current owner's registry, the windows
// about one user in his. The window objects come from the makers' table
// (BCWindowMakers, core/BCCoreOps.h); a launcher whose maker is not
// installed says "... not opened" on standard error and answers 0.
#include <string>
#include <vector>

#include "core/BCCoreOps.h"

class BCWindowRegistry;

// Kinds of the windows opened here (2009, 2041 and 2044 are named beside
// their other users: core/BCContactList.h, core/BCLoginFlow.h).
constexpr int WK_OLD_VERSION_NOTE = 1000;
constexpr int WK_FETCH_AWAY = 1000;
constexpr int WK_FETCH_OCCUPIED = 1001;
constexpr int WK_FETCH_NA = 1002;
constexpr int WK_FETCH_DND = 1003;
constexpr int WK_FETCH_FFC = 1004;
constexpr int WK_CHAT_REQUEST = 2;
constexpr int WK_CONTACTS = 19;
constexpr int WK_OTHER_DIRECTORIES = 2039;
constexpr int WK_SEND_PROGRAM = 2012;
constexpr int WK_PHONE_REQUEST = 20;
constexpr int WK_NOTIFY_WIZARD = 2004;
constexpr int WK_USER_INFO = 2007;
constexpr int WK_OWNER_TRANSFER_NOTE = 2015;
constexpr int WK_PAGER_ADDRESS = 2022;
constexpr int WK_UNREGISTER = 2029;
constexpr int WK_UNREGISTER_OWNER = 2030;
constexpr int WK_PHONE_DETAILS = 2036;
constexpr int WK_SOUND_SETUP = 2054;
constexpr int WK_FILE = 3;
constexpr int WK_SEARCH = 2002;
constexpr int WK_UPDATE_DOWNLOAD = 2018;
constexpr int WK_DIAL_WINDOW = 2037;
constexpr int WK_DIAL_COMMAND = 1007;
constexpr int WK_MAIL_CHECK = 2003;
constexpr int WK_ADD_FIND_USER = 2038;
constexpr int WK_REMINDER = 2059;
constexpr int WK_ABOUT = 2013;
constexpr int WK_TIP = 2017;
constexpr int WK_MOUSE_CHOICE = 2042;
constexpr int WK_ALREADY_RUNNING_NOTE = 2043;
constexpr int WK_DIAL_USER_NOTE = 2048;
constexpr int WK_INVISIBLE_TO_USER_NOTE = 2050;
constexpr int WK_VISIBLE_TO_USER_NOTE = 2051;
constexpr int WK_BOOKMARKS_NOTE = 2052;
constexpr int WK_RANDOM_USER_NOTE = 2053;
constexpr int WK_WORK_MODE = 2055;
constexpr int WK_ADD_BOOKMARK_NOTE = 2056;
constexpr int WK_ADD_REMINDER_NOTE = 2057;

// The directory search's key in the owner's registry.
constexpr int KEY_DIRECTORY_SEARCH = 61217;

// Asks a new file send window to open its file chooser.
constexpr UINT WM_CHOOSE_FILES = WM_USER + 38;

// How a launched window is shown: SW_SHOW; not at all (its template makes
// it visible); SW_SHOW and then to the top; SW_SHOW and then to the
// foreground; to the foreground and then SW_SHOW; minimised and inactive,
// the focus given back to the window that had it.
enum class BCLaunchShow { Show, TemplateVisible, ShowAndRaise, ShowThenForeground, ForegroundThenShow,
                          MinimizedInactive };

struct BCLaunchRow {
  int kind;
  int key;  // KEY_NONE: any open window of the kind is the one
  UINT templateId;
  BCLaunchShow show;
  const char* what;  // named in "... not opened"
};

namespace launch {
// Brings forward an open window of the row's kind (and key, unless
// KEY_NONE): true when there was one.
bool ActivateOpen(BCWindowRegistry& registry, const BCLaunchRow& row);
// Registers the made window in the registry (none: not registered),
// creates it from the row's template and shows it: 1 when it opened, 0
// (said on standard error) when it was not made or could not be created.
int OpenMade(BCWindowRegistry* registry, const BCLaunchRow& row, CWnd* window);
// The current owner's registry, or null without an owner.
BCWindowRegistry* OwnerWindows();
}  // namespace launch

// The pattern every launcher follows: an open window is brought forward
// (1); otherwise the maker's window is registered, created and shown.
template <class Maker, class... Args>
int LaunchWindow(BCWindowRegistry& registry, const BCLaunchRow& row, Maker* maker, Args... args) {
  if (launch::ActivateOpen(registry, row)) return 1;
  return launch::OpenMade(&registry, row, maker ? maker(args...) : nullptr);
}

// Program-wide windows (the owner's registry).
int OpenAbout();
int OpenMenuButtonChoice(int force);
int OpenWorkModeChoice();
// The one-shot notes of the owner: each opens when its preference flag is
// set (2041 always), as kind and notice of its row.
int ShowOneShotNote(int kind);
int ShowDialUserNote();
int ShowInvisibleToUserNote();
int ShowVisibleToUserNote();
int ShowIncomingBookmarksNote();
int ShowRandomUserNote();
int ShowAddBookmarkNote();
int ShowAddReminderNote();

// Windows about one user (his registry). The fetch windows (kinds 1000 to
// 1004) give a user of an older protocol, or one in the standard mode, a
// note instead; the older-version note stands unregistered, so that it
// never takes the place of a fetch window.
int OpenFetchWindow(int kind, BCContact* user);
int ShowOlderVersionNote(BCContact* user);

// The user search (choice 10: the wizard, 20: the directory search, 0: as
// the owner prefers; a choice is stored as his preference). The force flag
// opens the wizard whatever the choice.
int OpenUserSearch(int choice, int force);
// With the wizard flag the future-users watch wizard; otherwise, with a
// choice, the user search; otherwise nothing (0).
int OpenSearchByChoice(int choice, int wizard);
int OpenNotifyWizard(int mode);
int OpenSendPagerAddress();
int OpenUnregisterWizard();
int OpenSecurityOptions();
int OpenRandomChatSearch();
// A message to send that quotes the text under "NAME Wrote:" (none with
// the flag), at most 449 characters in all; never an open one brought
// forward.
int OpenQuotedReply(BCContact* user, const char* text, int noHeading);

// The URL send to several users, prefilled (never an open one brought
// forward), and the invitation by mail of a record (in its registry).
int OpenUrlSendPrefilled(BCContact* user, const char* url, const char* description);
int OpenSendProgram(BCContact* record, const char* text);
// The help page of the basic steps.
int ShowBasicStepsHelp();
// The owner's external application i (command 33138 + i) for a user: a new
// request window under a dynamic kind each time, or the note that the
// application is not installed; then, while its warning is on, the modal
// note that the application connects the two users directly.
int OpenExternalAppRequest(BCContact* user, int command);

// The other directories' window, with the names of the menu-data
// library's directory list (none: nothing opens). The names are read up
// to the list's end marker, at most 1016.
int OpenOtherDirectories();
std::vector<std::string> SearchDirectoryNames(const char* (*read)(int), const char* endMarker);

// More windows about one user. The contacts send and the phone request give
// a user of protocol 2 or below the older-version note instead.
int OpenContactListSend(BCContact* user, BCEventRecord* event);
int OpenPhoneRequest(BCContact* user);
int OpenUserInfo(BCContact* user);
int OpenPhoneDetails(BCContact* user, HWND parent);
int OpenSoundSettings(BCContact* user);

// A confirmation about a user: a local owner's is kept in the current
// owner's registry under his number, any other in the user's own.
int OpenConfirmDialog(BCContact* user, int captionId, int textId, int checkBoxId, int kind, int value);
// The owner commands' confirmations: handing the program to owner i
// (command 33348 + i, never the current owner) and unregistering owner i
// (33458 + i).
int ConfirmOwnerSwitch(int command);
int OpenUnregisterOwner(int command);

// The text that dials a user's phone location of that index from the
// owner's current location, into a 256-byte area: false (and empty) when
// there is no such location or the text would not fit.
bool BuildDialString(BCContact* user, int index, char* output);

// Dialing a user's phone location i (command 33568 + i): the dial text
// (BuildDialString) is dialled as tones; nothing happens without the user
// or the location, and a text that does not fit the dial area is not
// dialled. Nonzero when dialling started.
int DialPhoneEntry(int command, BCContact* user);
// The dialing window of a user, for no reminder (kind 1007).
int OpenDialing(BCContact* user);
// The invitation of a listed, on-line user to the open chat room that
// listens on the port (none there: nothing opens).
int OpenChatInviteSend(int port, DWORD uin);
// The file send window of a listed user with the files; the window gets
// its own copy of the list.
int OpenFileSendByUin(DWORD uin, const std::vector<std::string>& files);
// The owner's windows: the mail check's progress (the main window or a
// page waits as parent), the address book (the window makes and shows its
// own frame, which is then registered) and the add/find users window,
// after which the menu button shows released.
int OpenMailCheckProgress(const char* server, const char* user, const char* password, int headers, HWND parent);
int OpenAddressBook();
int OpenAddFindUser();
