/*
 * Records the status windows the core opens on top of the log-in bench. The makers note a kind or
 * notice number in s_opened, while OpenStatusWindows asks the owner's registry which kinds are
 * still listed, so a test can tell opened from still open. The base SetUp must run first because
 * its tables are the ones extended here.
 */
#include "core/PresenceFixture.h"

#include "core/BCLoginFlow.h"
#include "core/BCController.h"
#include "core/BCPresence.h"
#include "data/BCOwner.h"
#include "data/BCWindowRegistry.h"

namespace coretest {

std::vector<int> PresenceFixture::s_opened;

namespace {

CWnd* MadeKind(int kind) {
  PresenceFixture::s_opened.push_back(kind);
  return CoreFixture::MadeWindow();
}

}  // namespace

void PresenceFixture::SetUp() {
  LoginFixture::SetUp();
  s_opened.clear();
  BCMessagingOps makers = MessagingOps();
  makers.MakeStatusMessageDialog = [](int kind) { return MadeKind(kind); };
  makers.MakeFreeChatDialog = [] { return MadeKind(WK_FFC_MESSAGE); };
  m_beforePresenceMakers = InstallMessagingOps(makers);
  BCUiDialogOps notes = UiDialogOps();
  notes.MakeOneShotNote = [](BCContact*, int notice, int, int, int) {
    s_opened.push_back(notice);
    return MadeWindow();
  };
  m_beforePresenceNotes = InstallUiDialogOps(notes);
  // Started after the fakes are in, so that a window it asks for is recorded.
  StartPresence();
}

void PresenceFixture::TearDown() {
  InstallUiDialogOps(m_beforePresenceNotes);
  InstallMessagingOps(m_beforePresenceMakers);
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

// SetConnected leaves g_ConnectState alone, so both are set here to agree.
void PresenceFixture::Connect(bool on) {
  SetConnected(on);
  g_ConnectState = on ? 1 : 0;
}

}  // namespace coretest
