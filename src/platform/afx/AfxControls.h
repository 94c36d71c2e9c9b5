#pragma once
// The class library's objects for the standard controls: thin forms of
// their messages. Text copied out is always cut to the caller's buffer.
#include <set>

#include "platform/afx/AfxGdi.h"
#include "platform/afx/AfxWnd.h"
#include "platform/ctl/WinControls.h"

class CButton : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
  void SetState(BOOL highlight);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  // An owner-drawn button (BS_OWNERDRAW) is drawn here when its parent is
  // a window of the class library.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CStatic : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
  HICON SetIcon(HICON icon);
  HICON GetIcon() const;
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
  // An owner-drawn static (SS_OWNERDRAW), as for buttons.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CEdit : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetSel(int start, int end, BOOL noScroll = FALSE);
  void GetSel(int& start, int& end) const;
  void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
  void SetLimitText(UINT limit);
  void LimitText(int limit = 0) { SetLimitText(static_cast<UINT>(limit)); }
  UINT GetLimitText() const;
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  int GetLineCount() const;
  int LineIndex(int line = -1) const;
  int LineFromChar(int index = -1) const;
  int LineLength(int index = -1) const;
  int GetFirstVisibleLine() const;
  void LineScroll(int lines, int chars = 0);
  BOOL GetModify() const;
  void SetModify(BOOL modified = TRUE);
  BOOL CanUndo() const;
  BOOL Undo();
  void Cut();
  void Copy();
  void Paste();
  void Clear();
};

// The scroll bar control (SBS_VERT or SBS_HORZ); its state is its own bar
// (SB_CTL).
class CScrollBar : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
  BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL);
  int SetScrollPos(int pos, BOOL redraw = TRUE);
  int GetScrollPos() const;
  void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
  void GetScrollRange(LPINT minPos, LPINT maxPos) const;
  int GetScrollLimit();
  void ShowScrollBar(BOOL show = TRUE);
  BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH);
};

class CListBox : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCount() const;
  int AddString(LPCSTR text);
  int InsertString(int index, LPCSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  // Bounded: at most size - 1 bytes, cut at a character, terminated.
  int GetText(int index, LPSTR buffer, int size) const;
  void GetText(int index, CString& text) const;
  int GetTextLen(int index) const;
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  int GetItemRect(int index, LPRECT rect) const;
  int GetItemHeight(int index) const;
  int SetItemHeight(int index, UINT height);
  int GetCurSel() const;
  int SetCurSel(int index);
  int GetSel(int index) const;
  int SetSel(int index, BOOL select = TRUE);
  int GetSelCount() const;
  int GetSelItems(int max, LPINT items) const;
  int GetCaretIndex() const;
  int SetCaretIndex(int index, BOOL scroll = TRUE);
  int GetTopIndex() const;
  int SetTopIndex(int index);
  int FindString(int start, LPCSTR text) const;
  int FindStringExact(int start, LPCSTR text) const;
  int SelectString(int start, LPCSTR text);
  UINT ItemFromPoint(CPoint point, BOOL& outside) const;

  // Owner drawing, offered to the object by its parent's window.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  virtual int CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
  virtual void DeleteItem(LPDELETEITEMSTRUCT) {}
  virtual int VKeyToItem(UINT, UINT) { return -1; }
  virtual int CharToItem(UINT, UINT) { return -1; }

  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CComboBox : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCount() const;
  int AddString(LPCSTR text);
  int InsertString(int index, LPCSTR text);
  int DeleteString(UINT index);
  void ResetContent();
  int GetCurSel() const;
  int SetCurSel(int index);
  // Bounded: at most size - 1 bytes, cut at a character, terminated.
  int GetLBText(int index, LPSTR buffer, int size) const;
  void GetLBText(int index, CString& text) const;
  int GetLBTextLen(int index) const;
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);
  int FindString(int start, LPCSTR text) const;
  int FindStringExact(int start, LPCSTR text) const;
  int SelectString(int start, LPCSTR text);
  void ShowDropDown(BOOL show = TRUE);
  BOOL GetDroppedState() const;
  BOOL LimitText(int limit);
};

// A list box whose rows carry a check box. It draws itself (LBS_OWNERDRAWFIXED
// with texts); a click on a row's box or the space bar changes the check
// of an enabled row and tells the parent CLBN_CHKCHANGE. The row data that
// GetItemData and SetItemData name are the caller's own: the check state
// is kept beside them.
#define CLBN_CHKCHANGE 40

class CCheckListBox : public CListBox {
 public:
  CCheckListBox() = default;
  ~CCheckListBox() override;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE or BS_AUTO3STATE; the automatic
  // forms change the check on a click.
  void SetCheckStyle(UINT style);
  UINT GetCheckStyle() const { return m_checkStyle; }
  void SetCheck(int index, int check);
  int GetCheck(int index) const;
  void Enable(int index, BOOL enabled = TRUE);
  BOOL IsEnabled(int index) const;
  DWORD_PTR GetItemData(int index) const;
  int SetItemData(int index, DWORD_PTR data);

  // The text part of a row (the box is drawn before it).
  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  struct RowState {
    DWORD_PTR data = 0;
    int check = BST_UNCHECKED;
    bool enabled = true;
  };
  RowState* Row(int index) const;
  void Toggle(int index);
  UINT m_checkStyle = BS_AUTOCHECKBOX;
  mutable std::set<RowState*> m_states;  // owned; a row's data points to its state
};
