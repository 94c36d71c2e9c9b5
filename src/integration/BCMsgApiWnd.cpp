/*
 * Answers other programs' requests and sends them notifications, both as WM_COPYDATA through a
 * hidden window. OnCopyData looks the request number up in kRequests, runs the handler and sends
 * its reply to the window named in wParam. Requests 10 and 12 add and remove entries in the client
 * list, each with a mask of wanted kinds. The MsgAPINotify functions pack their value and pass it
 * to BroadcastMsgApiNotify, which walks that list and drops clients that answer 0.
 */
#include "integration/BCMsgApiWnd.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "integration/BCApiTopic.h"

BCMsgApiWnd* g_MsgApiWnd = nullptr;

namespace {

constexpr int kRegistrationHead = 8;  // window handle and value
// Handles travel as 32 bits, whatever the size of an HWND here.
constexpr int kHandleSize = 4;

std::vector<BCMsgApiClient>& Clients() {
  // Made at the first call, so it does not depend on the order in which other globals are set up.
  static std::vector<BCMsgApiClient> clients;
  return clients;
}

std::int32_t ReadInt32(const BYTE* bytes) {
  std::uint32_t v = 0;
  // Lowest byte first: 78 56 34 12 (hex) becomes 0x12345678. Reading single bytes also means the
  // block needs no alignment.
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[i];
  return static_cast<std::int32_t>(v);
}

HWND HandleFrom(std::int32_t value) {
  // Widened as unsigned, so a handle with its top bit set is not filled up with ones in a 64-bit
  // pointer.
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(value)));
}

const BYTE* Block(const COPYDATASTRUCT* cds) { return static_cast<const BYTE*>(cds->lpData); }

using Handler = bool (*)(const COPYDATASTRUCT* in, BCApiReply* out);

struct RequestRow {
  ULONG_PTR id;
  Handler handle;
  // With 0 nothing is sent back, whatever the handler answers.
  int hasReply;
};

bool GetFullUserData(const COPYDATASTRUCT* in, BCApiReply* out) {
  if (!Block(in) || in->cbData < kHandleSize) return false;
  return ReplyFullUserData(static_cast<DWORD>(ReadInt32(Block(in))), out);
}

// Null and short blocks are refused by AddMsgApiClient itself.
bool RegisterNotify(const COPYDATASTRUCT* in, BCApiReply*) { return AddMsgApiClient(Block(in), in->cbData); }

bool UnRegisterNotify(const COPYDATASTRUCT* in, BCApiReply*) {
  if (!Block(in) || in->cbData < kHandleSize) return false;
  RemoveMsgApiClient(HandleFrom(ReadInt32(Block(in))));
  return true;
}

bool SendFile(const COPYDATASTRUCT* in, BCApiReply*) {
  if (!Block(in) || !in->cbData) return false;
  // The sender's text need not end in a zero: strnlen stops at the first zero or at cbData,
  // whichever comes first.
  const std::string text(reinterpret_cast<const char*>(Block(in)),
                         strnlen(reinterpret_cast<const char*>(Block(in)), in->cbData));
  const BCApiItemName split = SplitItemName(text.c_str());
  return OpenFileSendFromText(split.name, split.argument);
}

// Searched by id, so the order of the rows is free, but the row with id 0 ends the search and must
// stay last.
const RequestRow kRequests[] = {
    {1, [](const COPYDATASTRUCT*, BCApiReply* out) { return ReplyVersion(out); }, 1},
    {2, [](const COPYDATASTRUCT*, BCApiReply* out) { return ReplyDockingState(out); }, 1},
    {3, [](const COPYDATASTRUCT*, BCApiReply* out) { return ReplyFirewallSettings(out); }, 1},
    {4, [](const COPYDATASTRUCT*, BCApiReply* out) { return ReplyFullOwnerData(out); }, 1},
    {5, GetFullUserData, 1},
    {6, [](const COPYDATASTRUCT*, BCApiReply* out) { return ReplyOnlineListDetails(out); }, 1},
    {7, [](const COPYDATASTRUCT*, BCApiReply* out) { return ReplyOnlineListHandle(out); }, 1},
    {8, [](const COPYDATASTRUCT*, BCApiReply* out) { return ReplyOnlinePlacement(out); }, 1},
    {9, [](const COPYDATASTRUCT*, BCApiReply* out) { return ReplyWindowHandle(out); }, 1},
    {10, RegisterNotify, 0},
    {12, UnRegisterNotify, 0},
    {11, SendFile, 0},
    {0, nullptr, 0},
};

void BroadcastInt(int kind, std::int32_t value) {
  BCApiReply data;
  // Packed by the reply class, so a number has the same layout in notifications and replies.
  data.Int(value);
  BroadcastMsgApiNotify(kind, reinterpret_cast<const BYTE*>(data.Bytes().data()),
                        static_cast<DWORD>(data.Bytes().size()));
}

}  // namespace

BEGIN_MESSAGE_MAP(BCMsgApiWnd, CWnd)
  ON_MESSAGE(WM_COPYDATA, OnCopyData)
END_MESSAGE_MAP()

BOOL BCMsgApiWnd::Create() {
  return CreateEx(0, AfxRegisterWndClass(0), kTitle, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr);
}

