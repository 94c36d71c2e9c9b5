/*
 * Holds the process-wide state at its starting values and finds a contact by walking the list from
 * the front, without relying on its order.
 */
#include "data/BCControllerState.h"

#include "data/BCContact.h"

BCOwner* g_CurrentOwner = nullptr;
BCPtrVector g_Contacts;
char g_DatabaseFolder[MAX_PATH] = "";
int g_OsKind = 4;
DWORD g_SocksProxyAddress = 0;
CWnd* g_MainWnd = nullptr;

BCContact* FindContact(DWORD number) {
  for (int i = 0; i < g_Contacts.GetCount(); ++i) {
    BCContact* contact = static_cast<BCContact*>(g_Contacts.GetAt(i));
    if (contact->m_number == number) return contact;
  }
  return nullptr;
}
