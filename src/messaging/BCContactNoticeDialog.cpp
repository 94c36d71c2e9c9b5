/*
 * Translates a notice code into caption, text and layout mode, then shows it either as plain
 * information or as a form asking for an authorization reason. SetNotice has to run before the
 * window is created, because OnInitDialog lays out and fills the window from the members it sets.
 * The answers meet in Finish, which ends a modal run with the code or closes a modeless window and
 * passes the code to the core. The close box chooses between the OK and the cancel path by mode.
 */
#include "messaging/BCContactNoticeDialog.h"

#include "core/BCContactList.h"
#include "core/BCSharedIcons.h"
#include "data/BCContact.h"
#include "data/BCUtil.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinDialogs.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr int kIcon = 13;
constexpr DWORD kHelp = 106;
constexpr int kReasonLimit = 100;
constexpr int kBelowOk = 7;
constexpr int kModeAdded = 10;
constexpr int kModeAddedToBook = 15;
constexpr int kAnswerAddedToBook = 23;
constexpr int kAnswerOther = 12;

struct NoticeRow {
  int code;
  BCNoticeTexts texts;
};

// The last number of a row is the layout mode, which several codes share. Code 16 has mode 11 and
// so asks for a reason just as code 11 does, while code 17 has mode 10 and shows only OK.
const NoticeRow kNotices[] = {
    {10, {IDS_NOTICE_ADD_TO_LIST_CAPTION, IDS_NOTICE_ADDED_TO_LIST, 10}},
    {11, {IDS_NOTICE_PRIVACY_CAPTION, IDS_NOTICE_NEEDS_AUTHORIZATION, 11}},
    {12, {IDS_NOTICE_ADD_TO_LIST_CAPTION, IDS_NOTICE_ALREADY_ON_LIST, 12}},
    {13, {IDS_NOTICE_ADD_TO_LIST_CAPTION, IDS_NOTICE_OWNED_LIST, 13}},
    {14, {IDS_NOTICE_ADD_TO_BOOK_CAPTION, IDS_NOTICE_ALREADY_IN_BOOK, 14}},
    {15, {IDS_NOTICE_ADD_TO_BOOK_CAPTION, IDS_NOTICE_ADDED_TO_BOOK, 15}},
    {16, {IDS_NOTICE_RESEND_CAPTION, IDS_NOTICE_REFUSED, 11}},
    {17, {IDS_NOTICE_REQUEST_SENT_CAPTION, IDS_NOTICE_REQUEST_SENT, 10}},
    {18, {IDS_NOTICE_FUTURE_USER_CAPTION, IDS_NOTICE_FUTURE_USER, 10}},
    {19, {IDS_NOTICE_REMOVE_CAPTION, IDS_NOTICE_REMOVE_DECLINED, 10}},
    {24, {IDS_NOTICE_IGNORED_CAPTION, IDS_NOTICE_IGNORED, 10}},
    {25, {IDS_NOTICE_IGNORED_CAPTION, IDS_NOTICE_ALREADY_IGNORED, 12}},
    {26, {IDS_NOTICE_IGNORE_LIST, IDS_NOTICE_SELF_IGNORED, 12}},
    {27, {IDS_NOTICE_INVISIBLE_CAPTION, IDS_NOTICE_INVISIBLE, 10}},
    {28, {IDS_NOTICE_INVISIBLE_CAPTION, IDS_NOTICE_ALREADY_INVISIBLE, 12}},
    {29, {IDS_NOTICE_INVISIBLE_LIST, IDS_NOTICE_SELF_INVISIBLE, 12}},
    {30, {IDS_NOTICE_VISIBLE_CAPTION, IDS_NOTICE_VISIBLE, 10}},
    {31, {IDS_NOTICE_VISIBLE_CAPTION, IDS_NOTICE_ALREADY_VISIBLE, 12}},
    {32, {IDS_NOTICE_VISIBLE_LIST, IDS_NOTICE_SELF_VISIBLE, 12}},
    {33, {IDS_NOTICE_UNINVISIBLE_CAPTION, IDS_NOTICE_UNINVISIBLE, 10}},
    {34, {IDS_NOTICE_UNVISIBLE_CAPTION, IDS_NOTICE_UNVISIBLE, 10}},
};

}  // namespace

// The search resumes behind the inserted name, so a name holding "%s" is neither expanded nor able
// to loop forever: "Add %s?" with the name "a%sb" gives "Add a%sb?". A null format or name counts
// as empty.
std::string WithName(const char* format, const char* name) {
  std::string text = format ? format : "";
  const std::string shown = name ? name : "";
  for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + shown.size()))
    text.replace(at, 2, shown);
  return text;
}

