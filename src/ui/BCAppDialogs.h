#pragma once
// The small windows of the application: the network-detection offer, the
// missing-application note, the work-mode choice, the on-line alert, the
// connection-lost question and the choice of the menus' mouse button.
#include "data/BCExternalApp.h"
#include "ui/BCDialog.h"
#include "ui/BCSmallEdits.h"

class BCOwner;

// Asks whether the network-detection agent should start the web browser
// when it finds an Internet connection. Modal: IDOK (Yes) or IDCANCEL (No).
class BCNetMonitorDialog : public BCDialog {
 public:
  explicit BCNetMonitorDialog(CWnd* parent = nullptr);
  void OnOK() override;
  void OnCancel() override;

 protected:
  void Answer(int launchBrowser, int result);
};

// An external application that is not installed, with a button to its
// download page. Registered under a dynamic kind, which it frees when it
// closes.
class BCMissingAppDialog : public BCDialog {
 public:
  BCMissingAppDialog(BCContact* context, const BCExternalApp& app, int kind, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

  BCExternalApp m_app;
  int m_kind;

 protected:
  afx_msg void OnDownload();
  afx_msg void OnClose();

  DECLARE_MESSAGE_MAP()
};

// Simple or advanced mode.
class BCModeChoiceDialog : public BCDialog {
 public:
  explicit BCModeChoiceDialog(BCOwner* owner, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;

  // The status line 1577, red on the button face.
  BCColorStatic m_status;

 protected:
  BCOwner* Owner() const;
  afx_msg void OnSimple();
  afx_msg void OnAdvanced();
  afx_msg void OnReminder();
  afx_msg void OnMouseSettings();

  DECLARE_MESSAGE_MAP()
};

// "User %s is Online".
class BCOnlineAlertDialog : public BCDialog {
 public:
  explicit BCOnlineAlertDialog(BCContact* contact, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// The connection to the server was lost: connect now (1), later (3) or
// neither (0); the automatic-reconnection box is read by the caller.
class BCConnectionLostDialog : public BCDialog {
 public:
  explicit BCConnectionLostDialog(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;

  int m_autoReconnect = 0;

 protected:
  afx_msg void OnConnect();
  afx_msg void OnLater();
  afx_msg void OnNetworkStatus();

  DECLARE_MESSAGE_MAP()
};

// Which mouse button opens the menus.
class BCMenuConfigDialog : public BCDialog {
 public:
  BCMenuConfigDialog(BCOwner* owner, int iconIndex, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void OnOK() override;

 protected:
  BCOwner* Owner() const;
};
