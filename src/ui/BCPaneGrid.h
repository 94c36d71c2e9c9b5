#pragma once
// A near-square grid of pane windows built from splitters: an outer
// stacked splitter whose panes are row splitters, each holding panes side
// by side. The rows stay balanced as panes come and go; the grid can also
// be a single row or column (the outer splitter's own panes).
#include <memory>

#include "ui/BCSplitterWnd.h"

class BCPaneGrid {
 public:
  enum { layoutNone = -1, layoutSideBySide = 0, layoutStacked = 1, layoutGrid = 2 };

  BCPaneGrid() = default;
  ~BCPaneGrid() = default;
  BCPaneGrid(const BCPaneGrid&) = delete;
  BCPaneGrid& operator=(const BCPaneGrid&) = delete;

  // Creates the outer splitter (hidden: the caller shows it).
  BOOL Create(CWnd* parent, int capacity);
  void SetLayout(int layout);
  void AddPane(CWnd* wnd);
  // The window is destroyed.
  void RemovePane(CWnd* wnd);
  // Equal widths in each row and equal heights of the rows.
  void RecalcLayout();
  void Destroy();

  int GetPaneCount() const { return m_nPanes; }
  int GetLayout() const { return m_nLayout; }
  CWnd* GetParent() const { return m_pParent; }
  // 0 the outer splitter, k >= 1 the splitter of row k; null past the array.
  BCSplitterWnd* GetSplitter(int k) const;
  int GetSplitterCount() const { return m_nSplitters; }

  // Rows for k panes, ceil(sqrt(k)), and the most panes a row holds.
  static int Rows(int k);
  static int PerRow(int k);

 private:
  BCSplitterWnd& Outer() const { return m_pSplitters[0]; }
  BCSplitterWnd& Row(int k) const { return m_pSplitters[k]; }
  bool CreateRow(int k);
  void EnterGrid();
  void LeaveGrid(int layout);
  void RemoveFromGrid(CWnd* wnd);
  static void MovePane(BCSplitterWnd& from, int index, BCSplitterWnd& to, int position);

  int m_nPanes = 0;
  CWnd* m_pParent = nullptr;
  int m_nLayout = layoutNone;
  int m_nCapacity = 0;
  std::unique_ptr<BCSplitterWnd[]> m_pSplitters;
  int m_nSplitters = 0;
};
