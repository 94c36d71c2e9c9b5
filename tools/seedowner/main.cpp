// zel-seed-owner: makes an owner as a finished registration would.
//
//   zel-seed-owner NUMBER [--server HOST:PORT] [--nick NAME] [--contact NUMBER[:NICK]]...
//
// The password is read from standard input (its first line). The owner is
// saved through the registration's own saves, with the password saved, and
// becomes the owner the program logs in at its next start. Contacts are
// listed off-line and need no authorization. Everything goes under
// $ZEL_HOME (or the user's folders), as the program would write it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCCoreOps.h"
#include "core/BCOwners.h"
#include "data/BCContact.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "platform/system/WinRegistry.h"

namespace {

int Usage() {
  std::fputs("usage: zel-seed-owner NUMBER [--server HOST:PORT] [--nick NAME] [--contact NUMBER[:NICK]]...\n"
             "       (the password is read from standard input)\n",
             stderr);
  return 2;
}

bool ParseUin(const char* text, DWORD* uin) { return ParseOwnerNumber(text, uin) != 0; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  DWORD uin = 0;
  if (!ParseUin(argv[1], &uin)) return Usage();
  std::string host = kBuiltInServerHost;
  int port = kBuiltInServerPort;
  std::string nick;
  std::vector<std::pair<DWORD, std::string>> contacts;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--server") {
      size_t colon = value.rfind(':');
      if (colon == std::string::npos) return Usage();
      host = value.substr(0, colon);
      port = std::atoi(value.c_str() + colon + 1);
      if (host.empty() || port < 1 || port > 65535) return Usage();
    } else if (arg == "--nick") {
      nick = value;
    } else if (arg == "--contact") {
      size_t colon = value.find(':');
      DWORD number = 0;
      if (!ParseUin(value.substr(0, colon).c_str(), &number)) return Usage();
      contacts.emplace_back(number, colon == std::string::npos ? std::string() : value.substr(colon + 1));
    } else {
      return Usage();
    }
  }
  std::string password;
  if (!std::getline(std::cin, password) || password.empty()) {
    std::fputs("zel-seed-owner: no password on standard input\n", stderr);
    return 2;
  }

  // Quiet least forms: this tool opens no window and posts no message.
  BCCoreStepOps quiet = CoreStepOps();
  InstallCoreStepOps(quiet);

  platform::SeedInstallPaths();
  ReadInstallFolders();
  ReadOwners(OwnersKeyPath());
  if (FindOwner(uin)) {
    std::fprintf(stderr, "zel-seed-owner: owner %u exists already\n", uin);
    FreeControllerGlobals();
    return 1;
  }
  auto* owner = new BCOwner(uin);
  owner->SetPassword(password.c_str());
  std::fill(password.begin(), password.end(), '\0');
  owner->m_savePassword = owner->m_savePasswordAsEntered = 1;
  owner->m_registrationState = 3;
  if (!nick.empty()) owner->SetNick(nick.c_str());
  owner->m_servers.Add(new BCServerEntry(host.c_str(), port, -1));
  WriteDefaultServer(port, host.c_str());
  g_CurrentOwner = owner;
  FinishRegistration();
  for (const auto& [number, name] : contacts) {
    auto* contact = new BCContact(KIND_LISTED_OFFLINE, number, name.empty() ? nullptr : name.c_str());
    contact->m_authorization = AUTH_ALWAYS_KEPT;
    InsertContact(contact, 0, 1);
  }
  WriteLastOwner();
  std::printf("owner %u saved (server %s:%d, %zu contacts)\n", uin, host.c_str(), port, contacts.size());
  FreeControllerGlobals();
  return 0;
}
