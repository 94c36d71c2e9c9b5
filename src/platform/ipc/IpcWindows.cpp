/*
 * Carries FindWindow and WM_COPYDATA between the joined processes. UseInterProgramWindows installs
 * both ends: RemoteSend and RemoteFind turn a local call into a request frame over a connection of
 * its own and wait for the reply, while OnCopyData and OnFindWindow serve such frames on the hub's
 * thread. The top byte of a window handle picks the process to ask. While a received block is
 * being handled it is listed in Foreign(), and CopyDataSenderProcessId reads the sender from
 * there.
 */
#include "platform/ipc/IpcWindows.h"

#include <map>
#include <mutex>
#include <optional>

#include "platform/ipc/IpcHub.h"
#include "platform/kernel/WinMessages.h"

namespace platform::ipc {

namespace {

// Set around FindWindow in OnFindWindow so that RemoteFind answers null there; without it a lookup
// made for another process would ask the peers again. Being per thread, it leaves searches on
// other threads alone.
thread_local bool t_localOnly = false;

// The blocks that other processes' WM_COPYDATA are being delivered with,
// and who sent each. A block of this process never shares an address with
// one of these while it is listed: each lives on the delivering stack.
struct ForeignBlocks {
  std::mutex mutex;
  std::map<const COPYDATASTRUCT*, DWORD> senders;
};

ForeignBlocks& Foreign() {
  static ForeignBlocks* blocks = new ForeignBlocks;  // the hub's thread outlives static destruction
  return *blocks;
}

class ForeignBlock {
 public:
  ForeignBlock(const COPYDATASTRUCT* block, DWORD sender) : m_block(block) {
    std::lock_guard<std::mutex> lock(Foreign().mutex);
    Foreign().senders[block] = sender;
  }
  ~ForeignBlock() {
    std::lock_guard<std::mutex> lock(Foreign().mutex);
    Foreign().senders.erase(m_block);
  }
  ForeignBlock(const ForeignBlock&) = delete;
  ForeignBlock& operator=(const ForeignBlock&) = delete;

 private:
  const COPYDATASTRUCT* m_block;
};

// The process number is the top byte of a 32-bit handle: 0x03000010 gives 3. Null and values wider
// than 32 bits give 0, which RemoteSend takes as no other process.
std::uint8_t ProcessOf(HWND hwnd) {
  auto value = reinterpret_cast<UINT_PTR>(hwnd);
  if (value == 0 || value > 0xFFFFFFFFu) return 0;
  return static_cast<std::uint8_t>(value >> 24);
}

LRESULT RemoteSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* handled) {
  Hub* hub = Hub::Joined();
  std::uint8_t n = ProcessOf(hwnd);
  // Returning here leaves *handled as it was; from the next line on, a failure is a handled send
  // that answers 0.
  if (!hub || n == 0 || n == hub->Number() || message != WM_COPYDATA || !lParam) return 0;
  *handled = true;
  auto conn = hub->ConnectTo(n);
  if (!conn) return 0;
  const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  // OnCopyData reads the fields in this same order, so both must change together. A null lpData
  // goes as an empty block whatever cbData says.
  auto pending = conn->Call(kFrameCopyData, FrameWriter()
                                                .U32(static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(hwnd)))
                                                .U64(wParam)
                                                .U64(cds->dwData)
                                                .Bytes(cds->lpData, cds->lpData ? cds->cbData : 0)
                                                .Take());
  bool done = WaitServing(*conn, *pending, kCopyDataTimeoutMs);
  LRESULT result = 0;
  if (done && pending->ok) {
    FrameReader r(pending->reply.body);
    auto value = static_cast<LRESULT>(r.U64());
    if (r.Done()) result = value;
  }
  if (!done) conn->Forget(pending);
  conn->Close();
  return result;
}

