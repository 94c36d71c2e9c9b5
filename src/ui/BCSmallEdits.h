#pragma once
// Small controls the windows reuse: an edit in which Ctrl+Enter presses a
// button of its dialog, an edit and a static with colours of their own, the
// two edits in one (the messaging windows' edit), and the in-place rename
// edit of the contact lists.
#include "platform/afx/AfxControls.h"
#include "platform/afx/AfxGdi.h"

class BCSendEdit : public CEdit {
 public:
  BCSendEdit();
  ~BCSendEdit() override;

  // Ctrl+Enter (either Ctrl key) gives the sibling button of this id the
  // focus and posts its command to the parent; the key goes no further.
  BOOL PreTranslateMessage(MSG* msg) override;

  // The sibling button Ctrl+Enter presses; its owner sets it.
  UINT m_buttonId = 0;
};

class BCColorEdit : public CEdit {
 public:
  void SetBackgroundColor(COLORREF color);

 protected:
  afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);

  COLORREF m_background = 0;
  CBrush m_brush;

  DECLARE_MESSAGE_MAP()
};

// The messaging windows' edit: Ctrl+Enter as in BCSendEdit, and a
// background colour of its own as in BCColorEdit.
class BCTabEdit : public BCColorEdit {
 public:
  BOOL PreTranslateMessage(MSG* msg) override;

  UINT m_buttonId = 0;
};

class BCColorStatic : public CStatic {
 public:
  BCColorStatic();
  ~BCColorStatic() override;
  BCColorStatic(const BCColorStatic&) = delete;
  BCColorStatic& operator=(const BCColorStatic&) = delete;

  void SetColors(COLORREF text, COLORREF background);

 protected:
  // Null until colours are set, which leaves the parent's colouring.
  afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);

  COLORREF m_text = 0;
  COLORREF m_background = 0;
  CBrush* m_brush = nullptr;

  DECLARE_MESSAGE_MAP()
};

// The rename edit that a contact list box lays over the row being renamed:
// at most kRenameLimit bytes (whole characters), Enter hands the focus back
// to the list box, which commits the name when the edit loses it.
class BCRenameEdit : public CEdit {
 public:
  static constexpr int kRenameLimit = 20;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg LRESULT OnShowWindow(WPARAM show, LPARAM status);
  afx_msg HBRUSH CtlColor(CDC* dc, UINT ctlColor);
  afx_msg LRESULT OnKeyDown(WPARAM key, LPARAM flags);
  afx_msg LRESULT OnGetDlgCode(WPARAM key, LPARAM msg);

  DECLARE_MESSAGE_MAP()
};
