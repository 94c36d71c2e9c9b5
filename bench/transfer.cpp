// File transfer between two processes over loopback, at speed 100: one file
// of 1 GiB, then 2,000 files of 4 KiB, on a tmpfs, against a plain TCP
// copy of the same files in the same run (read, send, receive, write real
// files). Each side runs in a child process of its own, started before any
// thread; the parent only times from the sender's go to the receiver's end.
//   bench: transfer_1gib ours=MB/s baseline=MB/s ratio=ours/baseline
//   bench: transfer_files ours=files/s baseline=files/s ratio
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchLine.h"
#include "raw/RawFileCopy.h"
#include "data/BCConnectionSettings.h"
#include "data/BCFileList.h"
#include "net/BCPeerCodes.h"
#include "net/BCSocketApi.h"
#include "peer/BCFileTransferCodes.h"
#include "peer/BCFileTransferControl.h"
#include "platform/kernel/WinMessages.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBigFile = 1ull << 30;
constexpr int kSmallFiles = 2000;
constexpr std::size_t kSmallFile = 4096;
constexpr std::size_t kChunk = 1 << 16;  // the files' fill blocks
constexpr DWORD kLoopback = 0x0100007F;

using Clock = std::chrono::steady_clock;

// --- the product's sides ------------------------------------------------------------------

bool g_ended = false;
// Any of the three closing codes sets g_ended, since PumpUntilEnded has no time limit of its own.
// The event is freed here for each code, ended or not, so nothing may use lParam afterwards.
// g_ended is never reset: each side runs in a freshly forked child, whose copy starts false.
LRESULT CALLBACK EndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TRANSFER_LINK_EVENT) {
    int code = static_cast<int>(wParam);
    if (code == XFER_EVT_FINISHED || code == XFER_EVT_CLOSED || code == XFER_EVT_FAULT) g_ended = true;
    FreeTransferEvent(code, lParam);
    return 0;
  }
  if (message == WM_CLIENT_REGISTRY) return 0;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

