/*
 * Arranges up to a fixed number of pane windows in one splitter or, in the grid layout, in rows
 * that are splitters of their own inside the outer one. Element 0 of m_pSplitters is the outer
 * splitter, and the rows start at element 1. Create must come first, as the operations on panes
 * and layout do nothing without the array. They work out the number of rows and each row's share
 * from m_nPanes and move windows between splitters to match. Sizes are evened out only by
 * RecalcLayout, which the caller has to call.
 */
#include "ui/BCPaneGrid.h"

#include <vector>

// Finds the smallest r whose square reaches k: 4 gives 2, 5 gives 3, 0 gives 0.
int BCPaneGrid::Rows(int k) {
  int r = 0;
  while (r * r < k) ++r;
  return r;
}

// Rounds k / rows up: 5 panes in 3 rows give (5 + 2) / 3 = 2. The test for zero rows keeps an
// empty grid from dividing by zero.
int BCPaneGrid::PerRow(int k) {
  int rows = Rows(k);
  return rows == 0 ? 0 : (k + rows - 1) / rows;
}

BCSplitterWnd* BCPaneGrid::GetSplitter(int k) const {
  return (m_pSplitters && k >= 0 && k < m_nSplitters) ? &m_pSplitters[k] : nullptr;
}

BOOL BCPaneGrid::Create(CWnd* parent, int capacity) {
  if (capacity < 0) return FALSE;
  m_pParent = parent;
  m_nCapacity = capacity;
  // The outer splitter plus the most rows the capacity can need: a capacity of 10 makes 4 + 1 = 5.
  m_nSplitters = Rows(capacity) + 1;
  m_pSplitters = std::make_unique<BCSplitterWnd[]>(static_cast<size_t>(m_nSplitters));
  return Outer().Create(parent, capacity, WS_CHILD, kFirstPaneId);
}

bool BCPaneGrid::CreateRow(int k) {
  // Index 0 is the outer splitter, so it is refused as a row.
  if (k < 1 || k >= m_nSplitters) return false;
  BCSplitterWnd& row = Row(k);
  if (!row.Create(&Outer(), m_nCapacity, WS_CHILD, kFirstPaneId)) return false;
  row.SetOrientation(0);
  return true;
}

void BCPaneGrid::MovePane(BCSplitterWnd& from, int index, BCSplitterWnd& to, int position) {
  if (CWnd* wnd = from.DetachPane(index)) to.AddPane(wnd, position);
}

void BCPaneGrid::SetLayout(int layout) {
  if (layout == m_nLayout || !m_pSplitters) return;
  // The grid's outer splitter stacks its rows, hence orientation 1; the other layouts use their
  // own value as the orientation.
  if (m_nPanes == 0) Outer().SetOrientation(layout == layoutGrid ? 1 : layout);
  if (layout == layoutGrid)
    EnterGrid();
  else if (m_nLayout == layoutGrid)
    LeaveGrid(layout);
  else
    Outer().SetOrientation(layout);
  m_nLayout = layout;
}

// The last row gets the last panes, the first row what remains, each in
// its order. The panes are taken before any row exists: a new row carries
// the id of the outer splitter's first pane until it is appended.
void BCPaneGrid::EnterGrid() {
  BCSplitterWnd& outer = Outer();
  std::vector<HWND> panes;
  for (int i = 0; i < outer.GetPaneCount(); ++i)
    if (CWnd* pane = outer.GetPane(i)) panes.push_back(pane->m_hWnd);
  outer.ClearPanes();
  int rows = Rows(m_nPanes), perRow = PerRow(m_nPanes);
  size_t left = panes.size();
  for (int k = rows; k >= 1; --k) {
    if (!CreateRow(k)) continue;
    // Taking from the end and inserting at position 0 keeps the order within a row. Panes 0 to 4
    // give row 3 panes 3 and 4, row 2 panes 1 and 2, and row 1 pane 0.
    for (int taken = 0; taken < perRow && left > 0; ++taken) Row(k).AddPane(CWnd::FromHandle(panes[--left]), 0);
    Row(k).ShowWindow(SW_SHOWNA);
  }
  outer.SetOrientation(1);
  // The rows were filled from the bottom but are joined from the top, so they appear in order. A
  // row that could not be created has no handle and is skipped.
  for (int k = 1; k <= rows; ++k)
    if (Row(k).m_hWnd) outer.AddPane(&Row(k), -1);
}

