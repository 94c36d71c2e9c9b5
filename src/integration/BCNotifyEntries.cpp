/*
 * Fills two function tables through which other layers announce changes without calling the DDE or
 * message interface directly. Entries whose names begin with Notify tell both interfaces, DDE
 * first, while the remaining ones serve a single interface.
 */
#include "integration/BCNotifyEntries.h"

#include "core/seams/BCIntegrationSeam.h"
#include "data/BCSeams.h"
#include "integration/BCDdeNotify.h"
#include "integration/BCMsgApiWnd.h"

void FillNotifyEntries(BCIntegrationSeamOps& ops) {
  ops.NotifyOwnerChanged = [](DWORD uin) {
    integration::ZELDDENotify_OwnerChange(uin);
    integration::MsgAPINotify_OwnerChange(uin);
  };
  ops.NotifyOnlineListChange = [](int code) {
    integration::ZELDDENotify_OnlineListChange(code);
    integration::MsgAPINotify_OnlineListChange(code);
  };
  ops.MsgAPINotify_AppBarStateChange = [](int code) {
    // Noted before the clients are told, since a client may send a request back while it is being
    // notified.
    NoteDockingCode(code);
    integration::MsgAPINotify_AppBarStateChange(code);
  };
  ops.ZELDDENotify_AppBarStateChange = [](int code) { integration::ZELDDENotify_AppBarStateChange(code); };
  ops.MsgAPINotify_OnlineListHandle_Change = [](HWND list) {
    NoteOnlineListHandle(list);
    integration::MsgAPINotify_OnlineListHandle_Change(list);
  };
  ops.ZELDDENotify_OnlineListHandle_Change = [](HWND list) {
    // Both handle entries note the list, so neither relies on the other having run.
    NoteOnlineListHandle(list);
    integration::ZELDDENotify_OnlineListHandle_Change(list);
  };
  ops.NotifyFullUserDataChange = [](DWORD uin) {
    integration::ZELDDENotify_FullUserDataChange(uin);
    integration::MsgAPINotify_FullUserDataChange(uin);
  };
  // The number is dropped because this notice carries no data.
  ops.NotifyOwnerDataChange = [](DWORD) {
    integration::ZELDDENotify_OwnerDataChange();
    integration::MsgAPINotify_OwnerDataChange();
  };
  ops.NotifyFileReceived = [](const char* path) {
    integration::ZELDDENotify_FileReceived(path);
    integration::MsgAPINotify_FileReceived(path);
  };
}

void FillPlacementEntries(BCIntegrationOps& ops) {
  ops.ZELDDENotify_OnlinePlacement_Change = [] { integration::ZELDDENotify_OnlinePlacement_Change(); };
  // The integration:: prefix matters: a global function of the same name only counts calls.
  ops.MsgAPINotify_OnlinePlacement_Change = [] { integration::MsgAPINotify_OnlinePlacement_Change(); };
}
