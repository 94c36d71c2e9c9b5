/*
 * Declares window classes whose methods talk to a header, list, animation, tree or rich edit
 * control through its handle. Creating the object makes no window: Create does that, and the other
 * methods then act on it. Results come from the control at each call, while image list pointers
 * are held in the object, so GetImageList knows only lists set through SetImageList on that same
 * object. Item structures belong to the caller, and their masks say which fields are read or
 * filled.
 */
#pragma once
// The class library's objects for the common controls of ours: thin forms
// of their messages. Text copied out is always cut to the caller's buffer.
#include "platform/afx/AfxGdi.h"
#include "platform/afx/AfxWnd.h"
#include "platform/ctl/WinAnimate.h"
#include "platform/ctl/WinListView.h"
#include "platform/ctl/WinRichEdit.h"
#include "platform/ctl/WinTreeView.h"

class CHeaderCtrl : public CWnd {
 public:
  using CWnd::Create;
  // This overload would hide CWnd's Create; the using line above keeps both forms callable.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetItemCount() const;
  int InsertItem(int index, HDITEM* item);
  BOOL DeleteItem(int index);
  BOOL GetItem(int index, HDITEM* item) const;
  BOOL SetItem(int index, HDITEM* item);
  BOOL GetItemRect(int index, LPRECT rect) const;
};

// Drives a list view whose rows are addressed by a zero-based index. Inserting, deleting or
// sorting can change which row an index means, so look rows up again afterwards or find them
// through their item data.
class CListCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int InsertColumn(int column, const LVCOLUMN* info);
  // With the defaults, width and sub-item are left for the control to choose.
  int InsertColumn(int column, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  BOOL DeleteColumn(int column);
  BOOL GetColumn(int column, LVCOLUMN* info) const;
  BOOL SetColumn(int column, const LVCOLUMN* info);
  int GetColumnWidth(int column) const;
  BOOL SetColumnWidth(int column, int width);
  // Null until the control has a header. The object returned is part of this one and dies with it.
  CHeaderCtrl* GetHeaderCtrl();

  int GetItemCount() const;
  int InsertItem(const LVITEM* item);
  int InsertItem(int index, LPCSTR text);
  int InsertItem(int index, LPCSTR text, int image);
  int InsertItem(UINT mask, int index, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM data);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  // The caller sets iItem, iSubItem and mask first, and for text also a buffer and its size.
  BOOL GetItem(LVITEM* item) const;
  BOOL SetItem(const LVITEM* item);
  BOOL SetItem(int index, int subItem, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask, LPARAM data);
  // Bounded: at most size - 1 bytes, cut at a character, terminated.
  int GetItemText(int index, int subItem, LPSTR buffer, int size) const;
  CString GetItemText(int index, int subItem) const;
  BOOL SetItemText(int index, int subItem, LPCSTR text);
  // A value the caller attaches to a row; the control does not interpret it. If it is a pointer,
  // freeing the target remains the caller's task.
  DWORD_PTR GetItemData(int index) const;
  BOOL SetItemData(int index, DWORD_PTR data);
  UINT GetItemState(int index, UINT mask) const;
  BOOL SetItemState(int index, UINT state, UINT mask);
  BOOL SetItemState(int index, LVITEM* item);
  // Searches after index for a row matching the flags, so -1 starts at the top. Returns -1 when
  // there is none.
  int GetNextItem(int index, int flags) const;
  UINT GetSelectedCount() const;
  // Positions walk the selected rows: a position is the row's index + 1.
  POSITION GetFirstSelectedItemPosition() const;
  // Loop while the position is not null; each call returns one row and moves the position on.
  int GetNextSelectedItem(POSITION& position) const;
  // The search begins after start, so -1 includes row 0 and passing the last match continues from
  // it.
  int FindItem(LVFINDINFO* find, int start = -1) const;
  BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
  BOOL GetSubItemRect(int index, int subItem, int code, CRect& rect) const;
  int HitTest(CPoint point, UINT* flags = nullptr) const;
  int HitTest(LVHITTESTINFO* info) const;
  int SubItemHitTest(LVHITTESTINFO* info);
  BOOL EnsureVisible(int index, BOOL partialOK);
  BOOL RedrawItems(int first, int last);
  int GetTopIndex() const;
  int GetCountPerPage() const;
  // A negative result from compare puts the first row ahead, a positive one behind.
  BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);
  // The image lists are the caller's; the list keeps the handles.
  CImageList* SetImageList(CImageList* list, int type);
  CImageList* GetImageList(int type) const;
  DWORD SetExtendedStyle(DWORD style);
  DWORD GetExtendedStyle() const;
  COLORREF GetBkColor() const;
  BOOL SetBkColor(COLORREF color);
  BOOL SetTextColor(COLORREF color);
  BOOL SetTextBkColor(COLORREF color);

  // Owner drawing (LVS_OWNERDRAWFIXED), offered to the object by its parent.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  // The empty defaults draw and measure nothing, yet the message still counts as handled, so an
  // owner-drawn list needs at least a DrawItem override.
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  // Attached to the control's header window on demand by GetHeaderCtrl, and without a handle until
  // then.
  CHeaderCtrl m_header;
  // Indexed by list type, 0 to LVSIL_STATE. The pointers are not owned, so each image list must
  // outlive its use here.
  CImageList* m_images[3] = {};
};

