#pragma once
// The base of every pane of the incoming-event window: it keeps the event
// it shows (owned by its user's queue), loads each event the window hands
// it, and talks to the window the way the window expects: a pane whose
// business is done asks the window to go on (Settle), and a close request
// that came while one of its modal sub-dialogs was open is handed to the
// window once that dialog has ended, whatever the dialog answered.
#include "messaging/BCIncomingMessages.h"
#include "ui/BCDialogPage.h"

class BCEventRecord;

class BCIncomingPane : public BCDialogPage {
 public:
  BCIncomingPane(BCContact* context, UINT dialogId, DWORD helpId, CWnd* parent = nullptr);

  BCEventRecord* GetEvent() const { return m_event; }

 protected:
  // Shows the event in the controls.
  virtual void OnLoadEvent(BCEventRecord* event) = 0;
  // Escape and Enter belong to the window: Escape closes it.
  void OnOK() override {}
  // The window's own close, through its message.
  void OnCancel() override;

  // Posts WM_REQUEST_DONE to the window.
  void Settle();
  // Runs a modal sub-dialog of the pane and forgets it again: its answer.
  INT_PTR RunSubDialog(BCDialog& dialog);
  // True (and the window told to close) when a close request came while a
  // sub-dialog was open.
  bool PassCloseToWindow();
  // The state of the event's request.
  void SetRequestState(int state);
  int GetRequestState() const;
  // The event window's handle (the pane's parent).
  HWND WindowHandle() const;
  void Enable(int id, bool on);
  bool IsEnabled(int id) const;
  void Show(int id, bool on);

  afx_msg LRESULT OnSetEvent(WPARAM wParam, LPARAM lParam);

  BCEventRecord* m_event = nullptr;

  DECLARE_MESSAGE_MAP()
};

// The base of the panes that answer a peer's request: the outcomes that
// the window forwards (WM_SEND_RESULT) are shown as boxes, after which the
// pane is settled.
class BCRequestPane : public BCIncomingPane {
 public:
  BCRequestPane(BCContact* context, UINT dialogId, DWORD helpId, CWnd* parent = nullptr);

  // Disables the answer buttons, then asks the window to go on.
  virtual void RequestSettled();
  virtual void DisableAnswerButtons() = 0;

 protected:
  // For an event whose request was answered before: the stored outcome
  // comes back to the pane as WM_SEND_RESULT with its result code.
  void PostRequestState(int state);

  afx_msg LRESULT OnPeerReply(WPARAM code, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};

// Runs a window that a maker of the core's table made (null: not made,
// said on standard error with what) modal from its template, with the
// slot pointing at it while it is up when it is one of our dialogs (those
// are the windows that close on WM_CLOSE_DIALOG): the window's answer, or 0.
int RunMadeModal(CWnd* made, UINT templateId, CWnd** slot, const char* what);

// The result code a stored request outcome stands for, or 0 for none.
int StoredOutcomeCode(int state);
// The text and caption ids of the box that explains a request's outcome.
void OutcomeBoxTexts(int code, UINT* textId, UINT* captionId);
