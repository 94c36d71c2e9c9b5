#pragma once
// Waits, with an animation, for a contact's status text (kinds 1000 to 1004)
// or for his details (kind 2009). A status text is shown in a modal status
// notice; details are stored in the contact, who is then added to the list
// (modeless) or handed back with IDOK (modal).
#include "core/BCContactList.h"
#include "core/seams/BCLaunch.h"
#include "ui/BCDialog.h"

class BCPacket;
class BCStatusNoticeDialog;

// The request kinds are the kinds of window the launchers open for them.
constexpr int FETCH_AWAY = WK_FETCH_AWAY;
constexpr int FETCH_OCCUPIED = WK_FETCH_OCCUPIED;
constexpr int FETCH_NA = WK_FETCH_NA;
constexpr int FETCH_DND = WK_FETCH_DND;
constexpr int FETCH_FREE_FOR_CHAT = WK_FETCH_FFC;
constexpr int FETCH_USER_DETAILS = WK_USER_INFO_FETCH;

class BCFetchUserDialog : public BCDialog {
 public:
  BCFetchUserDialog(BCContact* contact, int kind, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  // Enter, and the details once they are stored: a modal window ends with
  // IDOK; a modeless one adds the contact to the list and closes.
  void OnOK() override;
  int CanClose() override;

  int m_kind;
  int m_unlisted;
  BCStatusNoticeDialog* m_statusDialog = nullptr;

 protected:
  void SendRequest();
  void StopAnimation();
  afx_msg LRESULT OnSendResult(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnPeerReply(WPARAM code, LPARAM event);
  afx_msg LRESULT OnUserInfoReply(WPARAM code, LPARAM packet);
  afx_msg LRESULT OnRequestFailed(WPARAM code, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};

// The status-text notice's choices for a fetch kind: icon, notice, label,
// button 1, button 3 (0: none) and caption format.
struct BCStatusNoticeRow {
  int kind;
  int icon;
  UINT notice;
  UINT label;
  UINT button1;
  UINT button3;
  UINT caption;
};
const BCStatusNoticeRow& StatusNoticeRowFor(int kind);

// Reads the details of a user-information reply into the contact: four
// texts, each cut to 255 bytes at a character boundary, and the
// authorization byte. False when the reply is damaged (the contact is then
// left as it was).
bool ReadFetchedDetails(BCPacket* packet, BCContact* contact);