// Plays a clip in a window: Open loads it, then Play, Seek and Stop act on it until Close unloads
// it.
class CAnimateCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL Open(UINT id);
  BOOL Open(LPCSTR name);
  // Frames count from 0. A to of -1 means the last frame and a repeat of -1 loops until Stop.
  BOOL Play(UINT from, UINT to, UINT repeat);
  BOOL Stop();
  BOOL Close();
  BOOL Seek(UINT frame);
  BOOL IsPlaying() const;
};

// Drives a tree view whose items are named by handles that the control gives out. A handle is
// valid until its item is deleted, and deleting an item deletes its children too.
class CTreeCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  HTREEITEM InsertItem(LPTVINSERTSTRUCT insert);
  // By default the item goes at the end of the top level. Pass a returned handle as parent to
  // build the levels below.
  HTREEITEM InsertItem(LPCSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(LPCSTR text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  HTREEITEM InsertItem(UINT mask, LPCSTR text, int image, int selectedImage, UINT state, UINT stateMask, LPARAM data,
                       HTREEITEM parent, HTREEITEM after);
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();
  BOOL Expand(HTREEITEM item, UINT code);
  BOOL GetItem(TVITEM* item) const;
  BOOL SetItem(TVITEM* item);
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, LPCSTR text);
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
  BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
  BOOL ItemHasChildren(HTREEITEM item) const;
  BOOL GetItemRect(HTREEITEM item, LPRECT rect, BOOL textOnly) const;

  // The named getters below are this call with a fixed code. Null means there is no such item,
  // which ends a walk.
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  // No item is passed here because the first top-level item depends on none. To visit one level,
  // start here or at GetChildItem and repeat GetNextSiblingItem until null.
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  // The caret item is the selected one. It is separate from the drop highlight, which marks a
  // target during dragging without changing the selection.
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
  BOOL Select(HTREEITEM item, UINT code);
  BOOL SelectItem(HTREEITEM item) { return Select(item, TVGN_CARET); }
  BOOL SelectDropTarget(HTREEITEM item) { return Select(item, TVGN_DROPHILITE); }
  BOOL EnsureVisible(HTREEITEM item);
  HTREEITEM HitTest(CPoint point, UINT* flags = nullptr) const;
  HTREEITEM HitTest(TVHITTESTINFO* info) const;
  // The edit control of the label being edited (a temporary object), or null.
  CWnd* EditLabel(HTREEITEM item);
  // Null when no label is being edited.
  CWnd* GetEditControl() const;
  UINT GetCount() const;
  UINT GetIndent() const;
  void SetIndent(UINT indent);
  // The image lists are the caller's; the tree keeps the handles.
  CImageList* SetImageList(CImageList* list, int type);
  CImageList* GetImageList(int type) const;
  BOOL SortChildren(HTREEITEM item);
  // Sorts the direct children of the parent named in the structure, comparing their item data;
  // deeper levels keep their order.
  BOOL SortChildrenCB(LPTVSORTCB sort);

 private:
  // Indexed by type like the list's array, and just as unowned.
  CImageList* m_images[3] = {};
};

// Drives a rich edit control, where most calls act on the current selection. To format or replace
// a given range, select it with SetSel first.
class CRichEditCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetSel(long start, long end);
  void SetSel(CHARRANGE& range);
  void GetSel(long& start, long& end) const;
  void GetSel(CHARRANGE& range) const;
  // Inserts at the caret when nothing is selected. With canUndo FALSE the change cannot be undone.
  void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
  BOOL SetSelectionCharFormat(CHARFORMAT& format);
  BOOL SetDefaultCharFormat(CHARFORMAT& format);
  BOOL SetWordCharFormat(CHARFORMAT& format);
  // Returns the mask of attributes that are uniform across the selection, so check a field's bit
  // before relying on its value.
  DWORD GetSelectionCharFormat(CHARFORMAT& format) const;
  DWORD GetDefaultCharFormat(CHARFORMAT& format) const;
  COLORREF SetBackgroundColor(BOOL useSystem, COLORREF color);
  UINT SetOptions(WORD operation, DWORD options);
  UINT GetOptions() const;
  DWORD SetEventMask(DWORD mask);
  DWORD GetEventMask() const;
  BOOL SetReadOnly(BOOL readOnly = TRUE);
  void LimitText(long limit = 0);
  long GetLimitText() const;
  int GetLineCount() const;
  int GetFirstVisibleLine() const;
  int LineIndex(int line = -1) const;
  int LineLength(int index = -1) const;
  long LineFromChar(long index) const;
  void LineScroll(int lines, int chars = 0);
  long GetTextLength() const;
  // Bounded: at most size - 1 bytes, cut at a character, terminated.
  long GetTextRange(long first, long last, CString& text) const;
  CString GetSelText() const;
  BOOL CanPaste(UINT format = 0) const;
  void RequestResize();
  void HideSelection(BOOL hide, BOOL permanent);
  void Copy();
  void Cut();
  void Paste();
  void Clear();
  // The flag is set by edits and cleared by SetModify(FALSE), typically after saving.
  BOOL GetModify() const;
  void SetModify(BOOL modified = TRUE);
};