BCNoticeTexts NoticeTexts(int code) {
  for (const NoticeRow& row : kNotices)
    if (row.code == code) return row.texts;
  // SetNotice turns the zero ids into empty strings. Code 99, for example, gives mode 99, which
  // gets the OK layout.
  return {0, 0, code};
}

BEGIN_MESSAGE_MAP(BCContactNoticeDialog, BCDialog)
  ON_WM_CLOSE()
  ON_COMMAND(IDC_NOTICE_OK, OnNoticeOk)
  ON_COMMAND(IDC_NOTICE_REQUEST, OnRequest)
  ON_COMMAND(IDC_NOTICE_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

BCContactNoticeDialog::BCContactNoticeDialog(BCContact* contact, CWnd* parent)
    : BCDialog(contact, IDD_CONTACT_NOTICE, GetSharedIcon(kIcon), nullptr, kHelp, parent) {}

void BCContactNoticeDialog::SetNotice(int code, const char* displayName) {
  const BCNoticeTexts texts = NoticeTexts(code);
  m_mode = texts.mode;
  m_caption = texts.captionId ? static_cast<const char*>(ResourceText(texts.captionId)) : "";
  m_text = texts.textId ? WithName(ResourceText(texts.textId), displayName) : "";
}

BOOL BCContactNoticeDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  ApplyLayout();
  SendDlgItemMessage(IDC_NOTICE_REASON, EM_LIMITTEXT, kReasonLimit, 0);
  SetWindowText(m_caption.c_str());
  SetDlgItemText(IDC_NOTICE_TEXT, m_text.c_str());
  return TRUE;
}

void BCContactNoticeDialog::ApplyLayout() {
  const bool request = m_mode == NOTICE_MODE_REQUEST;
  auto show = [this](int id, bool on) { ::ShowWindow(::GetDlgItem(m_hWnd, id), on ? SW_SHOW : SW_HIDE); };
  show(IDC_NOTICE_OK, !request);
  for (int id : {IDC_NOTICE_REQUEST, IDC_NOTICE_CANCEL, IDC_NOTICE_REASON, IDC_NOTICE_REASON_BOX}) show(id, request);
  if (request) {
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_NOTICE_REASON));
    return;
  }
  // Without the reason field the window is shortened to end 7 pixels below the OK button. Both
  // rectangles are in screen coordinates: with the button's bottom at 300 and the window's top at
  // 100 the new height is 300 + 7 - 100 = 207.
  RECT ok{};
  RECT window{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_NOTICE_OK), &ok);
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, window.right - window.left, ok.bottom + kBelowOk - window.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // OnOK does nothing in this class, so Enter reaches OnNoticeOk only once this button is the
  // default.
  SendMessage(DM_SETDEFID, IDC_NOTICE_OK, 0);
}

void BCContactNoticeDialog::Finish(int code, const char* reason) {
  if (m_modal) {
    EndDialog(code);
    return;
  }
  BCContact* contact = m_context;
  BCDialog::OnClose();
  if (contact) AddContactWithAuthorization(contact, code, reason);
}

void BCContactNoticeDialog::OnNoticeOk() {
  if (m_modal) {
    // Run modal, OK gives the same answer in each mode; the mode matters only to the modeless
    // answer below.
    EndDialog(NOTICE_RESULT_OK);
    return;
  }
  // Mode 15 answers 23, mode 10 answers 20 and the remaining modes answer 12.
  Finish(m_mode == kModeAddedToBook ? kAnswerAddedToBook : m_mode == kModeAdded ? NOTICE_RESULT_OK : kAnswerOther,
         nullptr);
}

void BCContactNoticeDialog::OnRequest() {
  CString typed;
  GetDlgItemText(IDC_NOTICE_REASON, typed);
  std::string reason = static_cast<const char*>(typed);
  // Strips leading spaces. For a text of spaces alone the search returns npos, and the erase then
  // empties the string.
  reason.erase(0, reason.find_first_not_of(' '));
  // A rejected text leaves the dialog open, so the reason can be corrected.
  if (!CheckFieldText(reason.c_str(), "Authorize Reason", 0, 0, m_hWnd)) return;
  // Kept in a member so that a modal caller can fetch it with GetReason after the dialog has
  // ended.
  m_reason = reason;
  Finish(NOTICE_RESULT_REQUEST, m_reason.c_str());
}

void BCContactNoticeDialog::OnCancelButton() { Finish(NOTICE_RESULT_CANCEL, nullptr); }

void BCContactNoticeDialog::OnCancel() { SendMessage(WM_CLOSE); }

void BCContactNoticeDialog::OnClose() {
  // Modes 10, 12 and 15 close as if OK had been pressed; kAnswerOther stands for mode 12 here. The
  // others, 13 and 14 among them, count as cancelled.
  if (m_mode == kModeAdded || m_mode == kAnswerOther || m_mode == kModeAddedToBook) OnNoticeOk();
  else OnCancelButton();
}