HWND EndWindow() {
  WNDCLASS wc{};
  wc.lpfnWndProc = &EndProc;
  wc.lpszClassName = "BenchTransferEnd";
  RegisterClass(&wc);
  return CreateWindowEx(0, "BenchTransferEnd", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// Both sides use the same settings, each from its own new object, which goes straight to Start.
BCConnectionSettings* Settings() {
  auto* s = new BCConnectionSettings;
  s->m_address.m_ip = s->m_address.m_realIp = kLoopback;
  s->m_address.m_connection = 4;
  s->m_address.m_protocolVersion = 6;
  s->m_firewallTimeout = -1;
  s->m_firstFirewallPort = s->m_lastFirewallPort = -1;
  return s;
}

// g_ended changes only while a message is dispatched to EndProc, so the queue is drained before
// the flag is looked at again. A message ends the wait early; 100 ms is only its upper limit.
void PumpUntilEnded() {
  while (!g_ended) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  }
}

// The folder is set before the port is written, because the parent starts the sender only once it
// has the port. The done byte goes out before Stop(), which keeps the teardown out of the measured
// time.
void ProductReceiver(const std::string& into, int portOut, int doneOut) {
  LoadSocketLibrary("WSock32.dll");
  HWND end = EndWindow();
  BCFileTransferControl control;
  int port = g_SocketApi.ntohs(static_cast<USHORT>(control.Start(end, Settings())));
  control.SetReceiveFolder(into.c_str());
  (void)!write(portOut, &port, sizeof port);
  PumpUntilEnded();
  char done = 1;
  (void)!write(doneOut, &done, 1);
  control.Stop();
}

// The read blocks until the parent's go, which is the port itself, already in host order. All that
// follows, from the window and the control's start to building the file list, falls inside the
// measured time.
void ProductSender(const std::vector<std::string>& paths, int portIn) {
  LoadSocketLibrary("WSock32.dll");
  int port = 0;
  if (read(portIn, &port, sizeof port) != sizeof port) return;
  HWND end = EndWindow();
  BCFileTransferControl control;
  control.Start(end, Settings());
  auto* files = new BCFileList;
  for (const std::string& p : paths) files->AddPath(p.c_str());
  auto* peer = new BCPeerAddress;
  peer->m_ip = peer->m_realIp = kLoopback;
  peer->m_connectPort = peer->m_port = port;
  peer->m_protocolVersion = 6;
  control.SendFiles(peer, files);
  PumpUntilEnded();
  control.Stop();
}

// --- one timed run -----------------------------------------------------------------------------

using Receiver = void (*)(const std::string&, int, int);
using Sender = void (*)(const std::vector<std::string>&, int);

// Seconds from the sender's go to the receiver's end.
double Timed(Receiver receive, Sender send, const std::vector<std::string>& paths, const std::string& into) {
  fs::remove_all(into);
  fs::create_directories(into);
  int portPipe[2], donePipe[2], goPipe[2];
  if (pipe(portPipe) || pipe(donePipe) || pipe(goPipe)) return 0;
  pid_t r = fork();
  if (r == 0) {
    // The child leaves through _exit, so it neither flushes output buffers copied from the parent
    // nor runs its static destructors.
    receive(into, portPipe[1], donePipe[1]);
    _exit(0);
  }
  int port = 0;
  (void)!read(portPipe[0], &port, sizeof port);
  pid_t s = fork();
  if (s == 0) {
    send(paths, goPipe[0]);
    _exit(0);
  }
  auto start = Clock::now();
  (void)!write(goPipe[1], &port, sizeof port);
  char done = 0;
  (void)!read(donePipe[0], &done, 1);
  // The time is taken before the children are reaped; both must still be gone before the next run
  // empties the folder.
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  waitpid(r, nullptr, 0);
  waitpid(s, nullptr, 0);
  for (int fd : {portPipe[0], portPipe[1], donePipe[0], donePipe[1], goPipe[0], goPipe[1]}) close(fd);
  return done ? seconds : 0;
}

void Fill(const std::string& path, std::size_t size) {
  std::vector<char> block(kChunk);
  // The pattern repeats every 256 bytes (7, 138, 13, ...), and the block is a multiple of that, so
  // it runs on unbroken across blocks.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
  std::ofstream out(path, std::ios::binary);
  for (std::size_t left = size; left > 0;) {
    // The last write is cut to what is left: 1 GiB takes 16,384 full blocks, a 4 KiB file one
    // write of 4,096 bytes.
    std::size_t n = std::min(left, block.size());
    out.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

}  // namespace

int main() {
  // The process id keeps concurrent runs apart. The root needs room for the sources and one copy,
  // a little over 2 GiB, as each run clears the copy before it.
  std::string root = (fs::exists("/dev/shm") ? std::string("/dev/shm") : fs::temp_directory_path().string()) +
                     "/zel-bench-transfer-" + std::to_string(getpid());
  fs::create_directories(root + "/small");
  Fill(root + "/big.bin", kBigFile);
  std::vector<std::string> small;
  for (int i = 0; i < kSmallFiles; ++i) {
    small.push_back(root + "/small/f" + std::to_string(i));
    Fill(small.back(), kSmallFile);
  }
  // Decimal megabytes: 1 GiB is about 1073.7, so a run of 2 s gives 536.9 MB/s.
  const double mb = static_cast<double>(kBigFile) / 1e6;
  // ZEL_BENCH_TRANSFER_OURS=1: only the product's 1 GiB run (to profile it).
  if (std::getenv("ZEL_BENCH_TRANSFER_OURS")) {
    double seconds = Timed(ProductReceiver, ProductSender, {root + "/big.bin"}, root + "/in");
    fs::remove_all(root);
    std::printf("1 GiB: ours %.1f MB/s\n", seconds > 0 ? mb / seconds : 0);
    return 0;
  }
  double plainBig = Timed(rawcopy::Receive, rawcopy::Send, {root + "/big.bin"}, root + "/in");
  double oursBig = Timed(ProductReceiver, ProductSender, {root + "/big.bin"}, root + "/in");
  double plainSmall = Timed(rawcopy::Receive, rawcopy::Send, small, root + "/in");
  double oursSmall = Timed(ProductReceiver, ProductSender, small, root + "/in");
  fs::remove_all(root);
  std::printf("1 GiB: ours %.1f MB/s, plain copy %.1f MB/s\n", oursBig > 0 ? mb / oursBig : 0,
              plainBig > 0 ? mb / plainBig : 0);
  std::printf("2000 x 4 KiB: ours %.0f files/s, plain copy %.0f files/s\n", oursSmall > 0 ? kSmallFiles / oursSmall : 0,
              plainSmall > 0 ? kSmallFiles / plainSmall : 0);
  // The ratio divides the times the other way round, which equals ours over baseline in speed:
  // plain 1 s against ours 2 s gives 0.5. A pair with a failed run is not reported.
  if (oursBig > 0 && plainBig > 0) bench::ReportLine("transfer_1gib", mb / oursBig, mb / plainBig, plainBig / oursBig, "MB/s");
  if (oursSmall > 0 && plainSmall > 0)
    bench::ReportLine("transfer_files", kSmallFiles / oursSmall, kSmallFiles / plainSmall, plainSmall / oursSmall, "files/s");
  return 0;
}
