#pragma once
// The top-level dialog every window of the program is built on. It belongs
// to a context record (the contact or owner it was opened for), whose
// window registry lists it; it shows an icon, runs modal or modeless,
// keeps its screen position per owner in the registry when it has a name,
// answers F1, and closes through its context record's registry, so that it
// never goes while a sub-window it opened is still open.
//
// A modal BCDialog lives where its creator puts it and ends with 0 on Esc
// and the close box (callers take anything but IDOK as Cancel). A modeless
// one is made with new, registered by the code that opens it (the core's
// launchers), created with CreateModeless and deletes itself once its
// window is gone.
#include "platform/afx/AfxDialog.h"
#include "platform/afx/AfxMenu.h"
#include "platform/menu/WinMenus.h"

class BCContact;

// WM_HELP: BOOL OnHelpInfo(HELPINFO*).
#ifndef ON_WM_HELPINFO
#define ON_WM_HELPINFO()                                                                        \
  {WM_HELP, 0, 0, 0,                                                                            \
   ZEL_MSG_THUNK(return static_cast<ThisClass*>(t_)->OnHelpInfo(reinterpret_cast<HELPINFO*>(l_));)},
#endif

// The help file the dialogs' help calls name; set at start-up once the
// install folder is known (empty: the bundled help page alone).
extern char g_HelpFilePath[260];

class BCDialog : public CDialog {
 public:
  // The name is copied; a null name stores no position. A null icon is the
  // shared icon 26.
  BCDialog(BCContact* context, UINT dialogId, HICON icon, const char* windowName, DWORD helpId,
           CWnd* parent = nullptr);
  ~BCDialog() override;
  BCDialog(const BCDialog&) = delete;
  BCDialog& operator=(const BCDialog&) = delete;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void DoDataExchange(CDataExchange* dx) override;

  // 1: the window may close now. Dialogs with pages ask their pages.
  virtual int CanClose();
  // The normal position as (top << 16) | (left & 0xFFFF) under the window's
  // name, in the current owner's "Windows" key.
  virtual void SavePlacement();
  // Moves the window to the stored position when it lies on the screen;
  // answers 1 whether moved or not.
  virtual int RestorePlacement();
  virtual void SetContext(BCContact* record);
  // Creates the window modeless from the template, with no parent; nonzero
  // when it was made.
  virtual BOOL CreateModeless(UINT templateId);

  BCContact* GetContext() const { return m_context; }
  int IsClosing() const { return m_closing; }
  int IsModal() const { return m_modal; }

  HICON m_icon;
  DWORD m_helpId;
  int m_modal = 0;
  int m_closing = 0;
  char* m_windowName = nullptr;
  BCContact* m_context;

 protected:
  void PostNcDestroy() override;

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnInitMenu(CMenu* menu);
  afx_msg void OnActivate(UINT state, CWnd* other, BOOL minimized);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg void OnClose();
  afx_msg LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()
};

// Gives a window its new context record (the merge of two records of one
// user moves windows to the surviving one). Windows that are no BCDialog
// are left alone.
void SetWindowContext(CWnd* window, BCContact* record);

// Asks WinHelp for the topic on behalf of the window.
void ShowHelpTopic(HWND window, DWORD topic);
