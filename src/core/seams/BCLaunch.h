#pragma once
// The pattern every launcher follows, whichever subsystem's window it
// opens (the launchers of each subsystem are in BC...Launchers.h beside its
// seam). Each launcher opens one kind of modeless window at most once per
// window registry: a second launch brings the open one forward. The
// program-wide windows live in the current owner's registry, the windows
// about one user in his. The window objects come from the makers of the
// subsystem's table; a launcher whose maker is not installed says "... not
// opened" on standard error and answers 0.
#include "core/seams/BCSeamTable.h"
#include "data/BCWindowRegistry.h"
#include "platform/kernel/WinTypes.h"

class BCOwner;
class CWnd;

// Kinds of the windows the launchers open (2009, 2041 and 2044 are named
// beside their other users: core/BCContactList.h, core/BCLoginFlow.h).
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
  // A window the core opens by itself (at start-up, not at a user's
  // command) says nothing when its maker is missing: nothing is wrong then.
  bool quietWithoutMaker = false;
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
// Says that the window was not opened for want of an owner: 0.
int NoOwner(const char* what);
// Owner i of the owners' list, or null when there is none.
BCOwner* OwnerAt(int i);
}  // namespace launch

// The pattern every launcher follows: an open window is brought forward
// (1); otherwise the maker's window is registered, created and shown.
template <class Maker, class... Args>
int LaunchWindow(BCWindowRegistry& registry, const BCLaunchRow& row, Maker* maker, Args... args) {
  if (launch::ActivateOpen(registry, row)) return 1;
  return launch::OpenMade(&registry, row, maker ? maker(args...) : nullptr);
}

// A window of the owner's that opens from its row alone.
template <class Maker, class... Args>
int LaunchOwnerWindow(const BCLaunchRow& row, Maker* maker, Args... args) {
  BCWindowRegistry* owner = launch::OwnerWindows();
  return owner ? LaunchWindow(*owner, row, maker, args...) : launch::NoOwner(row.what);
}
