#pragma once
// A dialog that shows one page at a time with Back (control 1137) and Next
// (1138), and an optional picture at its side (in the frame of control
// 1239). Each page decides which page follows: its answer to Next or Back
// is the id of the page to show, PAGE_STAY or PAGE_CLOSE_WIZARD. The
// derived wizard adds its pages after its own initialisation and shows the
// first (ShowPage). The wizard owns its page objects.
#include <vector>

#include "data/BCWindowRegistry.h"
#include "platform/afx/AfxGdi.h"
#include "ui/BCDialogPage.h"

class BCWizardDialog : public BCDialog {
 public:
  BCWizardDialog(BCContact* context, UINT dialogId, HICON icon, UINT pictureId, const char* windowName,
                 DWORD helpId, CWnd* parent = nullptr);
  ~BCWizardDialog() override;

  // Lays out the page area beside the picture frame (or the whole client
  // area) above the button line (control 1245) and loads the picture.
  BOOL OnInitDialog() override;
  // 1 only when every page may close (asked in page order).
  int CanClose() override;
  // Every page first, then the wizard.
  void SetContext(BCContact* record) override;
  // After a move by Back or Next (or their messages) to another page or the
  // same one. Nothing unless a wizard says more.
  virtual void OnPageChanged(int oldPageId, int newPageId);

  // Creates the page from its template inside the wizard under the page id,
  // moved into the page area; FALSE (the object deleted) when it cannot be
  // made.
  BOOL AddPage(int pageId, UINT templateId, BCDialogPage* page);
  // Shows the page of the id and refreshes Next and Back by asking it. An id
  // that no page has keeps the current page (FALSE).
  BOOL ShowPage(int pageId);
  BCDialogPage* FindPage(int pageId) const;
  BCDialogPage* GetCurrentPage() const;
  int GetCurrentPageId() const;
  BCDialogPage* GetPreviousPage() const;
  int GetPreviousPageId() const;
  void SetPageArea(int left, int top, int right, int bottom);
  const RECT& GetPageArea() const { return m_pageArea; }
  const RECT& GetPictureFrame() const { return m_pictureFrame; }
  HPALETTE GetPalette() const { return m_palette; }

  // Enable Next or Back by the current page's answer.
  void UpdateNextButton();
  void UpdateBackButton();
  // Asks the current page where to go with WM_PAGE_NEXT or WM_PAGE_BACK and
  // goes there.
  void Navigate(UINT message);

  BCWindowRegistry m_pages;
  // The pages this wizard made, which it deletes.
  std::vector<BCDialogPage*> m_ownedPages;
  int m_current = 0;
  int m_previous = 0;
  RECT m_pageArea{};
  RECT m_pictureFrame{};
  HPALETTE m_palette = nullptr;
  CImageList m_images;
  UINT m_pictureId;

 protected:
  afx_msg void OnBack();
  afx_msg void OnNext();
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg void OnClose();
  afx_msg void OnPaint();
  afx_msg LRESULT OnQueryNewPalette(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCanNext(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCanBack(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNextMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBackMessage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCaptionDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCaptionClose(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCaptionCancel(WPARAM wParam, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  BCDialogPage* PageAt(int index) const;
  void LoadPicture();
};
