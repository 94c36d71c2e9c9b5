/*
 * Shows what a contact answered to a phone request and carries out what follows from it. The
 * constructor parses the reply, and OnInitDialog turns its kind into a label, the state of the
 * reminder box and, for a sent location, an update of the contact. OnOK then ends the request
 * window, adds the reminder, opens dialing if the contact wants the call at once, and destroys the
 * dialog.
 */
#include "phone/BCPhoneReplyDialog.h"

#include "core/BCContactList.h"
#include "core/BCSharedIcons.h"
#include "core/BCTimers.h"
#include "core/seams/BCLaunch.h"
#include "core/seams/BCPhoneBookLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCTime.h"
#include "core/BCRequests.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr int kPhoneIcon = 84;
constexpr DWORD kHelpId = 95;
constexpr int kSecondsPerMinute = 60;

}  // namespace

BEGIN_MESSAGE_MAP(BCPhoneReplyDialog, BCDialog)
  ON_WM_CLOSE()
  ON_COMMAND(IDC_PREPLY_DIAL, OnDialUser)
END_MESSAGE_MAP()

BCPhoneReplyDialog::BCPhoneReplyDialog(BCContact* user, const char* reply, HWND requestWindow, CWnd* parent)
    : BCDialog(g_CurrentOwner, IDD_PHONE_REPLY, GetSharedIcon(kPhoneIcon), nullptr, kHelpId, parent),
      m_user(user),
      m_requestWindow(requestWindow),
      m_parts(ParsePhoneReply(reply)) {}

BOOL BCPhoneReplyDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  SetDlgItemText(IDC_PREPLY_WHEN, m_parts.text.c_str());
  switch (m_parts.kind) {
    case PHONE_REPLY_WILL_CALL:
      m_label = static_cast<const char*>(ResourceText(IDS_PHONE_WILL_CALL_YOU));
      ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PREQ_REMINDER), FALSE);
      ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PREPLY_WHEN), FALSE);
      break;
    case PHONE_REPLY_CALL_ME:
      m_label = static_cast<const char*>(ResourceText(IDS_PHONE_CALL_ME_LABEL));
      m_dialNow = m_parts.text == kPhoneNow;
      // "Now" leaves no time to be reminded of, so the box is disabled; with another text it
      // starts checked.
      if (m_dialNow)
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PREQ_REMINDER), FALSE);
      else
        CheckDlgButton(IDC_PREQ_REMINDER, BST_CHECKED);
      // The location is stored as soon as the dialog opens, not on OK. A reply without a location
      // name changes nothing.
      if (m_parts.hasLocation && !m_parts.location.empty() && m_user) {
        KeepCurrentLocation(&m_user->m_phoneLocations, m_parts.location, m_parts.areaCode, m_parts.number,
                            m_parts.country, &m_parts.extension);
        SaveContact(m_user, 1);
      }
      break;
    default:
      // The contact's own words become the label, so the time field is emptied to avoid showing
      // them twice.
      m_label = m_parts.text;
      SetDlgItemText(IDC_PREPLY_WHEN, "");
      ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PREQ_REMINDER), FALSE);
      break;
  }
  SetDlgItemText(IDC_PREPLY_LABEL, m_label.c_str());
  return TRUE;
}

void BCPhoneReplyDialog::AddReminderIfAsked() {
  if (m_parts.kind != PHONE_REPLY_CALL_ME || IsDlgButtonChecked(IDC_PREQ_REMINDER) != BST_CHECKED || !m_user) return;
  // "15" makes the reminder due 900 seconds from now. "Now" and texts that are no number give 0,
  // and no reminder is made.
  const int minutes = PhoneWhenMinutes(m_parts.text);
  if (minutes <= 0) return;
  BCEventRecord reminder(EVT_PHONE_REQUEST, m_user->m_number, m_label.c_str());
  reminder.m_dueTime.SetSeconds(BCTime().GetSeconds() + minutes * kSecondsPerMinute);
  ShowAddReminderNote();
  AddReminder(&reminder);
}

// If the request window is already gone, the contact's registered phone request windows get the
// message instead.
void BCPhoneReplyDialog::OnOK() {
  // The request window that this reply answers closes.
  if (::IsWindow(m_requestWindow))
    ::PostMessage(m_requestWindow, WM_REQUEST_DONE, 0, 0);
  else if (m_user)
    m_user->m_windows.PostToKind(WK_PHONE_REQUEST, WM_REQUEST_DONE, 0, 0);
  // The handle is copied because this object may be gone when AddReminderIfAsked returns; the
  // check below then reads no member of it.
  HWND self = m_hWnd;
  AddReminderIfAsked();
  if (!::IsWindow(self)) return;
  if (m_context) m_context->m_windows.Unregister(this);
  if (m_dialNow && m_user) OpenDialing(m_user);
  DestroyWindow();
}

void BCPhoneReplyDialog::OnDialUser() {
  if (m_user) OpenDialing(m_user);
}
