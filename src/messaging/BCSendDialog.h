#pragma once
// The base of every window that sends one event to a contact: the choice
// between sending now and the outbox, the hand-over to the core's request
// wrappers, the wait for the server's or the peer's answer, the notices a
// peer's status brings (away, not available, occupied, do not disturb,
// hold), the four-button choice after a failure and the cancel of a pending
// request when the window closes.
//
// Sending never changes the contact's list kind or status: a random chat
// partner keeps his kind, and his route and flags come from it.
#include <string>

#include "platform/afx/AfxString.h"
#include "ui/BCButtons.h"
#include "ui/BCDialog.h"
#include "ui/BCSmallEdits.h"

class BCEventRecord;
class BCChoiceDialog;

class BCSendDialog : public BCDialog {
 public:
  // request: the window asks the peer something (chat, file, application,
  // phone) and waits for his answer.
  BCSendDialog(BCContact* contact, int eventType, int request, UINT dialogId, DWORD helpId,
               BCEventRecord* answered, CWnd* parent);

  // The slots each window fills, in order.
  virtual void UpdateTitle();
  virtual int GetSendLaterMode();
  // The failure choice: 1 to 4, as the buttons of the choice dialog.
  virtual int AskOnFailure(int code, int canGoThroughServer);
  virtual void EnableSendLater(int on);
  virtual void OnRequestAccepted(BCEventRecord* reply);
  virtual void EnableControls(int on);
  virtual std::string GetEventText();
  virtual bool Validate() = 0;
  virtual void Send(BCContact* contact, int route, DWORD flags);
  virtual void SendToOneOfMany(BCContact* contact, int route, DWORD flags);
  virtual BCEventRecord* MakeQueuedEvent();
  virtual void CloseWindow();

  INT_PTR DoModal() override;
  BOOL CreateModeless(UINT templateId) override;
  BOOL OnInitDialog() override;
  void SetContext(BCContact* record) override;
  int CanClose() override;
  void DoDataExchange(CDataExchange* dx) override;

  // Request windows check, before they send, that the peer can take it.
  bool CheckReachable(bool needsDirect);
  void PlaceAnimation(int controlId);

  // A random partner, or a contact met in a chat: reachable only directly.
  bool IsDirectOnly() const;
  int Route() const { return m_route; }
  DWORD Flags() const { return m_flags; }
  int IsWaiting() const { return m_waiting; }
  short RequestId() const { return m_requestId; }
  int EventType() const { return m_eventType; }

 protected:
  afx_msg void OnClose();
  afx_msg void OnUserInfo();
  afx_msg void OnSend();
  afx_msg void OnSendLaterClicked();
  afx_msg LRESULT OnAck(WPARAM code, LPARAM requestId);
  afx_msg LRESULT OnConnectionLost(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM reply);

  // The parts of the base that the multi-recipient windows reuse.
  void SendOrQueue();
  void QueueAndClose(int mode);
  // The common start of Send and SendToOneOfMany.
  void BeginSend(int route, DWORD flags);
  int ShowHoldNotice(const char* text);
  int ShowAwayNotice(const char* text, int status);
  int ShowBusyNotice(const char* text, int status);
  int ConfirmSendLater(int mode);
  // Runs a modal follow-up that a close request can reach; false when the
  // window has gone meanwhile. A close asked for meanwhile is carried out.
  template <class Dialog>
  bool RunFollowUp(Dialog& dialog, INT_PTR* result);
  // After a follow-up: a close asked for meanwhile is carried out; true
  // when it was.
  bool CarryOutPendingClose();
  void ShowRecipientHeader();
  void StartAnimation();
  void StopAnimation();
  void SetStatusLine(UINT textId);
  void EnableItem(int id, BOOL on);
  bool HasItem(int id) const;
  bool IsChecked(int id) const;
  void RestoreIfIconic();
  CString KindName() const;
  void AddReplyStatus(DWORD status, int showNotice, int noticeStatus, const char* text);

  BCContact* Contact() const { return m_context; }
  // Whom an outbox event is for: the recipient in turn, else the contact.
  BCContact* QueueTarget() const { return m_current ? m_current : m_context; }

  CWnd* m_userInfo = nullptr;
  int m_route;
  DWORD m_flags = 0;
  int m_sendLaterMode = 0;
  DWORD m_statusAtOpening;
  int m_openingTime = 0;
  BCEventRecord* m_answered;
  int m_request;
  int m_eventType;
  CWnd* m_followUp = nullptr;
  int m_closed = 0;
  short m_requestId = 0;
  int m_waiting = 0;
  int m_sendLaterWarningShown = 0;
  int m_holdOpen = 0;
  int m_cancelQuestion = 0;
  // A random chat partner: his kind stays, the window remembers it.
  int m_randomPartner;
  // The recipient a multi-recipient pass is sending to, or null.
  BCContact* m_current = nullptr;
  BCSendEdit m_text;
  BCToggleButton m_infoButton;

  DECLARE_MESSAGE_MAP()
};

template <class Dialog>
bool BCSendDialog::RunFollowUp(Dialog& dialog, INT_PTR* result) {
  HWND self = m_hWnd;
  m_followUp = &dialog;
  INT_PTR answer = dialog.DoModal();
  if (!::IsWindow(self)) return false;
  m_followUp = nullptr;
  if (result) *result = answer;
  return true;
}

// The failure choice's pieces, by the choice dialog's rules.
struct BCFailureButtons {
  const char* text[4];
};
BCFailureButtons FailureButtonsFor(int code, int canGoThroughServer, int directOnly);
// The text of a failure: its own, the error box's, or "could not be sent".
CString FailureText(int code, const char* kindName);

// What a failure choice does.
enum class BCFailureAction { ThruServer, Outbox, Retry, Cancel };
BCFailureAction FailureActionFor(int choice, int canGoThroughServer, int directOnly);
