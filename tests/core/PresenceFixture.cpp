#include "core/PresenceFixture.h"

#include "core/BCLoginFlow.h"
#include "core/BCController.h"
#include "core/BCPresence.h"
#include "data/BCOwner.h"
#include "data/BCWindowRegistry.h"

namespace coretest {

std::vector<int> PresenceFixture::s_opened;

namespace {

int OpenKind(int kind) {
  PresenceFixture::s_opened.push_back(kind);
  if (g_CurrentOwner && !g_CurrentOwner->m_windows.HasKind(kind)) g_CurrentOwner->m_windows.Add(nullptr, kind, KEY_NONE, 0);
  return 1;
}

}  // namespace

void PresenceFixture::SetUp() {
  LoginFixture::SetUp();
  s_opened.clear();
  BCWindowOps ops = WindowOps();
  ops.OpenStatusMessage = [](int kind) { return OpenKind(kind); };
  ops.OpenChatModeMessage = [] { return OpenKind(WK_FFC_MESSAGE); };
  m_beforePresence = InstallWindowOps(ops);
  BCWindowMakers makers = WindowMakers();
  makers.MakeOneShotNote = [](BCContact*, int notice, int, int, int) {
    s_opened.push_back(notice);
    return MadeWindow();
  };
  m_beforePresenceMakers = InstallWindowMakers(makers);
  StartPresence();
}

void PresenceFixture::TearDown() {
  InstallWindowOps(m_beforePresence);
  InstallWindowMakers(m_beforePresenceMakers);
  LoginFixture::TearDown();
  g_AwaySince = 0;
}

std::vector<int> PresenceFixture::OpenStatusWindows() const {
  std::vector<int> open;
  if (!g_CurrentOwner) return open;
  for (int kind : {WK_AWAY_MESSAGE, WK_FFC_MESSAGE, WK_OCCUPIED_MESSAGE, WK_DND_MESSAGE, WK_NA_MESSAGE,
                   WK_INVISIBLE_NOTE})
    if (g_CurrentOwner->m_windows.HasKind(kind)) open.push_back(kind);
  return open;
}

std::vector<DWORD> PresenceFixture::SentStatuses() {
  std::vector<DWORD> out;
  for (const CommandSeen& c : Commands(CMD_SET_STATUS)) out.push_back(c.Dword(0));
  return out;
}

void PresenceFixture::Connect(bool on) {
  SetConnected(on);
  g_ConnectState = on ? 1 : 0;
}

}  // namespace coretest
