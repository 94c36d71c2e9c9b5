/*
 * Sets the table's two request entries. The pane is chosen by event type, with null for a type
 * that has none, and is made even for a null sender; the reply dialog is made only for a contact.
 */
#include "phone/BCPhoneRequestEntries.h"

#include "core/seams/BCPhoneBookSeam.h"
#include "data/BCEventRecord.h"
#include "phone/BCPhoneReplyDialog.h"
#include "phone/BCPhoneRequestPane.h"
#include "phone/BCPhoneSettingsRequestPane.h"

void FillPhoneRequestEntries(BCPhoneBookOps& ops) {
  ops.MakePhoneRequestPane = [](int eventType, BCContact* sender, CWnd* parent) -> CWnd* {
    if (eventType == EVT_PHONE_REQUEST) return new BCPhoneRequestPane(sender, parent);
    if (eventType == EVT_PHONE_DETAILS_REQUEST) return new BCPhoneSettingsRequestPane(sender, parent);
    return nullptr;
  };
  ops.MakePhoneReplyDialog = [](BCContact* user, const char* reply, HWND requestWindow) -> CWnd* {
    return user ? new BCPhoneReplyDialog(user, reply, requestWindow) : nullptr;
  };
}
