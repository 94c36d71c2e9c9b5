#pragma once
// Readers of the event texts the incoming panes show. Fields of a text are
// separated by the byte 0xFE; a text may come from any peer or server, so
// every reader stops at the text's end and never reads past it, whatever
// counts or lengths the text claims.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/kernel/WinTypes.h"

constexpr char kFieldSeparator = '\xFE';

// The part of a notice's text after the sender's basic-info fields and one
// separator; the text's end (an empty text) when the text is shorter.
const char* TextAfterBasicInfo(const char* text);

// A received contact list: "count", then count pairs of number and nick.
struct BCReceivedContact {
  DWORD uin = 0;
  std::string nick;
};
// At most this many rows are read from one list.
constexpr std::size_t kMaxReceivedContacts = 512;
// The pairs the text holds, at most the count it names and at most
// maxRows; a negative or missing count gives none, and a text that ends
// early gives the pairs it has. A pair whose number is not a valid number
// is skipped.
std::vector<BCReceivedContact> ReadContactListText(const char* text, std::size_t maxRows = kMaxReceivedContacts);

// A URL event: description up to the first separator (at most 511 bytes),
// then the address; without a separator the address is empty.
struct BCUrlText {
  std::string description;
  std::string url;
};
BCUrlText ReadUrlText(const char* text);

// A broadcast's fields after the basic info, empty fields skipped: the
// first is passed over, then the notice text, its address and the link
// button's caption. Missing fields stay empty.
struct BCBroadcastText {
  std::string text;
  std::string url;
  std::string caption;
};
BCBroadcastText ReadBroadcastText(const char* text);

// The address in a mail header's From text: between the first '<' and the
// next '>' (to the end without one), else the whole text; at most 99 bytes.
std::string AddressFromHeader(const char* from);

// The name proposed for a bookmark: the description without leading
// blanks, or the URL when that is empty, with every character a file name
// cannot hold made '_'; at most 259 bytes.
std::string ProposedBookmarkName(const std::string& description, const std::string& url);