void BCPaneGrid::LeaveGrid(int layout) {
  BCSplitterWnd& outer = Outer();
  outer.ClearPanes();
  outer.SetOrientation(layout);
  int rows = Rows(m_nPanes);
  // Going from the top row down keeps the reading order. A row is destroyed only after its panes
  // were handed over, since Windows destroys a window's children with it.
  for (int k = 1; k <= rows && k < m_nSplitters; ++k) {
    BCSplitterWnd& row = Row(k);
    for (int j = 0; j < row.GetPaneCount(); ++j)
      if (CWnd* pane = row.GetPane(j)) outer.AddPane(pane, -1);
    row.Destroy();
  }
}

void BCPaneGrid::AddPane(CWnd* wnd) {
  if (!wnd || !m_pSplitters || m_nPanes >= m_nCapacity) return;
  if (m_nLayout == layoutGrid) {
    // A new row starts when the count passes a square: from 4 to 5 panes the rows go from 2 to 3,
    // and the new pane stands alone in row 3.
    int rows = Rows(m_nPanes), rowsAfter = Rows(m_nPanes + 1);
    if (rowsAfter != rows) {
      if (!CreateRow(rowsAfter)) return;
      Row(rowsAfter).AddPane(wnd, -1);
      Outer().AddPane(&Row(rowsAfter), -1);
      Row(rowsAfter).ShowWindow(SW_SHOW);
    } else {
      int perRow = PerRow(m_nPanes + 1);
      // Otherwise the lowest row with room takes the pane: with rows of 1, 2 and 2, a sixth pane
      // keeps the share at 2 and goes to row 1.
      for (int k = rows; k >= 1; --k)
        if (Row(k).GetPaneCount() < perRow) {
          Row(k).AddPane(wnd, -1);
          break;
        }
    }
  } else {
    Outer().AddPane(wnd, -1);
  }
  ++m_nPanes;
}

void BCPaneGrid::RemovePane(CWnd* wnd) {
  if (!wnd || !m_pSplitters || m_nPanes == 0) return;
  if (m_nLayout == layoutGrid)
    RemoveFromGrid(wnd);
  else if (!Outer().DeletePaneWindow(wnd))
    return;
  --m_nPanes;
}

// Surplus rows are emptied into the row above them and dropped; then, from
// the last row up, each row is brought to its share by passing panes
// across the row boundary above it.
void BCPaneGrid::RemoveFromGrid(CWnd* wnd) {
  int rows = Rows(m_nPanes);
  int total = m_nPanes - 1;
  int rowsAfter = Rows(total), perRow = total == 0 ? 0 : PerRow(total);
  bool found = false;
  for (int k = 1; k <= rows && !found; ++k) found = Row(k).DeletePaneWindow(wnd) != FALSE;
  if (!found) return;
  BCSplitterWnd& outer = Outer();
  // Rows of 2, 2, 1 that lose a pane of row 1 become 1, 2, 1, while 4 panes need two rows of 2.
  // Row 3 empties into row 2, giving 1, 3, and the second loop passes one pane up: 2, 2. The test
  // k > 1 keeps panes out of Row(0), the outer splitter.
  for (int k = rows; k > rowsAfter; --k) {
    BCSplitterWnd& row = Row(k);
    while (k > 1 && row.GetPaneCount() > 0) MovePane(row, 0, Row(k - 1), -1);
    int index = -1;
    if (outer.IsChildPane(&row, &index)) outer.DeletePane(index);
    row.ClearPanes();
  }
  // Holds the shares of the rows already settled, which are the ones below row k.
  int above = 0;
  for (int k = rowsAfter; k > 1; --k) {
    BCSplitterWnd& row = Row(k);
    BCSplitterWnd& previous = Row(k - 1);
    // Panes leave the end of one row for the start of the next, or the reverse, so the reading
    // order holds. Row 1 keeps the remainder.
    while (row.GetPaneCount() < perRow && above + row.GetPaneCount() < total && previous.GetPaneCount() > 0)
      MovePane(previous, previous.GetPaneCount() - 1, row, 0);
    while ((row.GetPaneCount() > perRow || above + row.GetPaneCount() > total) && row.GetPaneCount() > 0)
      MovePane(row, 0, previous, -1);
    above += perRow;
  }
}

void BCPaneGrid::RecalcLayout() {
  if (!m_pSplitters) return;
  if (m_nLayout == layoutGrid)
    for (int k = 1; k <= Rows(m_nPanes) && k < m_nSplitters; ++k) Row(k).Equalize();
  Outer().Equalize();
}

void BCPaneGrid::Destroy() {
  // Reset ahead of the test, so the call also works before Create. Afterwards the missing array
  // makes later calls return early until Create runs again.
  m_nLayout = layoutNone;
  m_nPanes = 0;
  if (!m_pSplitters) return;
  Outer().Destroy();
  m_pSplitters.reset();
  m_nSplitters = 0;
}
