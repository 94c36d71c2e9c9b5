// DDE between this test and zelctl, each a real process.
#include "support/ChildProcess.h"
#include "platform/ipc/WinDde.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <string>
#include <vector>

using testsupport::Child;
using testsupport::RunProgram;
using testsupport::Zelctl;

namespace {

DWORD g_inst = 0;

std::string Text(HSZ hsz) {
  char buffer[256];
  DWORD n = DdeQueryString(g_inst, hsz, buffer, sizeof buffer, CP_WINANSI);
  return std::string(buffer, n);
}

std::string Bytes(HDDEDATA data) {
  DWORD size = 0;
  LPBYTE p = DdeAccessData(data, &size);
  return p ? std::string(reinterpret_cast<char*>(p), size) : "";
}

// What this process's server saw and answers.
struct Served {
  std::vector<std::string> log;
  std::map<std::string, std::string> values;  // item -> value
  bool executeOk = true;
  int disconnects = 0;
  std::vector<std::string> topics = {"System", "ZEL_ADDUSER", "ZEL_Call"};
  HSZ service = nullptr;
} g_served;

HDDEDATA CALLBACK ServerCallback(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR,
                                 ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      for (auto& t : g_served.topics)
        if (strcasecmp(t.c_str(), Text(hsz1).c_str()) == 0) return reinterpret_cast<HDDEDATA>(TRUE);
      return nullptr;
    case XTYP_WILDCONNECT: {
      std::vector<HSZPAIR> pairs;
      for (auto& t : g_served.topics)
        if (!hsz1 || strcasecmp(t.c_str(), Text(hsz1).c_str()) == 0)
          pairs.push_back({g_served.service, DdeCreateStringHandle(g_inst, t.c_str(), CP_WINANSI)});
      pairs.push_back({nullptr, nullptr});
      return DdeCreateDataHandle(g_inst, reinterpret_cast<LPBYTE>(pairs.data()),
                                 static_cast<DWORD>(pairs.size() * sizeof(HSZPAIR)), 0, nullptr, 0, 0);
    }
    case XTYP_EXECUTE:
      g_served.log.push_back("execute " + Text(hsz1) + " " + Bytes(data));
      return reinterpret_cast<HDDEDATA>(g_served.executeOk ? DDE_FACK : DDE_FNOTPROCESSED);
    case XTYP_REQUEST:
    case XTYP_ADVREQ: {
      g_served.log.push_back((type == XTYP_REQUEST ? "request " : "advreq ") + Text(hsz2));
      auto it = g_served.values.find(Text(hsz2));
      if (it == g_served.values.end()) return nullptr;
      return DdeCreateDataHandle(g_inst, reinterpret_cast<LPBYTE>(it->second.data()),
                                 static_cast<DWORD>(it->second.size()), 0, hsz2, format, 0);
    }
    case XTYP_POKE: {
      g_served.log.push_back("poke " + Text(hsz2) + " " + Bytes(data));
      g_served.values[Text(hsz2)] = Bytes(data);
      CONVINFO info{};
      info.cb = sizeof info;
      DdeQueryConvInfo(conv, QID_SYNC, &info);
      if (info.wStatus & ST_ISSELF) g_served.log.push_back("self");
      return reinterpret_cast<HDDEDATA>(DDE_FACK);
    }
    case XTYP_ADVSTART:
      g_served.log.push_back("advstart " + Text(hsz2));
      return reinterpret_cast<HDDEDATA>(TRUE);
    case XTYP_DISCONNECT:
      ++g_served.disconnects;
      return nullptr;
    default:
      return nullptr;
  }
}

class DdeIntegrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_served = Served{};
    ASSERT_EQ(DdeInitialize(&g_inst, ServerCallback, APPCLASS_STANDARD, 0), static_cast<UINT>(DMLERR_NO_ERROR));
  }
  void TearDown() override {
    DdeUninitialize(g_inst);
    g_inst = 0;
    platform::UseRealClock();
  }

  void Serve(const char* service) {
    g_served.service = DdeCreateStringHandle(g_inst, service, CP_WINANSI);
    DdeNameService(g_inst, g_served.service, nullptr, DNS_REGISTER);
  }

  HCONV Connect(const char* service, const char* topic) {
    HSZ s = DdeCreateStringHandle(g_inst, service, CP_WINANSI);
    HSZ t = DdeCreateStringHandle(g_inst, topic, CP_WINANSI);
    HCONV conv = DdeConnect(g_inst, s, t, nullptr);
    DdeFreeStringHandle(g_inst, s);
    DdeFreeStringHandle(g_inst, t);
    return conv;
  }

  HDDEDATA Transact(HCONV conv, const std::string& item, UINT type, const std::string& data = "",
                    DWORD timeout = 5000, UINT format = CF_TEXT, DWORD* result = nullptr) {
    HSZ hsz = item.empty() ? nullptr : DdeCreateStringHandle(g_inst, item.c_str(), CP_WINANSI);
    std::string bytes = data;
    HDDEDATA answer = DdeClientTransaction(bytes.empty() ? nullptr : reinterpret_cast<LPBYTE>(bytes.data()),
                                           static_cast<DWORD>(bytes.size()), conv, hsz, format, type, timeout, result);
    if (hsz) DdeFreeStringHandle(g_inst, hsz);
    return answer;
  }
};

