// zel-seed-owner: makes an owner as a finished registration would.
//
//   zel-seed-owner NUMBER [--server HOST:PORT] [--nick NAME] [--email ADDRESS] [--contact NUMBER[:NICK]]...
//                 [--contacts N] [--events N] [--unread N] [--outbox N] [--online-tab]
//                 [--flag NAME]... [--receive-into FOLDER]
//                 [--pop SERVER,USER,PASSWORD] [--smtp HOST]
//
// The password is read from standard input (its first line). The owner is
// saved through the registration's own saves, with the password saved, and
// becomes the owner the program logs in at its next start. Contacts are
// listed off-line and need no authorization. --online-tab shows the main
// window's "Online" tab beside "All" (the display preference); --flag
// turns one of the owner's preference flags on; --receive-into has him
// take file requests by himself ("File Options" bit 2) into the folder
// ("Default File Dir"). Everything goes under
// $ZEL_HOME (or the user's folders), as the program would write it.
//
// zel-seed-owner --default-server HOST:PORT makes no owner: it writes the
// server that a new user's registration starts with.
//
// For a large owner (the start-up benchmark): --contacts adds N contacts
// numbered from 200000 ("Contact 1" ...); --events stores N messages in the
// contacts' histories (received and sent in turn, a minute apart);
// --unread saves N received messages as unread; --outbox queues N messages
// to be sent through the server. The events go round the listed contacts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCOutbox.h"
#include "core/BCOwners.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/system/WinRegistry.h"

namespace {

int Usage() {
  std::fputs("usage: zel-seed-owner NUMBER [--server HOST:PORT] [--nick NAME] [--email ADDRESS]\n"
             "                     [--contact NUMBER[:NICK]]...\n"
             "                     [--contacts N] [--events N] [--unread N] [--outbox N] [--online-tab]\n"
             "                     [--flag NAME]... [--receive-into FOLDER] [--pop SERVER,USER,PASSWORD] [--smtp HOST]\n"
             "       (the password is read from standard input)\n"
             "       zel-seed-owner --default-server HOST:PORT\n",
             stderr);
  return 2;
}

bool ParseUin(const char* text, DWORD* uin) { return ParseOwnerNumber(text, uin) != 0; }

constexpr DWORD kFirstGeneratedContact = 200000;
constexpr int kMostGenerated = 1000000;

bool ParseCount(const std::string& text, int* count) {
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end || value < 0 || value > kMostGenerated) return false;
  *count = static_cast<int>(value);
  return true;
}

struct Counts {
  int contacts = 0, events = 0, unread = 0, outbox = 0;
};

// A message of the contact's, the i-th of n, dated so that the last is the
// newest (a minute apart).
BCEventRecord* Message(const BCContact* contact, int i, int n, const char* what) {
  std::string text = std::string(what) + " " + std::to_string(i + 1) + " of " + std::to_string(n) +
                     ": a line of ordinary length, as people write them";
  auto* event = new BCEventRecord(EVT_MESSAGE, contact->m_number, text.c_str());
  event->m_time.m_seconds -= (n - i) * 60;
  return event;
}

BCContact* ListedAt(int i) { return static_cast<BCContact*>(g_Contacts.GetAt(i % g_Contacts.GetCount())); }

// The generated contacts and events, each store written in one batch.
void SeedMany(const Counts& counts) {
  {
    BCRecordBatch batch(g_OwnerDatabase);
    for (int i = 0; i < counts.contacts; ++i) {
      std::string nick = "Contact " + std::to_string(i + 1);
      auto* contact = new BCContact(KIND_LISTED_OFFLINE, kFirstGeneratedContact + static_cast<DWORD>(i), nick.c_str());
      contact->m_authorization = AUTH_ALWAYS_KEPT;
      InsertContact(contact, 0, 1);
    }
  }
  if (g_Contacts.GetCount() == 0) return;
  {
    BCRecordBatch batch(g_MessageStore);
    for (int i = 0; i < counts.events; ++i) {
      BCContact* contact = ListedAt(i);
      BCEventRecord* event = Message(contact, i, counts.events, i % 2 ? "sent" : "received");
      event->m_direction = i % 2 ? EVENT_DIR_SENT : EVENT_DIR_RECEIVED;
      event->m_result = 1;
      contact->AddStoredEvent(event);
    }
  }
  {
    BCRecordBatch batch(g_UnreadEventStore);
    for (int i = 0; i < counts.unread; ++i) {
      BCContact* contact = ListedAt(i);
      contact->AddUnreadEvent(Message(contact, i, counts.unread, "unread"));
    }
  }
  BCRecordBatch batch(g_SendLaterStore);
  for (int i = 0; i < counts.outbox; ++i) {
    BCContact* contact = ListedAt(i);
    AddSendLaterEvent(Message(contact, i, counts.outbox, "queued"), contact, EVENT_DIR_SEND_LATER_SERVER);
  }
}

// The in-memory lists the saves filled (the stores keep the records).
void FreeEventLists() {
  for (BCPtrVector** list : {&g_SavedUnreadEvents, &g_SendLaterEvents}) {
    if (*list == nullptr) continue;
    (*list)->DeleteAll<BCEventRecord>();
    delete *list;
    *list = nullptr;
  }
}

}  // namespace

