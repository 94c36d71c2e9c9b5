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

const NoticeRow kNotices[] = {
    {10, {61320, 61315, 10}}, {11, {61556, 61321, 11}}, {12, {61320, 61316, 12}}, {13, {61320, 61742, 13}},
    {14, {61319, 61318, 14}}, {15, {61319, 61317, 15}}, {16, {61323, 61322, 11}}, {17, {61327, 61326, 10}},
    {18, {61325, 61324, 10}}, {19, {61389, 61390, 10}}, {24, {61466, 61468, 10}}, {25, {61466, 61467, 12}},
    {26, {61703, 61702, 12}}, {27, {61471, 61500, 10}}, {28, {61471, 61472, 12}}, {29, {61698, 61700, 12}},
    {30, {61636, 61635, 10}}, {31, {61636, 61637, 12}}, {32, {61699, 61701, 12}}, {33, {61687, 61689, 10}},
    {34, {61688, 61690, 10}},
};

}  // namespace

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
  RECT ok{};
  RECT window{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_NOTICE_OK), &ok);
  GetWindowRect(&window);
  SetWindowPos(nullptr, 0, 0, window.right - window.left, ok.bottom + kBelowOk - window.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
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
    EndDialog(NOTICE_RESULT_OK);
    return;
  }
  Finish(m_mode == kModeAddedToBook ? kAnswerAddedToBook : m_mode == kModeAdded ? NOTICE_RESULT_OK : kAnswerOther,
         nullptr);
}

void BCContactNoticeDialog::OnRequest() {
  CString typed;
  GetDlgItemText(IDC_NOTICE_REASON, typed);
  std::string reason = static_cast<const char*>(typed);
  reason.erase(0, reason.find_first_not_of(' '));
  if (!CheckFieldText(reason.c_str(), "Authorize Reason", 0, 0, m_hWnd)) return;
  m_reason = reason;
  Finish(NOTICE_RESULT_REQUEST, m_reason.c_str());
}

void BCContactNoticeDialog::OnCancelButton() { Finish(NOTICE_RESULT_CANCEL, nullptr); }

void BCContactNoticeDialog::OnCancel() { SendMessage(WM_CLOSE); }

void BCContactNoticeDialog::OnClose() {
  if (m_mode == kModeAdded || m_mode == kAnswerOther || m_mode == kModeAddedToBook) OnNoticeOk();
  else OnCancelButton();
}
