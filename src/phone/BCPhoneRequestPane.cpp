/*
 * Lets the owner answer a contact's phone request. OnLoadEvent parses the request and preselects a
 * fitting answer; OnSend and OnDialUser pass the reply to a sending dialog, and CommitPage sends a
 * no-answer reply if the owner gave none. m_answered keeps a second reply from going out, and
 * m_committed limits the commit to once per loaded event. BuildPhoneReplyText turns the state of
 * the controls into the text for each of these ways.
 */
#include "phone/BCPhoneRequestPane.h"

#include <iterator>

#include "core/BCContactList.h"
#include "core/BCRequests.h"
#include "core/BCTimers.h"
#include "core/seams/BCAccountLaunchers.h"
#include "core/seams/BCLaunch.h"
#include "core/seams/BCPhoneBookLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCEventTexts.h"
#include "data/BCOwner.h"
#include "data/BCTime.h"
#include "phone/BCSendingPhoneReplyDialog.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr DWORD kPaneHelp = 96;
constexpr int kPhoneSettingsPage = 10;
constexpr int kSecondsPerMinute = 60;
constexpr int kWillCallMinutes[] = {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60};
constexpr const char* kOtherTexts[] = {"I am busy now.", "I will call you in a short while."};

std::string Field(const char* text) { return text ? text : ""; }

// Null without a current owner, which the callers treat like an empty list.
const BCPhoneLocationList* OwnerLocations() { return g_CurrentOwner ? &g_CurrentOwner->m_phoneLocationList : nullptr; }

}  // namespace

BEGIN_MESSAGE_MAP(BCPhoneRequestPane, BCRequestPane)
  ON_COMMAND(IDC_PREQ_WILL_CALL, OnWillCall)
  ON_COMMAND(IDC_PREQ_CALL_ME, OnCallMe)
  ON_COMMAND(IDC_PREQ_OTHER, OnOther)
  ON_CONTROL(CBN_SELCHANGE, IDC_PREQ_WILL_CALL_WHEN, OnWillCallWhen)
  ON_COMMAND(IDC_PREQ_SETTINGS, OnSettings)
  ON_COMMAND(IDC_PREQ_SEND, OnSend)
  ON_COMMAND(IDC_PREQ_DIAL, OnDialUser)
  ON_MESSAGE(WM_SEND_RESULT, OnSendResult)
  ON_MESSAGE(WM_PEER_REPLY, OnPeerAnswer)
END_MESSAGE_MAP()

BCPhoneRequestPane::BCPhoneRequestPane(BCContact* context, CWnd* parent)
    : BCRequestPane(context, IDD_PHONE_REQUEST_PANE, kPaneHelp, parent) {}

