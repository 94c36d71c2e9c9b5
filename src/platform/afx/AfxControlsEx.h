#pragma once
// The class library's objects for the tab control, tooltips, the progress
// bar, the trackbar (CSliderCtrl) and the up-down control (CSpinButtonCtrl):
// thin forms of their messages.
#include "platform/afx/AfxGdi.h"
#include "platform/afx/AfxWnd.h"
#include "platform/ctl/WinCommonControls.h"

class CToolTipCtrl;

class CTabCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetItemCount() const;
  // The index given, or the end when past it; -1 on failure.
  int InsertItem(int index, LPCSTR text);
  int InsertItem(int index, LPCSTR text, int image);
  int InsertItem(int index, TCITEM* item);
  BOOL DeleteItem(int index);
  BOOL DeleteAllItems();
  // Texts come back cut to item->cchTextMax and terminated.
  BOOL GetItem(int index, TCITEM* item) const;
  BOOL SetItem(int index, TCITEM* item);
  BOOL GetItemRect(int index, LPRECT rect) const;
  int GetCurSel() const;
  // Selects without notifying; answers the previous selection or -1.
  int SetCurSel(int index);
  int GetCurFocus() const;
  void SetCurFocus(int index);
  // FALSE: the display area inside a window rectangle; TRUE: the other way.
  void AdjustRect(BOOL larger, LPRECT rect);
  int HitTest(TCHITTESTINFO* info) const;
  HIMAGELIST SetImageList(CImageList* images);
  CSize SetItemSize(CSize size);
  int GetRowCount() const;
  void SetToolTips(CToolTipCtrl* tips);
};

// Tools named by a window alone are the window itself (TTF_IDISHWND, asked
// about at the window's parent); tools with an id are a rectangle of the
// window (its client area when none is given).
class CToolTipCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(CWnd* parent, DWORD style = 0);
  void Activate(BOOL activate);
  BOOL AddTool(CWnd* wnd, LPCSTR text = LPSTR_TEXTCALLBACK, LPCRECT rect = nullptr, UINT_PTR id = 0);
  BOOL AddTool(CWnd* wnd, UINT textId, LPCRECT rect = nullptr, UINT_PTR id = 0);
  void DelTool(CWnd* wnd, UINT_PTR id = 0);
  void SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect);
  void UpdateTipText(LPCSTR text, CWnd* wnd, UINT_PTR id = 0);
  void UpdateTipText(UINT textId, CWnd* wnd, UINT_PTR id = 0);
  // The tool's text, at most 79 bytes.
  void GetText(CString& text, CWnd* wnd, UINT_PTR id = 0) const;
  int GetToolCount() const;
  void RelayEvent(LPMSG msg);
  void SetDelayTime(UINT initial);
  void SetDelayTime(DWORD which, int ms);
  int GetDelayTime(DWORD which) const;
  int SetMaxTipWidth(int width);
  void Pop();
  void Update();

 private:
  TOOLINFO Tool(CWnd* wnd, UINT_PTR id, LPSTR text) const;
};

class CProgressCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int GetPos() const;
  // These three answer the position before.
  int SetPos(int pos);
  int OffsetPos(int delta);
  int StepIt();
  int SetStep(int step);
  COLORREF SetBarColor(COLORREF color);
  COLORREF SetBkColor(COLORREF color);
};

class CSliderCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetRangeMin() const;
  int GetRangeMax() const;
  void GetRange(int& min, int& max) const;
  void SetRange(int min, int max, BOOL redraw = FALSE);
  void SetRangeMin(int min, BOOL redraw = FALSE);
  void SetRangeMax(int max, BOOL redraw = FALSE);
  int GetPos() const;
  void SetPos(int pos);
  int GetLineSize() const;
  int SetLineSize(int size);
  int GetPageSize() const;
  int SetPageSize(int size);
  void SetTicFreq(int freq);
  void GetThumbRect(LPRECT rect) const;
  void GetChannelRect(LPRECT rect) const;
};

class CSpinButtonCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  // The position; the high word is set when the buddy holds no number.
  int GetPos() const;
  int SetPos(int pos);
  CWnd* SetBuddy(CWnd* buddy);
  CWnd* GetBuddy() const;
  int SetBase(int base);
  int GetBase() const;
  BOOL SetAccel(int count, UDACCEL* accel);
  UINT GetAccel(int count, UDACCEL* accel) const;
};
