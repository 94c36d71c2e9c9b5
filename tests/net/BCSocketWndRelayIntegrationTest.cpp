// A relayed lookup from another process (zelctl) reaches the socket window
// and is dropped: only this process answers its lookups.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "net/BCSocketApi.h"
#include "net/BCSocketWnd.h"
#include "platform/ipc/IpcWindows.h"
#include "platform/kernel/WinMessages.h"
#include "support/ChildProcess.h"
#include "support/TempHome.h"

namespace {

constexpr UINT WM_TEST_RESOLVED = WM_USER + 40;

class LookupWnd : public BCSocketWnd {
 public:
  using BCSocketWnd::CancelLookup;
  using BCSocketWnd::StartLookup;
  LRESULT OnReply(WPARAM, LPARAM) {
    ++replies;
    return 0;
  }
  int replies = 0;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LookupWnd, BCSocketWnd)
  ON_MESSAGE(WM_TEST_RESOLVED, OnReply)
END_MESSAGE_MAP()

std::string Hex(HWND hwnd) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%08llx", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd)));
  return text;
}

TEST(SocketWndRelay, AnotherProcessCannotAnswerALookupNorReachTheSocketTable) {
  testsupport::TempHome home;
  ASSERT_TRUE(platform::ipc::UseInterProgramWindows());
  ASSERT_EQ(LoadSocketLibrary("WSock32.dll"), 1);
  platform::wsock::HoldLookups(true);
  LookupWnd w;
  ASSERT_TRUE(w.CreateHidden("Relay Target"));
  ASSERT_TRUE(w.StartLookup(WM_TEST_RESOLVED, "localhost"));
  // A whole block: wParam 0x4141, lParam 0x41414141 (an error word, so no
  // host entry is checked), then the data.
  const std::string block(sizeof(BCRelayedLookup), 'A');
  for (UINT message : {WM_TEST_RESOLVED, UINT{WM_SOCKET_ATTACH}, UINT{WM_SOCKET_SELECT}}) {
    std::string out;
    testsupport::RunProgram(
        {testsupport::Zelctl(), "copydata", "--handle=" + Hex(w.m_hWnd), std::to_string(message), block}, &out);
    EXPECT_EQ(out, "result 0\n") << "message " << message;
    platform::PumpMessages();
  }
  EXPECT_EQ(w.replies, 0);
  EXPECT_EQ(w.SocketCount(), 0);
  w.CancelLookup();
  w.DestroyWindow();
  platform::wsock::HoldLookups(false);
  FreeSocketLibrary();
}

}  // namespace
