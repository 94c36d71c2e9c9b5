#pragma once
// The unregistering wizard (257): removes a local owner from this computer
// (localUin his number) or, with localUin 0, a number from the network for
// good (and then its local owner, if any). Pages: number and password
// (1572), confirmation (1573), removal (1574).
#include "account/BCAccountPage.h"
#include "platform/afx/AfxControls.h"
#include "resources/ids.h"
#include "ui/BCSmallEdits.h"
#include "ui/BCWizardDialog.h"

class BCOwner;

constexpr int PAGE_UNREG_LOGIN = IDD_UNREG_LOGIN;
constexpr int PAGE_UNREG_CONFIRM = IDD_UNREG_CONFIRM;
constexpr int PAGE_UNREG_PROGRESS = IDD_UNREG_PROGRESS;

class BCUnregisterLoginPage : public BCAccountPage {
 public:
  BCUnregisterLoginPage(BCContact* context, DWORD localUin)
      : BCAccountPage(context, IDD_UNREG_LOGIN, 0), m_localUin(localUin) {}
  ~BCUnregisterLoginPage() override;
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override { return PAGE_STAY; }
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 0; }

  DWORD m_localUin;
  // After Next: the number to remove and its password.
  DWORD m_number = 0;
  CString m_password;
  CComboBox m_owners;
};

class BCUnregisterConfirmPage : public BCAccountPage {
 public:
  BCUnregisterConfirmPage(BCContact* context, DWORD localUin)
      : BCAccountPage(context, IDD_UNREG_CONFIRM, 0), m_localUin(localUin) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override { return PAGE_UNREG_LOGIN; }
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 1; }

  DWORD m_localUin;
  BCColorStatic m_yes;
  BCColorStatic m_no;
  BCColorStatic m_warning;

 protected:
  afx_msg void OnChoice();
  DECLARE_MESSAGE_MAP()
};

class BCUnregisterProgressPage : public BCAccountPage {
 public:
  BCUnregisterProgressPage(BCContact* context, DWORD localUin)
      : BCAccountPage(context, IDD_UNREG_PROGRESS, 0), m_network(localUin == 0) {}
  ~BCUnregisterProgressPage() override;
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override { return PAGE_STAY; }
  LRESULT PreviousPage() override;
  LRESULT QueryPage() override { return 0; }
  LRESULT CanGoBack() override { return m_failed; }

  // Takes the number and password and runs the removal.
  void StartRemoval(DWORD number, const CString& password);

  int m_network;
  DWORD m_number = 0;
  CString m_password;
  int m_failed = 0;

 protected:
  afx_msg LRESULT OnUnregisterReply(WPARAM result, LPARAM);
  afx_msg LRESULT OnRequestFailed(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnDeferredRemove(WPARAM uin, LPARAM);
  afx_msg void OnRetry();
  DECLARE_MESSAGE_MAP()

 private:
  void Remove();
  void Succeed();
  void Fail(UINT textId);
  // The current owner's removal takes this wizard with him: it waits until
  // the handler that decided it has returned.
  void RemoveCurrentOwnerLater();
};

class BCUnregisterWizard : public BCWizardDialog {
 public:
  BCUnregisterWizard(BCOwner* owner, DWORD localUin, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnPageChanged(int oldPageId, int newPageId) override;

  DWORD m_localUin;
};