BOOL BCPhoneRequestPane::OnInitDialog() {
  BCRequestPane::OnInitDialog();
  SendDlgItemMessage(IDC_PREQ_SUBJECT, EM_LIMITTEXT, kPhoneFieldLimit, 0);
  for (int id : {IDC_PREQ_WILL_CALL_WHEN, IDC_PREQ_CALL_ME_WHEN}) {
    SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kPhoneNow));
    for (int minutes : kWillCallMinutes) {
      // The call-me list stops at 55: it leaves out the 60 that the will-call list ends with.
      if (id == IDC_PREQ_CALL_ME_WHEN && minutes == kWillCallMinutes[std::size(kWillCallMinutes) - 1]) break;
      const std::string text = std::to_string(minutes);
      SendDlgItemMessage(id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendDlgItemMessage(id, CB_SETCURSEL, 0, 0);
  }
  for (const char* text : kOtherTexts)
    SendDlgItemMessage(IDC_PREQ_OTHER_TEXT, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  // The box starts checked although the choice made below disables it. Its mark counts only with
  // the will-call answer, as AddReminderIfAsked tests both.
  CheckDlgButton(IDC_PREQ_REMINDER, BST_CHECKED);
  const BCPhoneLocationList* mine = OwnerLocations();
  const BCPhoneLocation* current = mine ? mine->FindCurrent() : nullptr;
  FillLocations(current ? Field(current->m_location) : std::string());
  Choose(IDC_PREQ_CALL_ME);
  return TRUE;
}

// The former choice is found again by name, not by pointer, since the preferences page replaces
// the location objects. The first match wins; without one, -1 leaves the combo with no selection.
void BCPhoneRequestPane::FillLocations(const std::string& chosen) {
  SendDlgItemMessage(IDC_PREQ_LOCATION, CB_RESETCONTENT, 0, 0);
  const BCPhoneLocationList* mine = OwnerLocations();
  int selected = -1;
  for (int i = 0; mine && i < mine->GetCount(); ++i) {
    const BCPhoneLocation* location = mine->GetLocation(i);
    const std::string name = Field(location->m_location);
    const int at = static_cast<int>(
        SendDlgItemMessage(IDC_PREQ_LOCATION, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
    SendDlgItemMessage(IDC_PREQ_LOCATION, CB_SETITEMDATA, static_cast<WPARAM>(at),
                       reinterpret_cast<LPARAM>(location));
    if (selected < 0 && !chosen.empty() && name == chosen) selected = at;
  }
  SendDlgItemMessage(IDC_PREQ_LOCATION, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The pointer leads into the owner's own list and is not a copy. Null means that no row is
// selected.
const BCPhoneLocation* BCPhoneRequestPane::ChosenLocation() const {
  const LRESULT at = ::SendDlgItemMessage(m_hWnd, IDC_PREQ_LOCATION, CB_GETCURSEL, 0, 0);
  if (at < 0) return nullptr;
  return reinterpret_cast<const BCPhoneLocation*>(
      ::SendDlgItemMessage(m_hWnd, IDC_PREQ_LOCATION, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
}

std::string BCPhoneRequestPane::ComboText(int id) const {
  // The buffer has room for 100 characters and the final null, so a longer text is cut to what a
  // peer would keep of the field anyway.
  char text[kPhoneFieldLimit + 1] = "";
  ::GetDlgItemText(m_hWnd, id, text, sizeof text);
  return text;
}

DWORD BCPhoneRequestPane::Requester() const { return m_event ? m_event->m_number : 0; }

void BCPhoneRequestPane::OnLoadEvent(BCEventRecord* event) {
  // The pane can be loaded with one event after another, so what the last reply left behind is
  // cleared first.
  m_reply.clear();
  m_noAnswer = m_callNow = m_committed = false;
  m_noAnswerRequest = 0;
  m_request = ParsePhoneRequest(event->m_text);
  SetDlgItemText(IDC_PREQ_SUBJECT, m_request.subject.c_str());
  // A contact who asks to call is offered "call me" with a location, and one who wants a call is
  // offered "will call". A text of another form leaves the choice as it was.
  if (m_request.kind == PHONE_ASK_MAY_I_CALL) {
    SetDlgItemText(IDC_PREQ_LABEL, ResourceText(IDS_PHONE_MAY_I_CALL));
    Choose(IDC_PREQ_CALL_ME);
  } else if (m_request.kind == PHONE_ASK_CALL_ME) {
    SetDlgItemText(IDC_PREQ_LABEL, ResourceText(IDS_PHONE_PLEASE_CALL));
    Choose(IDC_PREQ_WILL_CALL);
  } else {
    SetDlgItemText(IDC_PREQ_LABEL, "");
  }
  // The sender's location is stored on loading, whatever the owner answers. A text of another form
  // has no location name and stores nothing.
  if (m_context && !m_request.location.empty()) {
    KeepCurrentLocation(&m_context->m_phoneLocations, m_request.location, m_request.areaCode, m_request.number,
                        m_request.country, nullptr);
    SaveContact(m_context, 1);
  }
  // An event answered earlier starts with m_answered set, so neither OnSend nor CommitPage replies
  // to it again.
  m_answered = GetRequestState() != REQUEST_UNANSWERED;
  if (m_answered) PostRequestState(GetRequestState());
}

// Sets all three radio buttons, so exactly one is checked, and enables only the inputs that belong
// to it. The reminder box comes last because its state is read from the buttons just set.
void BCPhoneRequestPane::Choose(int radio) {
  for (int id : {IDC_PREQ_WILL_CALL, IDC_PREQ_CALL_ME, IDC_PREQ_OTHER})
    CheckDlgButton(id, id == radio ? BST_CHECKED : BST_UNCHECKED);
  Enable(IDC_PREQ_WILL_CALL_WHEN, radio == IDC_PREQ_WILL_CALL);
  Enable(IDC_PREQ_CALL_ME_WHEN, radio == IDC_PREQ_CALL_ME);
  Enable(IDC_PREQ_LOCATION, radio == IDC_PREQ_CALL_ME);
  Enable(IDC_PREQ_OTHER_TEXT, radio == IDC_PREQ_OTHER);
  UpdateReminderBox();
}

void BCPhoneRequestPane::UpdateReminderBox() {
  const bool willCall = IsDlgButtonChecked(IDC_PREQ_WILL_CALL) == BST_CHECKED;
  // Row 0 is "Now", which needs no reminder, and -1 is no selection; only the rows with minutes
  // enable the box.
  Enable(IDC_PREQ_REMINDER, willCall && SendDlgItemMessage(IDC_PREQ_WILL_CALL_WHEN, CB_GETCURSEL, 0, 0) > 0);
}

void BCPhoneRequestPane::OnWillCall() { Choose(IDC_PREQ_WILL_CALL); }
void BCPhoneRequestPane::OnCallMe() { Choose(IDC_PREQ_CALL_ME); }
void BCPhoneRequestPane::OnOther() { Choose(IDC_PREQ_OTHER); }
void BCPhoneRequestPane::OnWillCallWhen() { UpdateReminderBox(); }
void BCPhoneRequestPane::OnSettings() { OpenPreferences(kPhoneSettingsPage); }

std::string BCPhoneRequestPane::BuildPhoneReplyText() {
  const BCPhoneLocation* chosen = ChosenLocation();
  FillLocations(chosen ? Field(chosen->m_location) : std::string());
  // Cleared on each build, so that only a will-call answer of "Now" can set it.
  m_callNow = false;
  if (m_noAnswer) {
    // The member function hides the free one of the same name, so the leading :: is needed to
    // reach it. This reply is an empty text, 0xFE and '3'.
    m_reply = ::BuildPhoneReplyText(PHONE_REPLY_NO_ANSWER, "", nullptr);
  } else if (IsDlgButtonChecked(IDC_PREQ_WILL_CALL) == BST_CHECKED) {
    const std::string when = ComboText(IDC_PREQ_WILL_CALL_WHEN);
    m_callNow = when == kPhoneNow;
    m_reply = ::BuildPhoneReplyText(PHONE_REPLY_WILL_CALL, when, nullptr);
  } else if (IsDlgButtonChecked(IDC_PREQ_CALL_ME) == BST_CHECKED) {
    // The location is asked for again because the refill may have left no row selected. The reply
    // then consists of the time and the kind alone.
    m_reply = ::BuildPhoneReplyText(PHONE_REPLY_CALL_ME, ComboText(IDC_PREQ_CALL_ME_WHEN), ChosenLocation());
  } else {
    m_reply = ::BuildPhoneReplyText(PHONE_REPLY_OTHER, ComboText(IDC_PREQ_OTHER_TEXT), nullptr);
  }
  return m_reply;
}

// False when there is no window registry or event, or when ActivateOpen finds a sending dialog
// already there; in these cases no reply text is built.
bool BCPhoneRequestPane::SendReply() {
  BCWindowRegistry* owner = launch::OwnerWindows();
  if (!owner || !m_event) return false;
  const BCLaunchRow row{WK_SENDING_PHONE_REPLY, KEY_NONE, IDD_SENDING_PHONE_REPLY, BCLaunchShow::Show,
                        "phone reply"};
  if (launch::ActivateOpen(*owner, row)) return false;
  BuildPhoneReplyText();
  // The requester's number and the request id tie the reply to the request it answers.
  auto* sending = new BCSendingPhoneReplyDialog(m_context, Requester(), static_cast<short>(m_event->m_requestId), m_reply);
  return launch::OpenMade(owner, row, sending) != 0;
}

void BCPhoneRequestPane::OnSend() {
  if (m_answered) return;
  // Set before anything is opened, so that a second Send or a commit in the meantime finds the
  // request answered.
  m_answered = true;
  Settle();
  if (!SendReply()) return;
  // Can be tested only after SendReply, since the flag is set while the reply text is built.
  if (m_callNow && m_context) OpenDialing(m_context);
}

// Dialing counts as the answer "will call" at "Now", so the controls are set to that before the
// reply is built from them. Once the request is answered, the button only dials.
void BCPhoneRequestPane::OnDialUser() {
  if (m_context) OpenDialing(m_context);
  if (m_answered) return;
  Choose(IDC_PREQ_WILL_CALL);
  SendDlgItemMessage(IDC_PREQ_WILL_CALL_WHEN, CB_SETCURSEL, 0, 0);
  UpdateReminderBox();
  m_answered = true;
  SendReply();
  Settle();
}

LRESULT BCPhoneRequestPane::CommitPage() {
  if (!m_event || m_committed) return 0;
  m_committed = true;
  if (!m_answered) {
    // With m_noAnswer set, BuildPhoneReplyText makes the no-answer reply whatever the radio
    // buttons show.
    m_answered = m_noAnswer = true;
    BuildPhoneReplyText();
    // This reply goes out without a sending dialog. Its id is kept so that OnSendResult can
    // recognize the outcome.
    m_noAnswerRequest = ReplyPhoneRequest(Requester(), static_cast<short>(m_event->m_requestId), m_reply.c_str(),
                                          EVF_NORMAL, this);
  }
  AddReminderIfAsked();
  return 0;
}

void BCPhoneRequestPane::AddReminderIfAsked() {
  // Both are tested because the box keeps its mark while another answer has it disabled.
  if (IsDlgButtonChecked(IDC_PREQ_REMINDER) != BST_CHECKED ||
      IsDlgButtonChecked(IDC_PREQ_WILL_CALL) != BST_CHECKED)
    return;
  const int minutes = PhoneWhenMinutes(ComboText(IDC_PREQ_WILL_CALL_WHEN));
  if (minutes <= 0) return;
  BCEventRecord reminder(EVT_PHONE_REQUEST, Requester(), m_request.subject.c_str());
  // A choice of "20" makes the reminder due 1200 seconds from now.
  reminder.m_dueTime.SetSeconds(BCTime().GetSeconds() + minutes * kSecondsPerMinute);
  ShowAddReminderNote();
  AddReminder(&reminder);
}

LRESULT BCPhoneRequestPane::OnSendResult(WPARAM code, LPARAM requestId) {
  // The no-answer reply's own outcome is nobody's business.
  if (m_noAnswerRequest && static_cast<WORD>(requestId) == m_noAnswerRequest) return 0;
  return OnPeerReply(code, requestId);
}

LRESULT BCPhoneRequestPane::OnPeerAnswer(WPARAM, LPARAM reply) {
  // The record arrives as a bare pointer that this handler has to free. Nothing in it is used.
  delete reinterpret_cast<BCEventRecord*>(reply);
  return 0;
}