TEST_F(DdeIntegrationTest, AnotherProcessExecutesRequestsAndPokes) {
  Serve("ZEL");
  g_served.values["GetVersion"] = std::string("\x00\x00\x01\x00", 4);
  std::string out;
  EXPECT_EQ(RunProgram({Zelctl(), "execute", "zel", "zel_adduser", "RUN"}, &out), 0);
  EXPECT_EQ(out, "acknowledged\n");
  EXPECT_EQ(RunProgram({Zelctl(), "--hex", "request", "ZEL", "ZEL_Call", "GetVersion"}, &out), 0);
  EXPECT_EQ(out, "data 00000100\n");
  EXPECT_EQ(RunProgram({Zelctl(), "poke", "ZEL", "ZEL_Call", "Note", "hello"}, &out), 0);
  EXPECT_EQ(RunProgram({Zelctl(), "request", "ZEL", "ZEL_Call", "Missing"}, &out), 3);
  g_served.executeOk = false;
  EXPECT_EQ(RunProgram({Zelctl(), "execute", "ZEL", "ZEL_ADDUSER", "c:\\contacts.uin"}, &out), 3);
  EXPECT_EQ(out, "not processed\n");
  EXPECT_EQ(RunProgram({Zelctl(), "execute", "ZEL", "NoSuchTopic", "RUN"}, &out), 2);
  EXPECT_EQ(RunProgram({Zelctl(), "execute", "Unregistered", "ZEL_ADDUSER", "RUN"}, &out), 2);
  EXPECT_EQ(g_served.log, (std::vector<std::string>{"execute zel_adduser " + std::string("RUN\0", 4),
                                                     "request GetVersion", "poke Note hello", "request Missing",
                                                     "execute ZEL_ADDUSER " + std::string("c:\\contacts.uin\0", 16)}));
}

TEST_F(DdeIntegrationTest, ZelctlServesThisProcess) {
  Child server({Zelctl(), "serve", "Peer", "Alpha,System", "Alpha|Item=one", "Alpha|Fmt=formatted",
                "Alpha|Exec=x"});
  ASSERT_EQ(server.Line(), "ready");
  HCONV conv = Connect("PEER", "alpha");  // names in other case
  ASSERT_NE(conv, nullptr);
  HDDEDATA data = Transact(conv, "item", XTYP_REQUEST);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bytes(data), "one");
  DWORD size = 0;
  EXPECT_EQ(DdeAccessData(data, &size)[size], 0) << "a zero byte follows the block";
  DdeFreeDataHandle(data);
  UINT custom = RegisterClipboardFormat("Zel Custom Format");
  data = Transact(conv, "Fmt", XTYP_REQUEST, "", 5000, custom);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(Bytes(data), "formatted");
  DdeFreeDataHandle(data);
  EXPECT_NE(Transact(conv, "Item", XTYP_POKE, "two"), nullptr);
  data = Transact(conv, "Item", XTYP_REQUEST);
  EXPECT_EQ(Bytes(data), "two");
  DdeFreeDataHandle(data);
  EXPECT_EQ(Transact(conv, "Nothing", XTYP_REQUEST), nullptr);
  EXPECT_EQ(DdeGetLastError(g_inst), static_cast<UINT>(DMLERR_NOTPROCESSED));
  EXPECT_NE(Transact(conv, "", XTYP_EXECUTE, std::string("go\0", 3)), nullptr);
  EXPECT_TRUE(DdeDisconnect(conv));
  EXPECT_FALSE(DdeDisconnect(conv));
  EXPECT_EQ(server.LineStarting("connect"), "connect alpha");
  EXPECT_EQ(server.Line(), "request alpha item");
  EXPECT_EQ(server.Line(), "request alpha Fmt");
  EXPECT_EQ(server.Line(), "poke alpha Item two");
  EXPECT_EQ(server.Line(), "request alpha Item");
  EXPECT_EQ(server.Line(), "request alpha Nothing");
  EXPECT_EQ(server.Line(), "execute alpha go");
  EXPECT_EQ(server.Line(), "disconnect");
}

TEST_F(DdeIntegrationTest, ExecuteNotAcknowledgedFails) {
  Child server({Zelctl(), "serve", "Peer", "Alpha", "--execute-fail"});
  ASSERT_EQ(server.Line(), "ready");
  HCONV conv = Connect("Peer", "Alpha");
  ASSERT_NE(conv, nullptr);
  DWORD result = 1;
  EXPECT_EQ(Transact(conv, "", XTYP_EXECUTE, std::string("go\0", 3), 5000, CF_TEXT, &result), nullptr);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(DdeGetLastError(g_inst), static_cast<UINT>(DMLERR_NOTPROCESSED));
  DdeDisconnect(conv);
}

TEST_F(DdeIntegrationTest, PokingItsOwnServiceCompletes) {
  Serve("Own");
  HCONV conv = Connect("Own", "ZEL_Call");
  ASSERT_NE(conv, nullptr);
  CONVINFO info{};
  info.cb = sizeof info;
  ASSERT_NE(DdeQueryConvInfo(conv, QID_SYNC, &info), 0u);
  EXPECT_TRUE(info.wStatus & ST_ISSELF);
  EXPECT_TRUE(info.wStatus & ST_CLIENT);
  EXPECT_NE(Transact(conv, "Value", XTYP_POKE, "v"), nullptr);
  EXPECT_EQ(g_served.log, (std::vector<std::string>{"poke Value v", "self"}));
  HDDEDATA data = Transact(conv, "Value", XTYP_REQUEST);
  EXPECT_EQ(Bytes(data), "v");
  DdeFreeDataHandle(data);
  EXPECT_TRUE(DdeDisconnect(conv));
}

}  // namespace