// HOST:PORT into host and port; false when it is no such text.
static bool ParseServer(const std::string& value, std::string* host, int* port) {
  size_t colon = value.rfind(':');
  if (colon == std::string::npos) return false;
  *host = value.substr(0, colon);
  *port = std::atoi(value.c_str() + colon + 1);
  return !host->empty() && *port >= 1 && *port <= 65535;
}

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (std::strcmp(argv[1], "--default-server") == 0) {
    std::string host;
    int port = 0;
    if (argc != 3 || !ParseServer(argv[2], &host, &port)) return Usage();
    platform::SeedInstallPaths();
    if (!WriteDefaultServer(port, host.c_str())) return 1;
    std::printf("default server %s:%d\n", host.c_str(), port);
    return 0;
  }
  DWORD uin = 0;
  if (!ParseUin(argv[1], &uin)) return Usage();
  std::string host = kBuiltInServerHost;
  int port = kBuiltInServerPort;
  std::string nick, email, receiveInto;
  std::vector<std::pair<DWORD, std::string>> contacts;
  std::vector<std::string> flags;
  std::vector<std::pair<std::string, std::string>> texts;
  Counts counts;
  bool onlineTab = false;
  std::string pop, smtp;
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--online-tab") {
      onlineTab = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    std::string value = argv[++i];
    if (arg == "--server") {
      if (!ParseServer(value, &host, &port)) return Usage();
    } else if (arg == "--nick") {
      nick = value;
    } else if (arg == "--email") {
      email = value;
    } else if (arg == "--contact") {
      size_t colon = value.find(':');
      DWORD number = 0;
      if (!ParseUin(value.substr(0, colon).c_str(), &number)) return Usage();
      contacts.emplace_back(number, colon == std::string::npos ? std::string() : value.substr(colon + 1));
    } else if (arg == "--pop") {
      const size_t first = value.find(',');
      if (first == std::string::npos || value.find(',', first + 1) == std::string::npos) return Usage();
      pop = value;
    } else if (arg == "--smtp") {
      smtp = value;
    } else if (arg == "--flag") {
      flags.push_back(value);
    } else if (arg == "--receive-into") {
      receiveInto = value;
    } else if (arg == "--contacts") {
      if (!ParseCount(value, &counts.contacts)) return Usage();
    } else if (arg == "--events") {
      if (!ParseCount(value, &counts.events)) return Usage();
    } else if (arg == "--unread") {
      if (!ParseCount(value, &counts.unread)) return Usage();
    } else if (arg == "--outbox") {
      if (!ParseCount(value, &counts.outbox)) return Usage();
    } else if (arg == "--text") {
      // --text NAME=VALUE: one of the owner's preference texts, such as
      // "Default File Dir" (a path of the host).
      const size_t equals = value.find('=');
      if (equals == std::string::npos || equals == 0) return Usage();
      texts.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    } else {
      return Usage();
    }
  }
  std::string password;
  if (!std::getline(std::cin, password) || password.empty()) {
    std::fputs("zel-seed-owner: no password on standard input\n", stderr);
    return 2;
  }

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
  if (!email.empty()) owner->SetEmail(email.c_str());
  owner->m_showOnlineList = onlineTab ? 1 : 0;
  if (!receiveInto.empty()) {
    ReplaceString(&owner->m_defaultFileDir, StrDupOrNull(receiveInto.c_str()));
    owner->m_fileOptions |= 2;
  }
  // ---- mail: the mailbox the owner checks and his outgoing server ----
  if (!pop.empty()) {
    const size_t first = pop.find(',');
    const size_t second = pop.find(',', first + 1);
    ReplaceString(&owner->m_popServer, StrDupOrNull(pop.substr(0, first).c_str()));
    ReplaceString(&owner->m_popUser, StrDupOrNull(pop.substr(first + 1, second - first - 1).c_str()));
    ReplaceString(&owner->m_popPassword, StrDupOrNull(pop.substr(second + 1).c_str()));
  }
  if (!smtp.empty()) ReplaceString(&owner->m_smtpAddress, StrDupOrNull(smtp.c_str()));
  owner->m_servers.Add(new BCServerEntry(host.c_str(), port, -1));
  WriteDefaultServer(port, host.c_str());
  g_CurrentOwner = owner;
  FinishRegistration();
  for (const auto& [number, name] : contacts) {
    auto* contact = new BCContact(KIND_LISTED_OFFLINE, number);
    // Kept as his nick, so that it is his name after the next start too.
    if (!name.empty()) contact->SetNick(name.c_str());
    contact->m_authorization = AUTH_ALWAYS_KEPT;
    InsertContact(contact, 0, 1);
  }
  SeedMany(counts);
  for (const std::string& flag : flags) RegWriteBoolAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", flag.c_str(), 1);
  for (const auto& [name, text] : texts)
    RegWriteStringAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", name.c_str(), text.c_str());
  WriteLastOwner();
  std::printf("owner %u saved (server %s:%d, %d contacts)\n", uin, host.c_str(), port, g_Contacts.GetCount());
  if (counts.events || counts.unread || counts.outbox)
    std::printf("%d stored events, %d unread, %d in the outbox\n", counts.events, counts.unread, counts.outbox);
  FreeEventLists();
  FreeControllerGlobals();
  return 0;
}
