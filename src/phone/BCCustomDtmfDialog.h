#pragma once
// The custom tone timing of the dialing settings page, with a test dial.
#include "ui/BCDialog.h"

class BCOwner;
class BCPhoneLocationsPage;

class BCCustomDtmfDialog : public BCDialog {
 public:
  BCCustomDtmfDialog(BCPhoneLocationsPage* page, BCOwner* owner, int preset, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  BCPhoneLocationsPage* m_page;
  BCOwner* m_owner;
  int m_preset;

 protected:
  void OnOK() override;
  afx_msg void OnPlay();
  DECLARE_MESSAGE_MAP()

 private:
  int Number(int id) const;
};
