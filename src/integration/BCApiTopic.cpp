/*
 * Answers requests and pokes on one DDE topic by splitting the incoming item text at its first
 * comma, finding an item by the first part and passing it the rest as its argument. Request items
 * run a builder that fills a reply record and copy its bytes into a new buffer, while poke items
 * run a handler whose result is the acknowledgement. The constructor fills the item list inherited
 * from the topic base, and Request and Poke search that list, so an item must be added there to be
 * reachable.
 */
#include "integration/BCApiTopic.h"

#include <cstring>
#include <vector>

#include "core/seams/BCMessagingLaunchers.h"
#include "integration/BCDdeNotify.h"

namespace {

bool NoArgument(bool (*reply)(BCApiReply*), BCApiReply* out) { return reply(out); }

bool FullUserData(const std::string& argument, BCApiReply* out) {
  long long uin = 0;
  // The upper bound has to come before the cast: 4294967297 would otherwise wrap to 1 as a DWORD
  // and name another user.
  if (!ParseNumber(argument, &uin) || uin <= 0 || uin > 0xFFFFFFFFLL) return false;
  return ReplyFullUserData(static_cast<DWORD>(uin), out);
}

int RegisterNotify(const std::string& argument, const BYTE*, DWORD) {
  return AddDdeNotifyClient(argument.c_str()) ? 1 : 0;
}

int UnRegisterNotify(const std::string& argument, const BYTE*, DWORD) {
  RemoveDdeNotifyClient(argument.c_str());
  return 1;
}

int SendFile(const std::string& argument, const BYTE* data, DWORD size) {
  // The size bounds the copy, as the data need not end in a NUL, and c_str() then cuts the text at
  // its first NUL: seven bytes "a,b", NUL, "xyz" give "a,b".
  const std::string paths = data ? std::string(reinterpret_cast<const char*>(data), size).c_str() : "";
  OpenFileSendFromText(argument, paths);
  return 1;
}

constexpr struct {
  const char* name;
  BCApiRequestItem::Builder build;
} kRequests[] = {
    {"GetVersion", [](const std::string&, BCApiReply* out) { return NoArgument(ReplyVersion, out); }},
    {"GetWindowHandle", [](const std::string&, BCApiReply* out) { return NoArgument(ReplyWindowHandle, out); }},
    {"GetOnlineListDetails",
     [](const std::string&, BCApiReply* out) { return NoArgument(ReplyOnlineListDetails, out); }},
    {"GetOnlineListHandle", [](const std::string&, BCApiReply* out) { return NoArgument(ReplyOnlineListHandle, out); }},
    {"GetOnlinePlacement", [](const std::string&, BCApiReply* out) { return NoArgument(ReplyOnlinePlacement, out); }},
    {"GetFullUserData", FullUserData},
    {"GetFullOwnerData", [](const std::string&, BCApiReply* out) { return NoArgument(ReplyFullOwnerData, out); }},
    {"GetFirewallSettings",
     [](const std::string&, BCApiReply* out) { return NoArgument(ReplyFirewallSettings, out); }},
    {"GetDockingState", [](const std::string&, BCApiReply* out) { return NoArgument(ReplyDockingState, out); }},
};

}  // namespace

BCApiItemName SplitItemName(const char* item) {
  const std::string text = item ? item : "";
  const std::size_t comma = text.find(',');
  // "SendFile,123,x" gives the name "SendFile" and the argument "123,x": later commas stay in the
  // argument for the handler to split.
  if (comma == std::string::npos) return {text, {}};
  return {text.substr(0, comma), text.substr(comma + 1)};
}

bool OpenFileSendFromText(const std::string& uinText, const std::string& paths) {
  long long uin = 0;
  if (!ParseNumber(uinText, &uin) || uin <= 0 || uin > 0xFFFFFFFFLL) return false;
  std::vector<std::string> files;
  // Empty pieces are dropped, so "a,,b" gives two files; the list may end up empty and is still
  // passed on.
  for (std::string& path : SplitCommas(paths))
    if (!path.empty()) files.push_back(std::move(path));
  OpenFileSendByUin(static_cast<DWORD>(uin), files);
  return true;
}

BCApiRequestItem::BCApiRequestItem(const char* name, Builder build) : m_build(build) { m_name = name; }

int BCApiRequestItem::RequestWithArgument(UINT, LPCSTR argument, BYTE** data, DWORD* size) {
  BCApiReply reply;
  if (!m_build(argument ? argument : "", &reply)) return 0;
  // The caller gets a buffer made with new[] and has to free it with delete[]. An empty reply
  // still gets a one-byte buffer with size 0, so success comes with a non-null pointer.
  const std::string& bytes = reply.Bytes();
  *data = new BYTE[bytes.size() ? bytes.size() : 1];
  std::memcpy(*data, bytes.data(), bytes.size());
  *size = static_cast<DWORD>(bytes.size());
  return 1;
}

BCApiPokeItem::BCApiPokeItem(const char* name, Handler handle) : m_handle(handle) { m_name = name; }

int BCApiPokeItem::PokeWithArgument(UINT, LPCSTR argument, const BYTE* data, DWORD size) {
  return m_handle(argument ? argument : "", data, size);
}

// The items in the interface's list order.
BCApiTopic::BCApiTopic() {
  m_name = "ZEL_Call";
  // Adds the table row of that name, which lets the order of the calls below set the list order
  // whatever the table's order; a name without a row adds nothing.
  auto request = [this](const char* name) {
    for (const auto& row : kRequests)
      if (std::strcmp(row.name, name) == 0) AddItem(new BCApiRequestItem(row.name, row.build));
  };
  request("GetVersion");
  AddItem(new BCApiPokeItem("RegisterNotify", RegisterNotify));
  AddItem(new BCApiPokeItem("UnRegisterNotify", UnRegisterNotify));
  for (const char* name : {"GetWindowHandle", "GetOnlineListDetails", "GetOnlineListHandle", "GetOnlinePlacement",
                           "GetFullUserData", "GetFullOwnerData", "GetFirewallSettings", "GetDockingState"})
    request(name);
  AddItem(new BCApiPokeItem("SendFile", SendFile));
}

BCApiTopic::~BCApiTopic() {
  // Deletes the items of the two classes the constructor creates; an item of another class in the
  // list is left alone here.
  for (int i = 0; i < m_items.GetCount(); ++i) {
    BCDDEItem* item = m_items.ItemAt(i);
    if (dynamic_cast<BCApiRequestItem*>(item) || dynamic_cast<BCApiPokeItem*>(item)) delete item;
  }
}

int BCApiTopic::Request(UINT format, LPCSTR item, BYTE** data, DWORD* size) {
  const BCApiItemName split = SplitItemName(item);
  BCDDEItem* found = FindItem(split.name.c_str());
  // The argument pointer belongs to the local split, so it is valid for the length of this call
  // and an item that needs it later must copy it.
  return found ? found->RequestWithArgument(format, split.argument.c_str(), data, size) : 0;
}

int BCApiTopic::Poke(UINT format, LPCSTR item, const BYTE* data, DWORD size) {
  const BCApiItemName split = SplitItemName(item);
  BCDDEItem* found = FindItem(split.name.c_str());
  return found ? found->PokeWithArgument(format, split.argument.c_str(), data, size) : 0;
}
