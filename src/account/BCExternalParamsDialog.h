#pragma once
// BCExternalParamsDialog: the parameters of a server-defined program, up to
// three, each a combo of its values. In the preferences the values and
// servers are edited (and, for a server command, the program chosen); for
// a request the combos choose the request's arguments, those the other
// side may not change fixed unless the mode allows every one.
#include <string>
#include <vector>

#include "account/BCSubDialogHost.h"
#include "data/BCExternalApp.h"
#include "ui/BCTabComboBox.h"

class BCPtrVector;

constexpr int kShownParams = 3;

class BCExternalParamsDialog : public BCSubDialogHost {
 public:
  // The preferences' form.
  explicit BCExternalParamsDialog(BCExternalApp* app, CWnd* parent = nullptr);
  // A request's: the arguments (BCExternalArg, one per parameter in order)
  // take the chosen values on OK; mode 1 lets every parameter change.
  BCExternalParamsDialog(BCContact* context, BCExternalApp* app, int mode, BCPtrVector* args, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

 protected:
  void OnOK() override;

  afx_msg void OnEditValues(UINT id);
  afx_msg void OnServers();
  afx_msg void OnBrowse();

 private:
  int ShownParams() const;
  void FillCombo(int n);
  bool ChoosesProgram() const;

  BCExternalApp* m_app;
  BCPtrVector* m_args = nullptr;
  int m_mode = 1;
  std::vector<BCExternalAppParam> m_params;
  std::vector<std::string> m_servers;
  BCTabComboBox m_values[kShownParams];

  DECLARE_MESSAGE_MAP()
};