LRESULT BCMsgApiWnd::OnCopyData(WPARAM sender, LPARAM data) {
  // The block belongs to the sender and is valid only during this message. A handler must copy
  // what it wants to keep.
  const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(data);
  if (!cds) return 1;
  const RequestRow* row = kRequests;
  while (row->id && row->id != cds->dwData) ++row;
  // A dwData of 0 ends here too. The result is 1 in every case, so the sender can't tell an
  // unknown request by it, only by the reply that does not come.
  if (!row->id) return 1;
  BCApiReply reply;
  if (!row->handle(cds, &reply) || !row->hasReply || !sender) return 1;
  std::string bytes = reply.Bytes();
  // The answer repeats the request number in dwData. Its bytes live in the local string, which
  // outlasts the send because SendMessage returns only after the receiver has handled it.
  COPYDATASTRUCT answer{cds->dwData, static_cast<DWORD>(bytes.size()), bytes.data()};
  ::SendMessage(reinterpret_cast<HWND>(sender), WM_COPYDATA, reinterpret_cast<WPARAM>(m_hWnd),
                reinterpret_cast<LPARAM>(&answer));
  return 1;
}

int StartMsgApiWindow() {
  if (g_MsgApiWnd) return 1;
  auto* window = new BCMsgApiWnd;
  if (!window->Create()) {
    delete window;
    return 0;
  }
  // Set only once the window exists, so a non-null pointer means a usable window.
  g_MsgApiWnd = window;
  return 1;
}

void StopMsgApiWindow() {
  // Registrations are held apart from the window and are cleared even when it was never made.
  ClearMsgApiClients();
  if (!g_MsgApiWnd) return;
  g_MsgApiWnd->DestroyWindow();
  delete g_MsgApiWnd;
  g_MsgApiWnd = nullptr;
}

bool AddMsgApiClient(const BYTE* block, DWORD size) {
  if (!block || size < kRegistrationHead) return false;
  BCMsgApiClient client{HandleFrom(ReadInt32(block)), ReadInt32(block + kHandleSize), {}};
  // A block of 10 bytes brings 2 mask bytes after the 8 of the head. Missing ones stay as the
  // empty initialiser left them, and surplus ones are cut off.
  const DWORD maskBytes = std::min<DWORD>(size - kRegistrationHead, kNotifyMaskBytes);
  std::memcpy(client.mask.bytes, block + kRegistrationHead, maskBytes);
  // Keeps one entry for each window. Registering again moves the client to the end of the list, so
  // it is told first in the next broadcast.
  RemoveMsgApiClient(client.window);
  Clients().push_back(client);
  return true;
}

void RemoveMsgApiClient(HWND window) {
  auto& clients = Clients();
  for (auto it = clients.begin(); it != clients.end(); ++it) {
    if (it->window == window) {
      clients.erase(it);
      return;
    }
  }
}

void ClearMsgApiClients() { Clients().clear(); }
int MsgApiClientCount() { return static_cast<int>(Clients().size()); }
const BCMsgApiClient* MsgApiClientAt(int index) {
  // The pointer leads into the vector and is void after the next add or remove.
  return index >= 0 && index < MsgApiClientCount() ? &Clients()[static_cast<std::size_t>(index)] : nullptr;
}

LRESULT NotifyMsgApiClient(const BCMsgApiClient& client, int kind, const BYTE* data, DWORD size) {
  // Must not be 0, or the broadcast would drop a client that merely did not want this kind.
  if (!client.mask.Wants(kind)) return 1;
  COPYDATASTRUCT cds{static_cast<ULONG_PTR>(kind), size, const_cast<BYTE*>(data)};
  // Waits until the client has handled the message, so the data need only last for this call. A
  // window that no longer exists gives 0.
  return ::SendMessage(client.window, WM_COPYDATA, reinterpret_cast<WPARAM>(g_MsgApiWnd ? g_MsgApiWnd->m_hWnd : nullptr),
                       reinterpret_cast<LPARAM>(&cds));
}

void BroadcastMsgApiNotify(int kind, const BYTE* data, DWORD size) {
  // A send may let other messages in that change the list: walk a copy
  // and drop the silent ones by window afterwards.
  const std::vector<BCMsgApiClient> clients = Clients();
  std::vector<HWND> silent;
  for (auto it = clients.rbegin(); it != clients.rend(); ++it)
    if (!NotifyMsgApiClient(*it, kind, data, size)) silent.push_back(it->window);
  for (HWND window : silent) RemoveMsgApiClient(window);
}

namespace integration {

void MsgAPINotify_OnlineListChange(int code) { BroadcastInt(NOTIFY_ONLINE_LIST_CHANGE, code); }
void MsgAPINotify_FullUserDataChange(DWORD uin) {
  // The cast keeps the 32 bits, so a client may read them back as unsigned.
  BroadcastInt(NOTIFY_FULL_USER_DATA_CHANGE, static_cast<std::int32_t>(uin));
}
void MsgAPINotify_AppBarStateChange(int code) { BroadcastInt(NOTIFY_APPBAR_STATE_CHANGE, code); }
// Carries no data; request 8 fetches the placement itself.
void MsgAPINotify_OnlinePlacement_Change() { BroadcastMsgApiNotify(NOTIFY_ONLINE_PLACEMENT_CHANGE, nullptr, 0); }
void MsgAPINotify_OwnerChange(DWORD uin) { BroadcastInt(NOTIFY_OWNER_CHANGE, static_cast<std::int32_t>(uin)); }
void MsgAPINotify_OwnerDataChange() { BroadcastMsgApiNotify(NOTIFY_OWNER_DATA_CHANGE, nullptr, 0); }
void MsgAPINotify_OnlineListHandle_Change(HWND list) {
  BroadcastInt(NOTIFY_ONLINE_LIST_HANDLE_CHANGE, HandleValue(list));
}
void MsgAPINotify_FileReceived(const char* path) {
  if (!path) return;
  // The closing zero is sent along: "a.txt" goes out as 6 bytes.
  BroadcastMsgApiNotify(NOTIFY_FILE_RECEIVED, reinterpret_cast<const BYTE*>(path),
                        static_cast<DWORD>(std::strlen(path) + 1));
}

}  // namespace integration
