#pragma once
// A child window that lays pane windows out in one row (side by side,
// vertical bars) or one column (stacked, horizontal bars), with bars the
// user drags with the mouse or moves with the arrow keys. Panes are child
// windows found by their ids, 0xE900 + index; the splitter draws only its
// bars and, in the new look, a sunken border around each pane.
#include <memory>

#include "platform/afx/Afx.h"
#include "platform/afx/AfxGdi.h"

// The id of pane 0; pane i has kFirstPaneId + i.
constexpr UINT kFirstPaneId = 0xE900;
constexpr UINT kLastPaneId = 0xE9FF;
// Hit codes: 0 no bar, kFirstBarHit + i bar i. Only the first sixteen bars
// can be dragged and show the sizing cursor.
constexpr int kFirstBarHit = 101;
constexpr int kLastDraggableHit = 116;

class BCSplitterWnd : public CWnd {
  DECLARE_DYNCREATE(BCSplitterWnd)

 public:
  enum ESplitType { splitBar = 0, splitBorder = 1 };

  // One per position (not per window).
  struct PaneRecord {
    int minimum = 0;   // a pane that would get less is hidden
    int ideal = 0;     // the wanted size
    int current = -1;  // the size the last layout gave
  };

  BCSplitterWnd();
  ~BCSplitterWnd() override;

  using CWnd::Create;
  BOOL Create(CWnd* parent, int capacity, DWORD style, UINT id);
  void Destroy();
  void ClearPanes();
  void SetOrientation(int orientation);
  void SetPaneSize(int index, int ideal, int minimum);
  void Equalize();
  CWnd* GetPane(int index) const;
  BOOL IsChildPane(CWnd* wnd, int* index) const;

  virtual void RecalcLayout(BOOL rescale);
  virtual void OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect);
  virtual void OnInvertTracker(const CRect& rect);
  virtual BOOL DeletePaneWindow(CWnd* wnd);
  virtual void DeletePane(int index);
  virtual CWnd* DetachPane(int index);
  virtual void AddPane(CWnd* wnd, int position);
  virtual void DestroyPane(int index);
  virtual CWnd* GetActivePane(int* index) const;
  virtual void SetActivePane(int index, CWnd* wnd);
  virtual BOOL CanActivateNext() const;
  virtual void ActivateNext(BOOL previous);
  virtual int HitTest(CPoint point) const;
  virtual void GetInsideRect(CRect& rect) const;
  virtual void GetHitRect(int hit, CRect& tracker);
  virtual void DrawAllSplitBars(CDC* dc, int insideRight, int insideBottom);
  virtual void SetSplitCursor(int hit);
  virtual void LayoutPanes(int count, int size, int gap, BOOL rescale);
  virtual void StartTracking(int hit);
  virtual void StopTracking(BOOL accept);
  // A command or notification the splitter does not take goes to the
  // frame window around it.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  int GetPaneCount() const { return m_nPanes; }
  int GetCapacity() const { return m_nCapacity; }
  int GetOrientation() const { return m_nOrientation; }
  BOOL IsTracking() const { return m_bTracking; }
  int GetTrackHit() const { return m_htTrack; }
  const CRect& GetTrackerRect() const { return m_rectTracker; }
  const CRect& GetLimitRect() const { return m_rectLimit; }
  // The record of a position below the capacity.
  const PaneRecord& GetPaneRecord(int index) const { return m_pRecords[index]; }

 protected:
  void TrackSize(int position, int index);
  // The window that sizes the splitter's corner, or null.
  CWnd* GetSizingParent();

  afx_msg LRESULT OnNcCreate(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnDestroy();
  afx_msg LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSysColorChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetCursor(WPARAM wParam, LPARAM lParam);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg LRESULT OnCancelMode(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSysCommandMessage(WPARAM wParam, LPARAM lParam);

  COLORREF m_clrBtnShadow;
  COLORREF m_clrBtnHilite;
  COLORREF m_clrWindowFrame;
  COLORREF m_clrBtnFace;
  BOOL m_bNewLook;
  int m_cxPaneBorder, m_cyPaneBorder;
  int m_nOrientation = 0;
  int m_nCapacity = 0;
  int m_cxBarSize, m_cyBarSize;
  int m_cxGap, m_cyGap;
  int m_cxInsideBorder, m_cyInsideBorder;
  int m_nPanes = 0;
  std::unique_ptr<PaneRecord[]> m_pRecords;
  BOOL m_bTracking = FALSE;
  CPoint m_ptTrackOffset;
  CRect m_rectLimit;
  CRect m_rectTracker;
  int m_htTrack = 0;

 private:
  void LoadColors();
  bool SideBySide() const { return m_nOrientation == 0; }
  int Along(int cx, int cy) const { return SideBySide() ? cx : cy; }
  int Along(const POINT& p) const { return SideBySide() ? p.x : p.y; }
  // The current size of a position, 0 past the records.
  int CurrentAt(int index) const;
  int SumOfCurrents() const;
  // The focus on pane index goes to the next pane (after the last: pane 0).
  void MoveFocusOff(int index);
  // Removes pane index from the numbering (its window is left alone).
  void RemoveFromNumbering(int index);
  // A window detached by DetachPane keeps its id until it has a new parent;
  // the layout that follows must not take it for the pane now in its place.
  HWND m_hDetached = nullptr;

  DECLARE_MESSAGE_MAP()
};
