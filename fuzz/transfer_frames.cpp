// One side of a file transfer taking the frames its peer sends: as the
// receiver (INIT, headers, data, skips, speeds into a private receive
// folder) or as the sender of one small file (the INIT reply, file replies,
// skips, speeds). Every status it reports is taken and freed as the worker
// window would; nothing may be written outside the receive folder.
#include <filesystem>

#include "FuzzSockets.h"
#include "data/BCConnectionSettings.h"
#include "data/BCFileList.h"
#include "peer/BCFileTransferCodes.h"
#include "peer/BCFileTransferConnection.h"
#include "platform/afx/AfxWnd.h"

using fuzzsupport::Bytes;

namespace {

// The worker window's part: takes every status; a question is answered by
// the setup byte's bit 1 (taken and dropped, or refused).
class WorkerWindow : public CWnd {
 public:
  WorkerWindow() { CreateEx(0, nullptr, "Fuzz Transfer", 0, 0, 0, 0, 0, nullptr, nullptr); }
  LRESULT OnLinkEvent(WPARAM code, LPARAM value) {
    int c = static_cast<int>(code);
    if (c == XFER_EVT_ASK_EXISTING && !m_takeQuestions) return 0;
    FreeTransferEvent(c, value);
    return 1;
  }
  bool m_takeQuestions = false;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(WorkerWindow, CWnd)
  ON_MESSAGE(WM_TRANSFER_LINK_EVENT, OnLinkEvent)
END_MESSAGE_MAP()

class Connection : public fuzzsupport::OnTheWire<BCFileTransferConnection> {
 public:
  using OnTheWire::OnTheWire;
  void Opened() {
    m_state = SOCKET_STATE_CONNECTED;
    OnConnected(CONNECT_OK);
  }
};

void Frame(Bytes& piece) {
  Bytes framed = {static_cast<BYTE>(piece.size() & 0xFF), static_cast<BYTE>(piece.size() >> 8)};
  framed.insert(framed.end(), piece.begin(), piece.end());
  piece = framed;
}

void Put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}
void PutText(Bytes& b, const std::string& t) {
  b.push_back(static_cast<BYTE>((t.size() + 1) & 0xFF));
  b.push_back(static_cast<BYTE>((t.size() + 1) >> 8));
  b.insert(b.end(), t.begin(), t.end());
  b.push_back(0);
}

void WriteSeeds(const std::string& folder) {
  Bytes init = {XFER_PKT_INIT};
  for (std::uint32_t v : {0u, 3u, 7u, 100u}) Put32(init, v);
  PutText(init, "peer");
  Bytes folderHeader = {XFER_PKT_FILE_HEADER, 1};
  PutText(folderHeader, "docs");
  PutText(folderHeader, "");
  for (std::uint32_t v : {0u, 0u, 100u}) Put32(folderHeader, v);
  Bytes fileHeader = {XFER_PKT_FILE_HEADER, 0};
  PutText(fileHeader, "a.txt");
  PutText(fileHeader, "docs");
  for (std::uint32_t v : {7u, 1700000000u, 90u}) Put32(fileHeader, v);
  Bytes data = {XFER_PKT_DATA, 'p', 'a', 'y', 'l', 'o', 'a', 'd'};
  Bytes speed = {XFER_PKT_SPEED};
  Put32(speed, 50);
  Bytes skip = {XFER_PKT_SKIP_FILE};
  Put32(skip, 3);
  Bytes receiver = {0};
  for (const Bytes& b : {init, folderHeader, fileHeader, data, speed, skip}) fuzzsupport::AppendPiece(receiver, b);
  fuzzsupport::WriteSeed(folder, "receiver", receiver);
  Bytes reply = {XFER_PKT_INIT_REPLY};
  Put32(reply, 100);
  PutText(reply, "peer");
  Bytes fileReply = {XFER_PKT_FILE_REPLY};
  for (std::uint32_t v : {2u, 0u, 100u}) Put32(fileReply, v);
  Bytes sender = {1};
  for (const Bytes& b : {reply, fileReply, speed, skip}) fuzzsupport::AppendPiece(sender, b);
  fuzzsupport::WriteSeed(folder, "sender", sender);
}

const std::string& ReceiveFolder() {
  static const std::string folder = fuzzsupport::PrivateHome() + "/in";
  return folder;
}

const std::string& SentFile() {
  static const std::string file = [] {
    std::string path = fuzzsupport::PrivateHome() + "/send.txt";
    fuzzsupport::WriteFile(path, Bytes(5000, 'x'));
    return path;
  }();
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  if (LoadSocketLibrary("WSock32.dll") != 1) std::abort();
  std::filesystem::create_directories(ReceiveFolder());
  return 0;
}

// Set-up byte: bit 0 this side sends (one file of 5000 bytes), else it
// receives into a private folder; bit 1 questions are taken (and never
// answered), else refused. Then the frames.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static WorkerWindow* worker = new WorkerWindow;
  fuzzsupport::Input in(data, size);
  const BYTE setup = in.Byte();
  worker->m_takeQuestions = (setup & 2) != 0;
  BCConnectionSettings settings;
  settings.m_address.m_number = 4242;
  auto* peer = new BCPeerAddress;
  if (setup & 1) {
    auto* files = new BCFileList;
    if (!files->AddPath(SentFile().c_str())) std::abort();
    Connection connection(files, WM_SOCKET_NOTIFY, worker->GetSafeHwnd(), &settings, peer);
    connection.Opened();
    fuzzsupport::Feed(connection, in, Frame);
    for (int i = 0; i < 4; ++i) connection.SendNextData();
  } else {
    Connection connection(&settings, peer, WM_SOCKET_NOTIFY, worker->GetSafeHwnd());
    connection.SetReceiveFolder(ReceiveFolder().c_str());
    fuzzsupport::Feed(connection, in, Frame);
  }
  fuzzsupport::PumpMessages();
  return 0;
}
