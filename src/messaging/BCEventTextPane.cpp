/*
 * Fills one text control with the history text of each event it is given, and passes an event
 * still held to RefuseRequest when the page is committed.
 */
#include "messaging/BCEventTextPane.h"

#include "core/BCEventQueues.h"
#include "data/BCEventRecord.h"
#include "resources/ids.h"

namespace {

constexpr int kHistoryTextSize = 4096;

}  // namespace

BCEventTextPane::BCEventTextPane(BCContact* context, CWnd* parent)
    : BCIncomingPane(context, IDD_EVENT_TEXT_PANE, 80, parent) {}

void BCEventTextPane::OnLoadEvent(BCEventRecord* event) {
  char text[kHistoryTextSize] = "";
  event->GetHistoryText(text, sizeof text);
  SetDlgItemText(IDC_EVENT_TEXT, text);
}

// Without an event nothing is refused; the result is 0 either way.
LRESULT BCEventTextPane::CommitPage() {
  if (m_event) RefuseRequest(m_context, m_event);
  return 0;
}
