/*
 * Shows a message or system note and decides which follow-up buttons its sender and type allow.
 * OnLoadEvent picks the text and applies the row that MessagePaneButtons returns. The button
 * handlers then disable what was used and read the remaining button states to tell whether the
 * pane is finished, so the enabled state of the controls is the pane's only record of progress.
 */
#include "messaging/BCMessagePane.h"

#include <string>

#include "core/BCContactList.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "messaging/BCPaneTexts.h"
#include "resources/ids.h"

namespace {

constexpr DWORD kLowestUserNumber = 1000;
constexpr int kHistoryTextSize = 2048;
constexpr int kSystemTab = 0;
constexpr int kMessagesTab = 2;

}  // namespace

// The sender's kind is tested first, so a random sender gets the same row whatever the event type.
// The number must be above 1000 for Reply: 1000 gives 0, 1001 gives 1. A message to one recipient
// from a listed online contact numbered 5000 gives {1, 1, 1, 1}; the same from an offline contact
// gives {0, 1, 1, 1}.
BCMessageButtons MessagePaneButtons(int senderKind, DWORD senderUin, int eventType, bool multiRecipient) {
  const int reply = senderUin > kLowestUserNumber ? 1 : 0;
  if (senderKind == KIND_RANDOM) return {1, reply, 1, 0};
  if (eventType == EVT_SYSTEM_MESSAGE) return {0, 0, -1, 0};
  if (eventType == EVT_MESSAGE) return {senderKind == KIND_LISTED_ONLINE ? 1 : 0, reply, 1, multiRecipient ? 0 : 1};
  return {0, 0, -1, 0};
}

BEGIN_MESSAGE_MAP(BCMessagePane, BCIncomingPane)
  ON_COMMAND(IDC_MESSAGE_REPLY, OnReply)
  ON_COMMAND(IDC_QUOTE_TO_ALL, OnQuoteToAll)
  ON_COMMAND(IDC_MESSAGE_DIALOG, OnDialog)
  ON_COMMAND(IDC_MESSAGE_CHAT, OnChatRequest)
END_MESSAGE_MAP()

BCMessagePane::BCMessagePane(BCContact* context, CWnd* parent)
    : BCIncomingPane(context, IDD_MESSAGE_PANE, 80, parent) {}

void BCMessagePane::OnLoadEvent(BCEventRecord* event) {
  const int kind = m_context ? m_context->GetListKind() : KIND_NOT_IN_LIST;
  const DWORD uin = m_context ? m_context->m_number : 0;
  std::string text = event->m_text ? event->m_text : "";
  if (kind != KIND_RANDOM) {
    if (event->m_kind == EVT_SYSTEM_MESSAGE) {
      text = TextAfterBasicInfo(event->m_text);
    } else if (event->m_kind == EVT_AUTH_DENIED || event->m_kind == EVT_AUTH_GRANTED) {
      // Starts as an empty string, so the text is still terminated if nothing is written to it.
      char history[kHistoryTextSize] = "";
      event->GetHistoryText(history, sizeof history);
      text = history;
    }
  }
  SetDlgItemText(IDC_MESSAGE_TEXT, text.c_str());
  const BCMessageButtons b = MessagePaneButtons(kind, uin, event->m_kind, event->m_highFlag != 0);
  Enable(IDC_MESSAGE_CHAT, b.chat == 1);
  Enable(IDC_MESSAGE_REPLY, b.reply == 1);
  // A value of -1 must skip the call, because Enable(b.dialog == 1) would turn the button off
  // instead of leaving it.
  if (b.dialog >= 0) Enable(IDC_MESSAGE_DIALOG, b.dialog == 1);
  Enable(IDC_QUOTE_TO_ALL, b.quote == 1);
}

void BCMessagePane::OnReply() {
  Enable(IDC_MESSAGE_CHAT, false);
  Enable(IDC_MESSAGE_REPLY, false);
  OpenMessageSend(m_context);
  Settle();
}

void BCMessagePane::OnChatRequest() {
  Enable(IDC_MESSAGE_CHAT, false);
  Enable(IDC_MESSAGE_REPLY, false);
  OpenChatRequestSend(m_context, nullptr);
  // While the quoted reply is still available the pane stays, so that the user can send that as
  // well.
  if (!IsEnabled(IDC_QUOTE_TO_ALL)) Settle();
}

void BCMessagePane::OnQuoteToAll() {
  Enable(IDC_QUOTE_TO_ALL, false);
  OpenQuotedReply(m_context, m_event ? m_event->m_text : "", 0);
  // Stays only while both Chat and Reply are enabled. For an offline sender Chat was off from the
  // start, so a quoted reply settles the pane at once.
  if (!(IsEnabled(IDC_MESSAGE_CHAT) && IsEnabled(IDC_MESSAGE_REPLY))) Settle();
}

void BCMessagePane::OnDialog() {
  const bool system = m_event && m_event->m_kind == EVT_SYSTEM_MESSAGE;
  OpenEventHistory(m_context, system ? kSystemTab : kMessagesTab, -1);
}

// Leaving a granted authorization takes its sender on the list.
LRESULT BCMessagePane::CommitPage() {
  if (!m_event || m_event->m_kind != EVT_AUTH_GRANTED || !m_context) return 0;
  ConfirmAuthorizedUser(m_context, m_hWnd, &m_subDialog);
  // The dialog has ended, so the slot is cleared before a close request that arrived meanwhile is
  // passed on.
  m_subDialog = nullptr;
  PassCloseToWindow();
  return 0;
}
