#pragma once
// A dialog that shows one page per tab of its tab control (control 1020 of
// its template). A derived dialog makes its pages after its own
// initialisation, adds them with their tabs in page order (AddPage) and then
// lays them out (LayoutPages). The dialog owns its page objects.
#include "platform/afx/AfxControlsEx.h"
#include "ui/BCDialogPage.h"
#include "data/BCPtrVector.h"

// Moves the pages into the tab control's display area (one pixel in), right
// above the tab control in z-order: siblings clip the ones beneath them for
// painting and the mouse, so a page beneath its tab control would never show.
void PlacePagesInTabArea(HWND dialog, CTabCtrl& tab, CWnd* const* pages, int count);

class BCTabDialog : public BCDialog {
 public:
  BCTabDialog(BCContact* context, UINT dialogId, HICON icon, const char* windowName, DWORD helpId,
              CWnd* parent = nullptr);
  ~BCTabDialog() override;

  void DoDataExchange(CDataExchange* dx) override;
  // 1 only when every page may close (asked in page order, stopping at the
  // first that may not).
  int CanClose() override;

  // Creates the page from its template inside the dialog, takes the object
  // over and adds its tab; FALSE (the object deleted) when it cannot be
  // made.
  BOOL AddPage(BCDialogPage* page, UINT templateId, const char* caption);
  // Moves every page into the tab control's display area (one pixel in),
  // right above the tab control in z-order, and shows page 0.
  void LayoutPages();
  // Selects tab n and shows its page, then hides the page that was current.
  // Selecting the current page therefore hides it.
  void SelectPage(int n);
  // The OK of dialogs that accept their pages: the first page whose entries
  // are not valid is selected and nothing is written; when all are valid
  // every page writes its entries back in order, the place is stored and
  // the dialog closes (a modal one with IDOK). TRUE when it closed.
  BOOL AcceptPages();

  int GetPageCount() const { return m_pages.GetCount(); }
  BCDialogPage* GetPage(int n) const;
  int GetCurrentPage() const { return m_current; }

  BCPtrVector m_pages;
  int m_current = 0;
  CTabCtrl m_tab;

 protected:
  afx_msg void OnSelChange(NMHDR* header, LRESULT* result);
  afx_msg BOOL OnHelpInfo(HELPINFO* info);

  DECLARE_MESSAGE_MAP()
};
