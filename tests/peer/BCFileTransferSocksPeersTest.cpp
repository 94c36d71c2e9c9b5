// A transfer whose sender reaches the receiver through a SOCKS5 proxy
// (Dante), and one the proxy cannot complete, which fails cleanly.
#include <gtest/gtest.h>

#include <filesystem>

#include "TransferHarness.h"
#include "support/SocksServers.h"
#include "support/TempHome.h"

namespace transfertest {
namespace {

constexpr DWORD kOtherLoopback = static_cast<DWORD>(127) | (2u << 24);  // 127.0.0.2

// A sender that sees itself behind the proxy (its own address is not the
// receiver's, so it does not go direct).
struct ProxiedSide : Side {
  explicit ProxiedSide(int proxyPort) : Side(0) {
    auto* settings = LoopbackSettings(1001, "proxied");
    settings->m_address.m_ip = settings->m_address.m_realIp = kOtherLoopback;
    settings->m_address.m_connection = 2;
    settings->m_socksProxyAddress = Loopback();
    settings->m_socksPort = static_cast<DWORD>(proxyPort);
    settings->m_socksVersion = 5;
    EXPECT_GT(control.Start(recorder.Window(), settings), 0);
  }
};

TEST(TransferThroughSocks, TheFileArrivesThroughTheProxy) {
  auto dante = testsupport::SocksServer::StartDante();
  ASSERT_TRUE(dante);
  testsupport::TempHome home;
  std::filesystem::create_directories(home.Path() + "/in");
  WriteFile(home.Path() + "/f.bin", Pattern(70000, 8));
  Side r;
  r.control.SetReceiveFolder((home.Path() + "/in").c_str());
  ProxiedSide s(dante->Port());
  auto* list = new BCFileList;
  ASSERT_EQ(list->AddPath((home.Path() + "/f.bin").c_str()), 1);
  ASSERT_EQ(s.Send(list, r.port), 1);
  PumpUntil([&] { return s.recorder.Ended() && r.recorder.Ended(); }, 30000);
  EXPECT_EQ(r.recorder.Count(XFER_EVT_FINISHED), 1) << dante->Log();
  EXPECT_EQ(FileText(home.Path() + "/in/f.bin"), FileText(home.Path() + "/f.bin"));
}

TEST(TransferThroughSocks, AConnectionTheProxyRefusesFailsTheSend) {
  auto dante = testsupport::SocksServer::StartDante();
  ASSERT_TRUE(dante);
  testsupport::TempHome home;
  WriteFile(home.Path() + "/f.bin", "x");
  ProxiedSide s(dante->Port());
  auto* list = new BCFileList;
  ASSERT_EQ(list->AddPath((home.Path() + "/f.bin").c_str()), 1);
  ASSERT_EQ(s.Send(list, testsupport::FreeLoopbackPort()), 1);
  PumpUntil([&] { return s.recorder.Ended(); }, 30000);
  ASSERT_EQ(s.recorder.Count(XFER_EVT_FAULT), 1);
  EXPECT_EQ(s.recorder.Last(XFER_EVT_FAULT)->value, XFER_FAULT_CONNECT);
  EXPECT_EQ(s.recorder.Count(XFER_EVT_STARTED), 0) << "no INIT into a dead connection";
}

TEST(TransferThroughSocks, WithoutTheProxyTheSameSendFails) {
  testsupport::TempHome home;
  WriteFile(home.Path() + "/f.bin", "x");
  Side r;
  r.control.SetReceiveFolder(home.Path().c_str());
  ProxiedSide s(testsupport::FreeLoopbackPort());  // no proxy there: the way goes through it or nowhere
  auto* list = new BCFileList;
  ASSERT_EQ(list->AddPath((home.Path() + "/f.bin").c_str()), 1);
  ASSERT_EQ(s.Send(list, r.port), 1);
  PumpUntil([&] { return s.recorder.Ended(); }, 30000);
  EXPECT_EQ(s.recorder.Count(XFER_EVT_FAULT), 1);
  EXPECT_EQ(r.recorder.Count(XFER_EVT_FILE_COUNT), 0) << "nothing reached the receiver directly";
}

}  // namespace
}  // namespace transfertest
