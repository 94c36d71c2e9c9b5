#include "account/BCListEntry.h"

#include "account/BCSubDialogHost.h"
#include "platform/ctl/WinControls.h"
#include "ui/BCDialogText.h"
#include "ui/BCInputDialog.h"

namespace {

// Any text is an entry: a server's address or a parameter's value.
class BCListEntryDialog : public BCInputDialog {
 public:
  using BCInputDialog::BCInputDialog;

  BOOL OnInitDialog() override {
    BCInputDialog::OnInitDialog();
    SendDlgItemMessage(kListEntryEdit, EM_LIMITTEXT, kListEntryLimit, 0);
    return TRUE;
  }

 protected:
  void OnOK() override {
    UpdateData(TRUE);
    m_text.TrimLeft(' ');
    EndDialog(IDOK);
  }
};

CString TextOf(UINT id) { return id ? ResourceText(id) : CString(); }

}  // namespace

INT_PTR RunListEntry(BCSubDialogHost& host, UINT captionId, UINT promptId, UINT fieldLabelId, std::string* text) {
  // The field label says what the prompt says already here.
  (void)fieldLabelId;
  BCListEntryDialog entry(text->c_str(), TextOf(captionId), TextOf(promptId), &host);
  const INT_PTR answer = host.RunSubDialog(entry);
  if (answer == IDOK) *text = static_cast<const char*>(entry.m_text);
  return answer;
}
