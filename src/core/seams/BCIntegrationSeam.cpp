/*
 * Keeps the integration table and gives the rest of the program plain functions that call through
 * it. Each call looks up the table anew, so an installation takes effect from the next call on.
 * The default entries tell nobody or report failure, which lets callers notify without asking
 * whether an integration exists. The forwarders do not test for null, so an installed table must
 * fill every entry they use; the makers may stay null, as OpenMade accepts a null window.
 */
#include "core/seams/BCIntegrationSeam.h"

#include <utility>

namespace {

BCIntegrationSeamOps g_integrationOps;

}  // namespace

BCIntegrationSeamOps InstallIntegrationSeamOps(const BCIntegrationSeamOps& ops) {
  // The old table is returned by value, so a caller can keep it and install it again.
  return std::exchange(g_integrationOps, ops);
}
const BCIntegrationSeamOps& IntegrationSeamOps() { return g_integrationOps; }

void NotifyOwnerChanged(DWORD uin) { g_integrationOps.NotifyOwnerChanged(uin); }
void NotifyOnlineListChange(int code) { g_integrationOps.NotifyOnlineListChange(code); }
void NotifyFileReceived(const char* path) { g_integrationOps.NotifyFileReceived(path); }
void MsgAPINotify_AppBarStateChange(int code) { g_integrationOps.MsgAPINotify_AppBarStateChange(code); }
void ZELDDENotify_AppBarStateChange(int code) { g_integrationOps.ZELDDENotify_AppBarStateChange(code); }
void MsgAPINotify_OnlineListHandle_Change(HWND list) { g_integrationOps.MsgAPINotify_OnlineListHandle_Change(list); }
void ZELDDENotify_OnlineListHandle_Change(HWND list) { g_integrationOps.ZELDDENotify_OnlineListHandle_Change(list); }
int BookmarkUrl(BCContact* c, const char* description, const char* url) {
  return g_integrationOps.BookmarkUrl(c, description, url);
}
int OpenMailProgram(const char* path) { return g_integrationOps.OpenMailProgram(path); }
void NotifyFullUserDataChange(DWORD uin) { g_integrationOps.NotifyFullUserDataChange(uin); }
void NotifyOwnerDataChange(DWORD uin) { g_integrationOps.NotifyOwnerDataChange(uin); }
int GetUrlHistory(std::vector<std::string>* urls) { return g_integrationOps.GetUrlHistory(urls); }
int GetBrowserWindowInfo(char* address, int addressSize, char* title, int titleSize) {
  return g_integrationOps.GetBrowserWindowInfo(address, addressSize, title, titleSize);
}