HWND RemoteFind(LPCSTR className, LPCSTR title) {
  Hub* hub = Hub::Joined();
  if (!hub || t_localOnly) return nullptr;
  std::string body = FrameWriter()
                         .U8(className != nullptr)
                         .Str(className ? className : "")
                         .U8(title != nullptr)
                         .Str(title ? title : "")
                         .Take();
  for (std::uint8_t n : hub->Peers()) {
    if (n == hub->Number()) continue;
    auto conn = hub->ConnectTo(n);
    if (!conn) continue;
    auto pending = conn->Call(kFrameFindWindow, body);
    bool done = WaitServing(*conn, *pending, kCopyDataTimeoutMs);
    std::uint32_t found = 0;
    if (done && pending->ok) {
      FrameReader r(pending->reply.body);
      found = r.U32();
      // A handle counts only when its top byte names the process that was asked, since RemoteSend
      // would later route by that byte.
      if (!r.Done() || (found >> 24) != n) found = 0;
    }
    if (!done) conn->Forget(pending);
    conn->Close();
    if (found) return reinterpret_cast<HWND>(static_cast<UINT_PTR>(found));
  }
  return nullptr;
}

// On the hub's thread: the block goes to its window's thread as a message
// sent without waiting; that thread answers the caller.
void OnCopyData(const std::shared_ptr<Connection>& conn, Frame&& frame) {
  // Shared with the answer closure, so the COPYDATASTRUCT and the bytes it points to stay in place
  // until the window's thread has answered.
  struct Delivery {
    Frame request;
    std::string block;  // keeps a zero byte after its end
    COPYDATASTRUCT cds{};
    std::optional<ForeignBlock> listed;
  };
  auto delivery = std::make_shared<Delivery>();
  delivery->request = std::move(frame);
  FrameReader r(delivery->request.body);
  std::uint32_t target = r.U32();
  WPARAM wParam = static_cast<WPARAM>(r.U64());
  ULONG_PTR dwData = static_cast<ULONG_PTR>(r.U64());
  delivery->block = r.Str();
  Hub* hub = Hub::Joined();
  auto answer = [conn, delivery](LRESULT result) {
    // Unlisted before the reply goes out, so the address no longer counts as foreign once the
    // sender continues.
    delivery->listed.reset();
    conn->Reply(delivery->request, FrameWriter().U64(static_cast<std::uint64_t>(result)).Take());
  };
  if (!r.Done() || !hub || (target >> 24) != hub->Number()) {
    answer(0);
    return;
  }
  std::string& block = delivery->block;
  delivery->cds = COPYDATASTRUCT{dwData, static_cast<DWORD>(block.size()), block.empty() ? nullptr : block.data()};
  delivery->listed.emplace(&delivery->cds, conn->PeerProcessId());
  if (!platform::SendMessageNoWait(reinterpret_cast<HWND>(static_cast<UINT_PTR>(target)), WM_COPYDATA, wParam,
                                   reinterpret_cast<LPARAM>(&delivery->cds), answer))
    answer(0);
}

// On the hub's thread: the windows are looked up there.
void OnFindWindow(const std::shared_ptr<Connection>& conn, Frame&& request) {
  FrameReader r(request.body);
  bool hasClass = r.U8() != 0;
  std::string className = r.Str();
  bool hasTitle = r.U8() != 0;
  std::string title = r.Str();
  std::uint32_t found = 0;
  Hub* hub = Hub::Joined();
  if (r.Done() && hub) {
    t_localOnly = true;
    HWND hwnd = FindWindow(hasClass ? className.c_str() : nullptr, hasTitle ? title.c_str() : nullptr);
    t_localOnly = false;
    if (ProcessOf(hwnd) == hub->Number()) found = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(hwnd));
  }
  conn->Reply(request, FrameWriter().U32(found).Take());
}

const RemoteWindowOps kOps{RemoteSend, RemoteFind};

}  // namespace

DWORD CopyDataSenderProcessId(const COPYDATASTRUCT* block) {
  {
    std::lock_guard<std::mutex> lock(Foreign().mutex);
    auto it = Foreign().senders.find(block);
    if (it != Foreign().senders.end()) return it->second;
  }
  return GetCurrentProcessId();
}

bool UseInterProgramWindows(std::string* error) {
  Hub* hub = Hub::Get(error);
  if (!hub) return false;
  static std::once_flag once;
  // Reached only after a successful join, so a failed call can be repeated; the handlers and
  // operations are installed one time.
  std::call_once(once, [hub] {
    hub->SetRequestHandler(kFrameCopyData, OnCopyData);
    hub->SetRequestHandler(kFrameFindWindow, OnFindWindow);
    platform::SetRemoteWindowOps(&kOps);
  });
  return true;
}

}  // namespace platform::ipc
