// While the program idles under the virtual clock, no thread of the kernel
// or the socket layer uses the processor: a loop with a timer, a wait on an
// event and the queue, a blocking receive, a selected socket's watch and the
// lookup workers.
#include "platform/sockets/WinSock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinSync.h"

namespace ws = platform::wsock;

namespace {

// Processor time (user + system, in clock ticks) of each thread of the process.
std::map<int, long> ThreadTimes() {
  std::map<int, long> times;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return times;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::string path = std::string("/proc/self/task/") + e->d_name + "/stat";
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) continue;
    char line[1024] = {};
    std::fgets(line, sizeof line, f);
    std::fclose(f);
    const char* rest = std::strrchr(line, ')');
    if (!rest) continue;
    // Fields after the name: state is the 3rd field, utime the 14th, stime the 15th.
    long utime = 0, stime = 0;
    if (std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime) == 2)
      times[std::atoi(e->d_name)] = utime + stime;
  }
  closedir(dir);
  return times;
}

SOCKADDR_IN Loopback(USHORT port) {
  SOCKADDR_IN a{};
  a.sin_family = AF_INET;
  a.sin_port = ws::htons(port);
  a.sin_addr.s_addr = ws::htonl(INADDR_LOOPBACK);
  return a;
}

TEST(IdleThreads, NoThreadSpinsWhileTheVirtualClockStands) {
  WSADATA data;
  ASSERT_EQ(ws::WSAStartup(MAKEWORD(1, 1), &data), 0);
  platform::UseVirtualClock(1000000000);

  // A connected pair; one end selected to the loop's window, one end blocked on.
  SOCKET l = ws::socket(AF_INET, SOCK_STREAM, 0);
  SOCKADDR_IN a = Loopback(0);
  ASSERT_EQ(ws::bind(l, reinterpret_cast<SOCKADDR*>(&a), sizeof a), 0);
  ASSERT_EQ(ws::listen(l, 2), 0);
  int len = sizeof a;
  ws::getsockname(l, reinterpret_cast<SOCKADDR*>(&a), &len);
  SOCKET c = ws::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(ws::connect(c, reinterpret_cast<SOCKADDR*>(&a), sizeof a), 0);
  SOCKET s = ws::accept(l, nullptr, nullptr);
  SOCKET c2 = ws::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(ws::connect(c2, reinterpret_cast<SOCKADDR*>(&a), sizeof a), 0);
  SOCKET s2 = ws::accept(l, nullptr, nullptr);

  HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::promise<DWORD> loopId, waitId;
  std::thread loop([&] {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "IdleThreadsWindow";
    RegisterClass(&wc);
    HWND hwnd = CreateWindow("IdleThreadsWindow", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    SetTimer(hwnd, 1, 100, nullptr);
    ws::WSAAsyncSelect(s, hwnd, WM_USER + 1, FD_READ | FD_CLOSE);
    loopId.set_value(GetCurrentThreadId());
    MSG msg;
    while (GetMessage(&msg, nullptr, 0, 0)) DispatchMessage(&msg);
    DestroyWindow(hwnd);
  });
  std::thread waiter([&] {
    platform::EnsureMessageQueue();
    waitId.set_value(GetCurrentThreadId());
    while (MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      }
    }
  });
  std::thread receiver([&] {
    char b[8];
    ws::recv(s2, b, sizeof b, 0);
  });
  std::vector<char> reply(MAXGETHOSTSTRUCT);
  ws::WSAAsyncGetHostByName(nullptr, WM_USER, "127.0.0.1", reply.data(), static_cast<int>(reply.size()));
  DWORD loopThread = loopId.get_future().get();
  waitId.get_future().get();

  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // all settle into their waits
  auto before = ThreadTimes();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  auto after = ThreadTimes();
  const long window = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  for (const auto& [tid, time] : after) {
    if (tid == gettid() || !before.count(tid)) continue;
    long usedMs = (time - before[tid]) * 1000 / ticksPerSecond;
    EXPECT_LT(usedMs * 10, window) << "thread " << tid << " used " << usedMs << " ms of " << window;
  }

  ws::send(c2, "x", 1, 0);
  receiver.join();
  SetEvent(event);
  waiter.join();
  PostThreadMessage(loopThread, WM_QUIT, 0, 0);
  loop.join();
  for (SOCKET k : {l, c, s, c2, s2}) ws::closesocket(k);
  CloseHandle(event);
  platform::UseRealClock();
  ws::WSACleanup();
}

}  // namespace
