#pragma once
// The class library's objects for the standard controls: thin forms of
// their messages. Text copied out is always cut to the caller's buffer.
#include "platform/afx/AfxWnd.h"
#include "platform/ctl/WinControls.h"

class CButton : public CWnd {
 public:
  BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const;
  void SetCheck(int check);
  UINT GetState() const;
  void SetState(BOOL highlight);
  UINT GetButtonStyle() const;
  void SetButtonStyle(UINT style, BOOL redraw = TRUE);
};

class CStatic : public CWnd {
 public:
  BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
};

class CEdit : public CWnd {
 public:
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

class CListBox : public CWnd {
 public:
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
