/*
 * Looks up, for an event type, the dialog template and the maker function of its pane in one
 * table. Both entry points go through RowOf, so the template id and the pane class come from the
 * same row. A type without a row gets the text pane, and so does a phone request when the phone
 * book has installed no maker or its maker gives nothing usable.
 */
#include "messaging/BCIncomingPanes.h"

#include "core/seams/BCPhoneBookSeam.h"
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

// The phone book's panes, from its table.
template <int Type>
BCIncomingPane* MakePhonePane(BCContact* sender, CWnd* parent) {
  CWnd* made = PhoneBookOps().MakePhoneRequestPane(Type, sender, parent);
  // The cast gives null both for a null window and for a window of another class. The second kind
  // is deleted here because its pointer goes no further, and the null answer makes
  // MakeIncomingPane fall back to the text pane.
  auto* pane = dynamic_cast<BCIncomingPane*>(made);
  if (!pane) delete made;
  return pane;
}

struct PaneRow {
  int type;
  UINT templateId;
  BCIncomingPane* (*make)(BCContact*, CWnd*);
};

// Searched from the top by RowOf, first match wins. A new row must pair a template with the pane
// class written for its controls.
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
    {EVT_PHONE_REQUEST, IDD_PHONE_REQUEST_PANE, &MakePhonePane<EVT_PHONE_REQUEST>},
    {EVT_PHONE_DETAILS_REQUEST, IDD_PHONE_SETTINGS_PANE, &MakePhonePane<EVT_PHONE_DETAILS_REQUEST>},
};

// Every other type: its history text.
const PaneRow kTextPane{0, IDD_EVENT_TEXT_PANE, &Make<BCEventTextPane>};

// Without the phone book the phone requests show as text.
bool PhonePane(int eventType) { return eventType == EVT_PHONE_REQUEST || eventType == EVT_PHONE_DETAILS_REQUEST; }

const PaneRow& RowOf(int eventType) {
  // Tested before the table, since the phone rows would match there and MakePhonePane would then
  // call through a null pointer.
  if (PhonePane(eventType) && !PhoneBookOps().MakePhoneRequestPane) return kTextPane;
  for (const PaneRow& row : kPanes)
    if (row.type == eventType) return row;
  return kTextPane;
}

}  // namespace

// Reads the table without making a pane. For a phone request whose maker later fails it still
// answers the phone template, while MakeIncomingPane reports the text pane's.
UINT IncomingPaneTemplate(int eventType) { return RowOf(eventType).templateId; }

BCIncomingPane* MakeIncomingPane(int eventType, BCContact* sender, CWnd* parent, UINT* templateId) {
  const PaneRow& row = RowOf(eventType);
  *templateId = row.templateId;
  // templateId must not be null. It is written again on the fallback, so that the caller creates
  // the window from the template that fits the pane returned.
  if (BCIncomingPane* pane = row.make(sender, parent)) return pane;
  *templateId = kTextPane.templateId;
  return kTextPane.make(sender, parent);
}
