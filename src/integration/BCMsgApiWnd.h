#pragma once
// The message interface: a hidden window titled "ZELMsgAPI Window" that
// other programs find by its title. They send it WM_COPYDATA requests 1 to
// 12 (the requests of the DDE topic "ZEL_Call") and get the reply records
// sent back to their window while they wait in their send; registered
// windows get the notification kinds as WM_COPYDATA (dwData the kind).
#include "integration/BCApiReplies.h"
#include "platform/afx/AfxWnd.h"
#include "platform/ipc/IpcWindows.h"

class BCMsgApiWnd : public CWnd {
 public:
  static constexpr const char* kTitle = "ZELMsgAPI Window";
  using CWnd::Create;
  // Creates the hidden window; FALSE when it cannot be made.
  BOOL Create();

  afx_msg LRESULT OnCopyData(WPARAM sender, LPARAM data);

  DECLARE_MESSAGE_MAP()
};

// The program's interface window (made at start-up, null before).
extern BCMsgApiWnd* g_MsgApiWnd;
// Makes it when missing; 1 when it is there.
int StartMsgApiWindow();
// Frees the registrations and the window.
void StopMsgApiWindow();

struct BCMsgApiClient {
  HWND window;
  std::int32_t value;
  BCNotifyMask mask;
};

// A registration block: client window, value, then up to ten mask bytes
// (at least 8 bytes in all). A second one of the same window replaces the
// first. False for a block too short.
bool AddMsgApiClient(const BYTE* block, DWORD size);
void RemoveMsgApiClient(HWND window);
void ClearMsgApiClients();
int MsgApiClientCount();
const BCMsgApiClient* MsgApiClientAt(int index);
// Nonzero when the client took it (or does not want the kind).
LRESULT NotifyMsgApiClient(const BCMsgApiClient& client, int kind, const BYTE* data, DWORD size);
// To every registration, the last first; a client that answers 0 (or is
// gone) is dropped.
void BroadcastMsgApiNotify(int kind, const BYTE* data, DWORD size);

namespace integration {
void MsgAPINotify_OnlineListChange(int code);
void MsgAPINotify_FullUserDataChange(DWORD uin);
void MsgAPINotify_AppBarStateChange(int code);
void MsgAPINotify_OnlinePlacement_Change();
void MsgAPINotify_OwnerChange(DWORD uin);
void MsgAPINotify_OwnerDataChange();
void MsgAPINotify_OnlineListHandle_Change(HWND list);
void MsgAPINotify_FileReceived(const char* path);
}  // namespace integration
