#include "messaging/BCIncomingPanes.h"

#include "data/BCEventRecord.h"
#include "messaging/BCAuthPanes.h"
#include "messaging/BCContactsPane.h"
#include "messaging/BCEventTextPane.h"
#include "messaging/BCMessagePane.h"
#include "messaging/BCNoticePanes.h"
#include "messaging/BCUrlPane.h"
#include "resources/ids.h"

BCIncomingPane* MakeIncomingPane(int eventType, BCContact* sender, CWnd* parent, UINT* templateId) {
  switch (eventType) {
    case EVT_MESSAGE:
    case EVT_AUTH_DENIED:
    case EVT_AUTH_GRANTED:
    case EVT_SYSTEM_MESSAGE:
      *templateId = IDD_MESSAGE_PANE;
      return new BCMessagePane(sender, parent);
    case EVT_URL:
      *templateId = IDD_URL_PANE;
      return new BCUrlPane(sender, parent);
    case EVT_FUTURE_USER_REGISTERED:
    case EVT_ASKED_TO_BE_ADDED:
    case EVT_ADDED_YOU:
      *templateId = IDD_ADDED_YOU_PANE;
      return new BCAddedYouPane(sender, parent);
    case EVT_AUTH_REQUEST:
      *templateId = IDD_AUTH_REQUEST_PANE;
      return new BCAuthRequestPane(sender, parent);
    case EVT_PAGER_MESSAGE:
    case EVT_POSTRUNE_MESSAGE:
      *templateId = IDD_PAGER_MAIL_PANE;
      return new BCPagerMailPane(sender, parent);
    case EVT_EMAIL_NOTICE:
      *templateId = IDD_MAIL_WAITING_PANE;
      return new BCMailWaitingPane(sender, parent);
    case EVT_CONTACTS:
      *templateId = IDD_CONTACTS_PANE;
      return new BCContactsPane(sender, parent);
    case EVT_BROADCAST:
      *templateId = IDD_WEB_NOTICE_PANE;
      return new BCWebNoticePane(sender, parent);
    default:
      *templateId = IDD_EVENT_TEXT_PANE;
      return new BCEventTextPane(sender, parent);
  }
}
