#pragma once
// A child page of a tabbed dialog or a wizard, and the protocol of window
// messages by which the dialog and its pages talk. A number may mean one
// thing to a page and another to its dialog, so each message is named by the
// window that receives it and each class maps its own.
#include "ui/BCDialog.h"

// Sent to a page; each answers with the page operation beside it.
#define WM_PAGE_CAN_NEXT (WM_USER + 33)        // QueryPage
#define WM_PAGE_CAN_BACK (WM_USER + 34)        // CanGoBack
#define WM_PAGE_NEXT (WM_USER + 39)            // CommitPage
#define WM_PAGE_BACK (WM_USER + 40)            // PreviousPage
#define WM_PAGE_WIZARD_CLOSING (WM_USER + 59)  // OnWizardClose
// The preferences dialog to its pages: refill the controls.
#define WM_PAGE_LOAD (WM_USER + 54)

// Posted by a page to its dialog.
#define WM_PAGE_ENTER (WM_USER + 54)  // Enter was pressed in the page
// To a wizard: the caption of its Cancel button.
#define WM_WIZARD_CAPTION_DONE (WM_USER + 58)
#define WM_WIZARD_CAPTION_CLOSE (WM_USER + 59)
#define WM_WIZARD_CAPTION_CANCEL (WM_USER + 60)

// The answers of CommitPage and PreviousPage to a wizard besides a page id.
constexpr int PAGE_STAY = -1;
constexpr int PAGE_CLOSE_WIZARD = -2;

class BCDialogPage : public CDialog {
 public:
  BCDialogPage(BCContact* context, UINT dialogId, DWORD helpId, CWnd* parent = nullptr);
  BCDialogPage(const BCDialogPage&) = delete;
  BCDialogPage& operator=(const BCDialogPage&) = delete;

  // Creates the page from its template as a child of the dialog.
  BOOL CreatePage(UINT templateId, CWnd* dialog);

  // Stores the record and hands it on to the open sub-dialog.
  virtual void SetContext(BCContact* record);
  // The protocol operations; each answers 0 unless a page says more.
  // To a tabbed dialog: CommitPage writes the controls back (answer
  // ignored), QueryPage answers nonzero when the entries are not valid. To
  // a wizard: CommitPage and PreviousPage answer the page id to show, or
  // PAGE_STAY, or PAGE_CLOSE_WIZARD; QueryPage and CanGoBack nonzero when
  // Next and Back may be enabled.
  virtual LRESULT CommitPage();
  virtual LRESULT PreviousPage();
  virtual LRESULT QueryPage();
  virtual LRESULT CanGoBack();
  virtual LRESULT OnWizardClose();
  // With a sub-dialog open: tells it to close, marks the page closing and
  // answers 0; else 1.
  virtual int CanClose();
  // F1 is left to the dialog the page is in, which asks for help.
  BOOL PreTranslateMessage(MSG* msg) override;

  BCContact* m_context;
  int m_closing = 0;
  // A window the page opened that must close before the dialog does; set
  // and cleared by the derived page.
  CWnd* m_subDialog = nullptr;
  DWORD m_helpId;

 protected:
  // The page's dialog owns the object: nothing is deleted here.
  void PostNcDestroy() override;
  void OnOK() override;
  void OnCancel() override;

  afx_msg BOOL OnHelpInfo(HELPINFO* info);

  DECLARE_MESSAGE_MAP()
};
