#pragma once
// A logged-in user's presence as the server keeps it: what his log-in said
// about reaching him, his status, whom he lists, his invisible and visible
// lists, and who sees him on-line now. An invisible user is seen only by
// his visible list; anybody else is seen by all but his invisible list.
#include <set>
#include <string>

#include "testserver/ServerDatagram.h"

namespace testserver {

constexpr DWORD STATUS_INVISIBLE = 0x100;
// Set in the log-in's status when the user's invisible list follows.
constexpr DWORD STATUS_INVISIBLE_LIST_FOLLOWS = 0x100000;

// List bytes of a visibility change.
constexpr BYTE LIST_INVISIBLE = 1;
constexpr BYTE LIST_VISIBLE = 2;

struct UserPresence {
  DWORD ip = 0;  // as the server sees it, network order
  DWORD port = 0;
  DWORD realIp = 0;
  BYTE connection = 4;
  DWORD status = 0;
  WORD version = 4;
  WORD secondWord = 0;
  std::set<DWORD> contacts;
  std::set<DWORD> invisibleTo;
  std::set<DWORD> visibleTo;
  std::set<DWORD> seenBy;  // watchers told that he is on-line
  bool announced = false;  // shown to watchers (held back until his invisible list came)
  bool addressPublic = true;  // false: his addresses are withheld from the others
};

bool CanSee(const UserPresence& user, DWORD viewer);

// Reads the log-in's password and fields into the presence.
void ReadLogin(const Bytes& data, std::string& password, UserPresence& presence);

// The body of an on-line notice (110 and 970) and of a found random-chat
// partner (590); the addresses are 0 when the user withholds them.
Bytes OnlineNoticeBody(DWORD uin, const UserPresence& p);

}  // namespace testserver
