/*
 * Edits the caller's vector directly while a list box shows it. The selected row number is used as
 * the index into the vector, so row n and element n must stay the same text: each handler changes
 * both, and the list box must not sort its rows. There is no working copy to discard, so a change
 * counts at once and OnExit has nothing to store. The vector must outlive the dialog.
 */
#include "account/BCListEditDialog.h"

#include "account/BCListEntry.h"
#include "data/BCExternalApp.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr DWORD kListEditHelp = 24;
// A changed entry starts from at most this much of its row.
constexpr std::size_t kChangedTextLimit = 255;

}  // namespace

BEGIN_MESSAGE_MAP(BCListEditDialog, BCSubDialogHost)
  ON_COMMAND(IDC_LISTEDIT_ADD, OnAdd)
  ON_COMMAND(IDC_LISTEDIT_DELETE, OnDelete)
  ON_COMMAND(IDC_LISTEDIT_CHANGE, OnChange)
  ON_COMMAND(IDOK, OnExit)
  ON_CONTROL(LBN_SELCHANGE, IDC_LISTEDIT_LIST, OnSelChange)
END_MESSAGE_MAP()

BCListEditDialog::BCListEditDialog(std::vector<std::string>* list, const std::string& caption, UINT labelId,
                                   UINT entryCaptionId, UINT promptId, UINT fieldLabelId, CWnd* parent)
    : BCSubDialogHost(nullptr, IDD_LIST_EDIT, nullptr, nullptr, kListEditHelp, parent),
      m_list(list),
      m_caption(caption),
      m_labelId(labelId),
      m_entryCaptionId(entryCaptionId),
      m_promptId(promptId),
      m_fieldLabelId(fieldLabelId) {}

BOOL BCListEditDialog::OnInitDialog() {
  BCSubDialogHost::OnInitDialog();
  SetWindowText(m_caption.c_str());
  for (const std::string& text : *m_list)
    SendDlgItemMessage(IDC_LISTEDIT_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (m_labelId) SetDlgItemText(IDC_LISTEDIT_LABEL, ResourceText(m_labelId));
  EnableButtons();
  return TRUE;
}

int BCListEditDialog::Selected() const {
  // With no row selected LB_GETCURSEL gives LB_ERR, which is -1, so callers test for a negative
  // row.
  return static_cast<int>(::SendDlgItemMessage(m_hWnd, IDC_LISTEDIT_LIST, LB_GETCURSEL, 0, 0));
}

void BCListEditDialog::EnableButtons() {
  const bool chosen = Selected() >= 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LISTEDIT_DELETE), chosen);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LISTEDIT_CHANGE), chosen);
  // A definition with more would not load again.
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_LISTEDIT_ADD), m_list->size() < static_cast<std::size_t>(kMaxListed));
}

void BCListEditDialog::OnSelChange() { EnableButtons(); }

void BCListEditDialog::OnAdd() {
  if (m_list->size() >= static_cast<std::size_t>(kMaxListed)) return;
  std::string text;
  if (RunListEntry(*this, m_entryCaptionId, m_promptId, 0, &text) != IDOK || text.empty()) return;
  // The list box answers with a negative number when it cannot add the row. The vector is then
  // left alone too, or later rows and indexes would no longer match.
  const LRESULT row = SendDlgItemMessage(IDC_LISTEDIT_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (row >= 0) m_list->push_back(text);
  EnableButtons();
}

void BCListEditDialog::OnDelete() {
  const int row = Selected();
  if (row < 0 || row >= static_cast<int>(m_list->size())) return;
  SendDlgItemMessage(IDC_LISTEDIT_LIST, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  m_list->erase(m_list->begin() + row);
  // Deleting the selected row leaves none selected, so this disables Delete and Change until
  // another is picked.
  EnableButtons();
}

void BCListEditDialog::OnChange() {
  const int row = Selected();
  if (row < 0 || row >= static_cast<int>(m_list->size())) return;
  // The entry dialog works on a copy, so a cancelled or emptied entry leaves the element and its
  // row as they were.
  std::string text = (*m_list)[static_cast<std::size_t>(row)].substr(0, kChangedTextLimit);
  if (RunListEntry(*this, m_entryCaptionId, m_promptId, m_fieldLabelId, &text) != IDOK || text.empty()) return;
  (*m_list)[static_cast<std::size_t>(row)] = text;
  // A list box has no message to replace a row's text, so the row is deleted and inserted again at
  // the same index. LB_INSERTSTRING is used because it keeps the position given, where
  // LB_ADDSTRING would put row 2 of 5 at the end.
  SendDlgItemMessage(IDC_LISTEDIT_LIST, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  SendDlgItemMessage(IDC_LISTEDIT_LIST, LB_INSERTSTRING, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(text.c_str()));
  // The deletion dropped the selection, so it is set again. LB_SETCURSEL sends no LBN_SELCHANGE,
  // which is why EnableButtons is called directly afterwards.
  SendDlgItemMessage(IDC_LISTEDIT_LIST, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  EnableButtons();
}

void BCListEditDialog::OnExit() { EndDialog(IDOK); }
