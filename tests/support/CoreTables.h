#pragma once
// Every table of the core's seams (core/seams/) at once: a test keeps them
// all and puts them back, or compares two programs' tables entry by entry.
// Header only: a suite that includes it links the core.
#include <cstddef>
#include <cstring>

#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCDirectorySeam.h"
#include "core/seams/BCFloatingSeam.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCPeerSeam.h"
#include "core/seams/BCPhoneBookSeam.h"
#include "core/seams/BCUiDialogsSeam.h"

// The table with its makers emptied (the entries whose least form is null),
// its other entries as given. The tables hold only entry pointers.
template <class Ops>
Ops WithoutMakers(const Ops& ops) {
  using Entry = void (*)();
  static_assert(sizeof(Ops) % sizeof(Entry) == 0, "a table holds only entry pointers");
  constexpr std::size_t kEntries = sizeof(Ops) / sizeof(Entry);
  const Ops leastOps{};
  Entry entries[kEntries];
  Entry least[kEntries];
  std::memcpy(entries, &ops, sizeof ops);
  std::memcpy(least, &leastOps, sizeof leastOps);
  for (std::size_t i = 0; i < kEntries; ++i)
    if (!least[i]) entries[i] = nullptr;
  Ops out;
  std::memcpy(&out, entries, sizeof out);
  return out;
}

struct CoreTables {
  BCMainWindowOps mainWindow = MainWindowOps();
  BCUiDialogOps uiDialogs = UiDialogOps();
  BCFloatingOps floating = FloatingOps();
  BCMessagingOps messaging = MessagingOps();
  BCPeerOps peer = PeerOps();
  BCAccountOps account = AccountOps();
  BCDirectoryOps directory = DirectoryOps();
  BCPhoneBookOps phoneBook = PhoneBookOps();
  BCIntegrationSeamOps integration = IntegrationSeamOps();
  BCDesktopOps desktop = DesktopOps();

  // Every table back to its least forms.
  static void InstallLeast() { CoreTables least = Least(); least.Install(); }
  static CoreTables Least() {
    CoreTables least;
    least.mainWindow = {}, least.uiDialogs = {}, least.floating = {}, least.messaging = {}, least.peer = {};
    least.account = {}, least.directory = {}, least.phoneBook = {}, least.integration = {}, least.desktop = {};
    return least;
  }
  // The installed tables with no maker in any of them.
  static CoreTables NoMakers() {
    CoreTables tables;
    tables.uiDialogs = WithoutMakers(tables.uiDialogs), tables.messaging = WithoutMakers(tables.messaging);
    tables.account = WithoutMakers(tables.account), tables.directory = WithoutMakers(tables.directory);
    tables.phoneBook = WithoutMakers(tables.phoneBook), tables.integration = WithoutMakers(tables.integration);
    return tables;
  }
  void Install() const {
    InstallMainWindowOps(mainWindow), InstallUiDialogOps(uiDialogs), InstallFloatingOps(floating);
    InstallMessagingOps(messaging), InstallPeerOps(peer), InstallAccountOps(account);
    InstallDirectoryOps(directory), InstallPhoneBookOps(phoneBook), InstallIntegrationSeamOps(integration);
    InstallDesktopOps(desktop);
  }
  // The tables hold only entry pointers: equal when every entry is the same.
  bool operator==(const CoreTables& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

// Installs the tables for the life of a test and puts back those it
// replaced.
class ScopedCoreTables {
 public:
  explicit ScopedCoreTables(const CoreTables& tables) { tables.Install(); }
  ~ScopedCoreTables() { m_previous.Install(); }
  ScopedCoreTables(const ScopedCoreTables&) = delete;
  ScopedCoreTables& operator=(const ScopedCoreTables&) = delete;

 private:
  CoreTables m_previous;
};
