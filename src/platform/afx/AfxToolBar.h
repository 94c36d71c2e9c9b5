#pragma once
// The class library's toolbar objects: CToolBarCtrl, thin forms of the
// toolbar control's messages, and CToolBar, a bar of buttons made from a
// list of command ids and a bitmap strip, placed by its frame window
// (CFrameWnd::RecalcLayout) across the frame's top or bottom.
//
//   m_toolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS);
//   m_toolBar.LoadBitmap(IDB_TOOLS);           // 16 x 15 pictures side by side
//   m_toolBar.SetButtons(ids, count);          // ID_SEPARATOR makes a gap
//   m_toolBar.LoadToolBar(IDR_TOOLS);           // or all three from a TOOLBAR resource
//
// Clicks reach the frame as WM_COMMAND with the button's id and go the
// frame's command route; the tooltips ask the frame, which answers with the
// command's string (the part after a '\n' when it has one).
#include "platform/afx/AfxGdi.h"
#include "platform/afx/AfxWnd.h"
#include "platform/ctl/WinToolbar.h"

#define AFX_IDW_CONTROLBAR_FIRST 0xE800
#define AFX_IDW_CONTROLBAR_LAST 0xE8FF
#define AFX_IDW_TOOLBAR 0xE800
#ifndef ID_SEPARATOR
#define ID_SEPARATOR 0
#endif

// The bar styles (kept by the object, not the window).
#define CBRS_ALIGN_LEFT 0x1000
#define CBRS_ALIGN_TOP 0x2000
#define CBRS_ALIGN_RIGHT 0x4000
#define CBRS_ALIGN_BOTTOM 0x8000
#define CBRS_ALIGN_ANY 0xF000
#define CBRS_BORDER_LEFT 0x0100
#define CBRS_BORDER_TOP 0x0200
#define CBRS_BORDER_RIGHT 0x0400
#define CBRS_BORDER_BOTTOM 0x0800
#define CBRS_TOOLTIPS 0x0010
#define CBRS_FLYBY 0x0020
#define CBRS_SIZE_DYNAMIC 0x0040
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_ALL 0xFFFF

// A button's style as CToolBar gives it: the button style in the low byte,
// and its state above.
#define TBBS_BUTTON TBSTYLE_BUTTON
#define TBBS_SEPARATOR TBSTYLE_SEP
#define TBBS_CHECKBOX TBSTYLE_CHECK
#define TBBS_GROUP TBSTYLE_GROUP
#define TBBS_CHECKGROUP TBSTYLE_CHECKGROUP
#define TBBS_CHECKED 0x00010000
#define TBBS_PRESSED 0x00020000
#define TBBS_DISABLED 0x00040000
#define TBBS_HIDDEN 0x00080000
#define TBBS_INDETERMINATE 0x00100000

class CToolBarCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  BOOL EnableButton(int id, BOOL enable = TRUE);
  BOOL CheckButton(int id, BOOL check = TRUE);
  BOOL PressButton(int id, BOOL press = TRUE);
  BOOL HideButton(int id, BOOL hide = TRUE);
  BOOL Indeterminate(int id, BOOL indeterminate = TRUE);
  BOOL IsButtonEnabled(int id) const;
  BOOL IsButtonChecked(int id) const;
  BOOL IsButtonPressed(int id) const;
  BOOL IsButtonHidden(int id) const;
  BOOL SetState(int id, UINT state);
  // -1 for no such button.
  int GetState(int id) const;

  // Pictures of the bitmap size cut from a bitmap resource or a bitmap;
  // answers the first new picture's index or -1.
  int AddBitmap(int count, UINT bitmapId);
  int AddBitmap(int count, CBitmap* bitmap);
  BOOL AddButtons(int count, LPTBBUTTON buttons);
  BOOL InsertButton(int index, LPTBBUTTON button);
  BOOL DeleteButton(int index);
  BOOL GetButton(int index, LPTBBUTTON button) const;
  int GetButtonCount() const;
  int CommandToIndex(UINT id) const;
  // Texts each ended by a NUL, with an empty one at the end.
  int AddStrings(LPCSTR texts);
  int AddString(UINT stringId);
  // The button's text, bounded; FALSE for no such button.
  BOOL GetButtonText(int id, CString& text) const;
  BOOL GetItemRect(int index, LPRECT rect) const;
  BOOL GetRect(int id, LPRECT rect) const;
  BOOL SetButtonSize(CSize size);
  BOOL SetBitmapSize(CSize size);
  CSize GetButtonSize() const;
  void AutoSize();
  // The control's tooltips (a temporary object), or null.
  CWnd* GetToolTips() const;
  void SetOwner(CWnd* owner);
  int GetRows() const;
  BOOL SetCmdID(int index, UINT id);
  BOOL ChangeBitmap(int id, int image);
  int GetBitmap(int id) const;
  // The image list is the caller's; the control keeps the handle.
  CImageList* SetImageList(CImageList* images);
  int HitTest(LPPOINT point) const;
  int GetHotItem() const;
  int SetHotItem(int index);
  DWORD GetStyle() const;
  void SetStyle(DWORD style);

 private:
  CImageList* m_images = nullptr;
};

class CToolBar : public CToolBarCtrl {
 public:
  CToolBar();
  ~CToolBar() override;

  // The style's low word is bar styles (CBRS_*), the rest window styles.
  BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
  using CToolBarCtrl::CreateEx;
  BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                CRect borders = CRect(0, 0, 0, 0), UINT id = AFX_IDW_TOOLBAR);

  // The sizes of a button and of its picture (23 x 22 and 16 x 15 at first).
  void SetSizes(SIZE button, SIZE image);
  void SetHeight(int height);
  // The pictures: a bitmap resource or a bitmap strip (the bar keeps a copy).
  BOOL LoadBitmap(UINT bitmapId);
  BOOL SetBitmap(HBITMAP bitmap);
  // Sizes, pictures and buttons from a TOOLBAR resource and the bitmap of
  // the same id; FALSE when either is missing.
  BOOL LoadToolBar(UINT toolbarId);
  // The buttons, one per id (ID_SEPARATOR: a gap); the pictures are taken
  // in order by the buttons that are not gaps. A null list makes count
  // gaps for SetButtonInfo.
  BOOL SetButtons(const UINT* ids, int count);

  UINT GetItemID(int index) const;
  UINT GetButtonStyle(int index) const;
  void SetButtonStyle(int index, UINT style);
  void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
  void SetButtonInfo(int index, UINT id, UINT style, int image);
  CString GetButtonText(int index) const;
  BOOL SetButtonText(int index, LPCSTR text);

  // The size the bar wants: as wide as its buttons, or as the frame's
  // client area when stretched.
  virtual CSize CalcFixedLayout(BOOL stretch, BOOL horizontal);
  DWORD GetBarStyle() const { return m_dwStyle; }
  void SetBarStyle(DWORD style) { m_dwStyle = style & CBRS_ALL; }
  // Bars here stay where their frame puts them.
  void EnableDocking(DWORD style) { m_dwDockStyle = style; }

  CToolBarCtrl& GetToolBarCtrl() { return *this; }
  const CToolBarCtrl& GetToolBarCtrl() const { return *this; }

  DWORD m_dwStyle = 0;
  DWORD m_dwDockStyle = 0;

 private:
  BOOL Make(CWnd* parent, DWORD ctrlStyle, DWORD style, UINT id);
  int m_height = 0;  // 0: the buttons' height and the margins
};
