#include "messaging/BCIncomingPanes.h"

#include "data/BCEventRecord.h"
#include "messaging/BCAuthPanes.h"
#include "messaging/BCChatRequestPane.h"
#include "messaging/BCContactsPane.h"
#include "messaging/BCExternalRequestPane.h"
#include "messaging/BCFileRequestPane.h"
#include "messaging/BCEventTextPane.h"
#include "messaging/BCMessagePane.h"
#include "messaging/BCNoticePanes.h"
#include "messaging/BCUrlPane.h"
#include "resources/ids.h"

namespace {

template <class Pane>
BCIncomingPane* Make(BCContact* sender, CWnd* parent) {
  return new Pane(sender, parent);
}

struct PaneRow {
  int type;
  UINT templateId;
  BCIncomingPane* (*make)(BCContact*, CWnd*);
};

const PaneRow kPanes[] = {
    {EVT_MESSAGE, IDD_MESSAGE_PANE, &Make<BCMessagePane>},
    {EVT_AUTH_DENIED, IDD_MESSAGE_PANE, &Make<BCMessagePane>},
    {EVT_AUTH_GRANTED, IDD_MESSAGE_PANE, &Make<BCMessagePane>},
    {EVT_SYSTEM_MESSAGE, IDD_MESSAGE_PANE, &Make<BCMessagePane>},
    {EVT_URL, IDD_URL_PANE, &Make<BCUrlPane>},
    {EVT_FUTURE_USER_REGISTERED, IDD_ADDED_YOU_PANE, &Make<BCAddedYouPane>},
    {EVT_ASKED_TO_BE_ADDED, IDD_ADDED_YOU_PANE, &Make<BCAddedYouPane>},
    {EVT_ADDED_YOU, IDD_ADDED_YOU_PANE, &Make<BCAddedYouPane>},
    {EVT_AUTH_REQUEST, IDD_AUTH_REQUEST_PANE, &Make<BCAuthRequestPane>},
    {EVT_PAGER_MESSAGE, IDD_PAGER_MAIL_PANE, &Make<BCPagerMailPane>},
    {EVT_POSTRUNE_MESSAGE, IDD_PAGER_MAIL_PANE, &Make<BCPagerMailPane>},
    {EVT_EMAIL_NOTICE, IDD_MAIL_WAITING_PANE, &Make<BCMailWaitingPane>},
    {EVT_CONTACTS, IDD_CONTACTS_PANE, &Make<BCContactsPane>},
    {EVT_BROADCAST, IDD_WEB_NOTICE_PANE, &Make<BCWebNoticePane>},
    {EVT_CHAT_REQUEST, IDD_CHAT_REQUEST_PANE, &Make<BCChatRequestPane>},
    {EVT_EXTERNAL_REQUEST, IDD_EXTERNAL_REQUEST_PANE, &Make<BCExternalRequestPane>},
    {EVT_FILE_REQUEST, IDD_FILE_REQUEST_PANE, &Make<BCFileRequestPane>},
};

// Every other type: its history text.
const PaneRow kTextPane{0, IDD_EVENT_TEXT_PANE, &Make<BCEventTextPane>};

const PaneRow& RowOf(int eventType) {
  for (const PaneRow& row : kPanes)
    if (row.type == eventType) return row;
  return kTextPane;
}

}  // namespace

UINT IncomingPaneTemplate(int eventType) { return RowOf(eventType).templateId; }

BCIncomingPane* MakeIncomingPane(int eventType, BCContact* sender, CWnd* parent, UINT* templateId) {
  const PaneRow& row = RowOf(eventType);
  *templateId = row.templateId;
  return row.make(sender, parent);
}
