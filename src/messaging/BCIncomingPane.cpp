/*
 * Holds what the event panes have in common and the way a request pane ends. A pane receives its
 * event by message, keeps the request's state in that event, and speaks to the window around it by
 * posting to its parent. For requests, a stored state or a peer's reply arrives at OnPeerReply,
 * which stops further answers, tells the owner the outcome and reports the request settled. One
 * outcome table serves both the translation from state to code and the choice of texts.
 */
#include "messaging/BCIncomingPane.h"

#include "core/BCLoginFlow.h"
#include "core/BCPeerEvents.h"
#include "core/BCResults.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCEventRecord.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "resources/ids.h"

namespace {

constexpr int RESULT_AWAY_DECLINED = 134;
constexpr int RESULT_OCCUPIED_DECLINED = 135;
constexpr int RESULT_NA_DECLINED = 136;
constexpr int RESULT_DND_DECLINED = 137;

struct OutcomeRow {
  int state;
  int code;
  UINT textId;
  UINT captionId;
};

const OutcomeRow kOutcomes[] = {
    {4, RESULT_AWAY_DECLINED, IDS_PANE_DECLINED_AWAY_TEXT, IDS_PANE_DECLINED},
    {5, RESULT_OFFLINE, IDS_PANE_DISCONNECTED_TEXT, IDS_PANE_DISCONNECTED},
    {6, RESULT_PEER_DISCONNECTED, IDS_PANE_REQUESTER_GONE_TEXT, IDS_PANE_REQUESTER_GONE},
    {7, RESULT_CANCELLED, IDS_PANE_CANCELLED_TEXT, IDS_PANE_CANCELLED},
    {11, RESULT_OCCUPIED_DECLINED, IDS_PANE_DECLINED_OCCUPIED_TEXT, IDS_PANE_DECLINED_OCCUPIED},
    {14, RESULT_NA_DECLINED, IDS_PANE_DECLINED_NA_TEXT, IDS_PANE_DECLINED},
    {15, RESULT_DND_DECLINED, IDS_PANE_DECLINED_DND_TEXT, IDS_PANE_DECLINED},
};

}  // namespace

// Returns 0 for a state without a row, such as REQUEST_ACCEPTED, which PostRequestState takes as
// nothing to report.
int StoredOutcomeCode(int state) {
  for (const OutcomeRow& row : kOutcomes)
    if (row.state == state) return row.code;
  return 0;
}

// The requester-gone texts are set first, so a code missing from the table still gets a usable
// box.
void OutcomeBoxTexts(int code, UINT* textId, UINT* captionId) {
  *textId = IDS_PANE_REQUESTER_GONE_TEXT;
  *captionId = IDS_PANE_REQUESTER_GONE;
  for (const OutcomeRow& row : kOutcomes)
    if (row.code == code) *textId = row.textId, *captionId = row.captionId;
}

// Takes over the made window: if it cannot be run it is deleted here, and deleting null is
// harmless.
int RunMadeModal(CWnd* made, UINT templateId, CWnd** slot, const char* what) {
  auto* runModal = UiDialogOps().RunModal;
  if (!made || !runModal) {
    delete made;
    return least::Say(0, "%s not opened", what);
  }
  // The slot is filled only while the window runs, so the caller can reach it to close it and
  // never keeps a stale pointer.
  if (slot) *slot = dynamic_cast<BCDialog*>(made);
  const int answer = runModal(made, templateId);
  if (slot) *slot = nullptr;
  return answer;
}

// ---- BCIncomingPane ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCIncomingPane, BCDialogPage)
  ON_MESSAGE(WM_PANE_SET_EVENT, OnSetEvent)
END_MESSAGE_MAP()

BCIncomingPane::BCIncomingPane(BCContact* context, UINT dialogId, DWORD helpId, CWnd* parent)
    : BCDialogPage(context, dialogId, helpId, parent) {}

// A null event makes the pane forget the one it had; nothing is loaded then, so what the pane
// displays is not refreshed.
LRESULT BCIncomingPane::OnSetEvent(WPARAM, LPARAM lParam) {
  m_event = reinterpret_cast<BCEventRecord*>(lParam);
  if (m_event) OnLoadEvent(m_event);
  return 0;
}

void BCIncomingPane::OnCancel() { ::PostMessage(WindowHandle(), WM_CLOSE, 0, 0); }

void BCIncomingPane::Settle() { ::PostMessage(WindowHandle(), WM_REQUEST_DONE, 0, 0); }

INT_PTR BCIncomingPane::RunSubDialog(BCDialog& dialog) {
  // Remembered during the modal run so that OnPeerReply can close the dialog.
  m_subDialog = &dialog;
  const INT_PTR answer = dialog.DoModal();
  m_subDialog = nullptr;
  return answer;
}

// For use after a modal run: when a close came meanwhile it is passed to the window, and true
// tells the caller to stop.
bool BCIncomingPane::PassCloseToWindow() {
  if (!m_closing) return false;
  ::PostMessage(WindowHandle(), WM_CLOSE_DIALOG, 0, 0);
  return true;
}

// The state lives in the event, not the pane, so it is still there when the event is shown again.
void BCIncomingPane::SetRequestState(int state) {
  if (m_event) m_event->m_result = state;
}

int BCIncomingPane::GetRequestState() const { return m_event ? m_event->m_result : REQUEST_UNANSWERED; }

HWND BCIncomingPane::WindowHandle() const { return m_hWnd ? ::GetParent(m_hWnd) : nullptr; }

void BCIncomingPane::Enable(int id, bool on) { ::EnableWindow(::GetDlgItem(m_hWnd, id), on ? TRUE : FALSE); }

bool BCIncomingPane::IsEnabled(int id) const { return ::IsWindowEnabled(::GetDlgItem(m_hWnd, id)) != FALSE; }

void BCIncomingPane::Show(int id, bool on) { ::ShowWindow(::GetDlgItem(m_hWnd, id), on ? SW_SHOW : SW_HIDE); }

// ---- BCRequestPane ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCRequestPane, BCIncomingPane)
  ON_MESSAGE(WM_SEND_RESULT, OnPeerReply)
END_MESSAGE_MAP()

BCRequestPane::BCRequestPane(BCContact* context, UINT dialogId, DWORD helpId, CWnd* parent)
    : BCIncomingPane(context, dialogId, helpId, parent) {}

void BCRequestPane::RequestSettled() {
  DisableAnswerButtons();
  Settle();
}

// Replays a stored outcome as if the peer had just replied: state 7 is posted as RESULT_CANCELLED
// and ends in OnPeerReply.
void BCRequestPane::PostRequestState(int state) {
  if (const int code = StoredOutcomeCode(state)) PostMessage(WM_SEND_RESULT, static_cast<WPARAM>(code), 0);
}

LRESULT BCRequestPane::OnPeerReply(WPARAM code, LPARAM) {
  // An open sub-dialog belongs to a request that has just ended, so it is asked to close.
  if (m_subDialog) m_subDialog->PostMessage(WM_CLOSE_DIALOG);
  HWND window = WindowHandle();
  if (::IsIconic(window)) ::ShowWindow(window, SW_RESTORE);
  DisableAnswerButtons();
  UINT textId = 0;
  UINT captionId = 0;
  OutcomeBoxTexts(static_cast<int>(code), &textId, &captionId);
  MessageBoxById(textId, captionId, MB_OK | MB_ICONSTOP, window);
  // The box runs its own message loop, in which the pane may be destroyed; without a window there
  // is no parent to notify.
  if (m_hWnd) Settle();
  return 0;
}
