/*
 * Gives each dialog test a current owner and puts the changed process state back afterwards. SetUp
 * keeps the installed operation tables before the dialogs replace them; TearDown closes the
 * owner's windows, resets the core and restores those tables, all before the base fixture ends.
 */
#include "AppDialogsFixture.h"

#include "core/BCController.h"
#include "core/BCCoreState.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "platform/system/WinRegistry.h"
#include "ui/BCUiMakers.h"

namespace appdialogstest {

void Fixture::SetUp() {
  smalldialogstest::Fixture::SetUp();
  m_windows = UiDialogOps();
  m_desktopOps = DesktopOps();
  m_integration = IntegrationSeamOps();
  InstallUiDialogs();
  // Handed over to the owner list below: ResetCoreState frees it, so the fixture must not delete
  // it.
  m_owner = new BCOwner(1001);
  m_owner->SetPassword("secret");
  g_CurrentOwner = m_owner;
  g_Owners.Add(m_owner);
}

void Fixture::TearDown() {
  m_desktop->Pump();
  // Windows still open go before their records.
  m_owner->m_windows.DestroyAll();
  m_desktop->Pump();
  // The owners and contacts go as the program's end frees them, and the
  // core's other state goes back to a fresh process's.
  ResetCoreState();
  InstallUiDialogOps(m_windows);
  InstallDesktopOps(m_desktopOps);
  InstallIntegrationSeamOps(m_integration);
  smalldialogstest::Fixture::TearDown();
}

int Fixture::StoredFlag(const char* name) {
  int value = -1;
  if (!RegReadBoolAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", name, &value)) return -1;
  return value;
}

long Fixture::StoredNumber(const char* name) {
  DWORD value = 0;
  if (!RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", name, &value)) return -1;
  return static_cast<long>(value);
}

void Fixture::Forget(const char* base, const char* sub, const char* name) {
  BCRegKey key;
  if (key.CreateJoined(HKEY_CURRENT_USER, base, sub)) RegDeleteValue(key.GetKey(), name);
}

void Fixture::AnswerNextBox(std::string* seen, int answer) {
  // Runs while the box is open; without the EndDialog its modal loop would keep the test waiting.
  m_desktop->OnModal(0, [this, seen, answer](HWND box) {
    if (seen) *seen += m_desktop->WindowTree();
    EndDialog(box, answer);
  });
}

}  // namespace appdialogstest
