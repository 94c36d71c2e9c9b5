/*
 * Opens the search, directory and security windows of the current owner with makers from
 * DirectoryOps(). The user search comes in two forms, wizard and directory, that share one window
 * kind; the owner's stored preference decides between them when the caller makes no choice. The
 * other directories' window needs its list of names read first, so that launcher gathers them
 * before it calls the maker. The rest pass a row and a maker straight on.
 */
#include "core/seams/BCDirectoryLaunchers.h"

#include <cstring>

#include "core/BCContactList.h"
#include "core/BCOwners.h"
#include "core/BCServerConfig.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCControllerState.h"
#include "data/BCListOfData.h"
#include "data/BCOwner.h"
#include "data/BCWindowRegistry.h"

int OpenUserSearch(int choice, int force) {
  constexpr int kWizard = 10;
  constexpr int kDirectory = 20;
  if (!g_CurrentOwner) return launch::NoOwner("user search");
  BCWindowRegistry& owner = g_CurrentOwner->m_windows;
  // Asked by kind alone, so an open search in either form is brought up whatever the choice, and
  // the stored preference stays as it was.
  if (owner.ActivateKind(WK_SEARCH)) return 1;
  // Only the low byte counts as a choice. 10 stores the wizard and any other nonzero value the
  // directory search, so 20 with force set stores the directory but still opens the wizard.
  if (choice & 0xFF) {
    g_CurrentOwner->m_searchWizard = (choice & 0xFF) == kWizard ? 1 : 0;
    SaveOwnerPart(PART_SEARCH_WIZARD);
  } else {
    // With no choice the stored preference stands in for it, and nothing is saved.
    choice = g_CurrentOwner->m_searchWizard ? kWizard : kDirectory;
  }
  const BCDirectoryOps& directory = DirectoryOps();
  if (force || (choice & 0xFF) == kWizard)
    return launch::OpenMade(&owner, {WK_SEARCH, KEY_NONE, 1550, BCLaunchShow::Show, "search wizard"},
                            directory.MakeSearchWizard ? directory.MakeSearchWizard(force) : nullptr);
  return launch::OpenMade(&owner,
                          {WK_SEARCH, KEY_DIRECTORY_SEARCH, 106, BCLaunchShow::TemplateVisible, "directory search"},
                          directory.MakeDirectorySearchDialog ? directory.MakeDirectorySearchDialog() : nullptr);
}

int OpenAddUsersSearch(int wizardForm) { return OpenUserSearch(0, wizardForm); }

int OpenNotifyWizard(int mode) {
  return LaunchOwnerWindow({WK_NOTIFY_WIZARD, KEY_NONE, 1550, BCLaunchShow::Show, "future-users wizard"},
                           DirectoryOps().MakeNotifyWizard, mode);
}

int OpenSearchByChoice(int choice, int wizard) {
  // The wizard flag wins over any choice; without it a choice such as 0x100, whose low byte is 0,
  // opens nothing.
  if (wizard) return OpenNotifyWizard(1);
  return (choice & 0xFF) ? OpenUserSearch(choice, 0) : 0;
}

int OpenSecurityOptions() {
  return LaunchOwnerWindow({WK_SECURITY, KEY_NONE, 1566, BCLaunchShow::TemplateVisible, "security options"},
                           DirectoryOps().MakeSecurityDialog);
}

int OpenRandomChatSearch() {
  return LaunchOwnerWindow({WK_RANDOM_CHAT, KEY_NONE, 102, BCLaunchShow::Show, "random chat search"},
                           DirectoryOps().MakeRandomChatDialog);
}

std::vector<std::string> SearchDirectoryNames(const char* (*read)(int), const char* endMarker) {
  constexpr int kMaxDirectories = 1016;
  std::vector<std::string> names;
  // Indexes run from 0 to 1015, which bounds the loop even if neither a null nor the marker ever
  // comes.
  for (int i = 0; i < kMaxDirectories; ++i) {
    const char* name = read(i);
    // The marker itself is not kept: two names followed by it give two entries. A null marker
    // leaves only the null name and the limit to stop the reading.
    if (!name || (endMarker && std::strcmp(name, endMarker) == 0)) break;
    names.emplace_back(name);
  }
  return names;
}

int OpenOtherDirectories() {
  const BCLaunchRow row{WK_OTHER_DIRECTORIES, KEY_NONE, 297, BCLaunchShow::Show, "other directories"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  if (!owner) return launch::NoOwner(row.what);
  // Checked before the list is read, as an open window needs no names.
  if (launch::ActivateOpen(*owner, row)) return 1;
  const std::vector<std::string> names =
      SearchDirectoryNames(&BCListOfData::ReadSearchDirList, BCListOfData::GetEndListName());
  if (names.empty()) return 0;
  std::vector<const char*> texts;
  // These pointers reach into the strings of names, which must stay unchanged until the maker has
  // returned.
  for (const std::string& name : names) texts.push_back(name.c_str());
  auto* make = DirectoryOps().MakeOtherDirectoriesDialog;
  return launch::OpenMade(owner, row, make ? make(texts.data(), static_cast<int>(texts.size())) : nullptr);
}

int OpenAddFindUser() {
  const BCLaunchRow row{WK_ADD_FIND_USER, KEY_NONE, 263, BCLaunchShow::Show, "add/find users window"};
  BCWindowRegistry* owner = launch::OwnerWindows();
  // An open window returns here, so the menu button is reset only after a new one was launched.
  if (owner && launch::ActivateOpen(*owner, row)) return 1;
  if (!LaunchOwnerWindow(row, DirectoryOps().MakeAddFindDialog)) return 0;
  mainwnd::ResetMenuButton();
  return 1;
}
