/*
 * Lays child windows out in a row or a column and lets the user drag the bars between them. A pane
 * is found by its control id, kFirstPaneId plus its index, while an array of records holds its
 * ideal, current and minimum lengths. Callers and drags change the ideals; RecalcLayout then has
 * LayoutPanes turn them into current lengths, moves the windows and invalidates the bars. A drag
 * runs from StartTracking through OnMouseMove to StopTracking, with m_bTracking set meanwhile.
 * Adding or removing a pane renumbers the panes after it, so an index kept by a caller can go
 * stale.
 */
#include "ui/BCSplitterWnd.h"

#include <algorithm>
#include <climits>

#include "platform/afx/AfxFrame.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/kernel/WinMessages.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/system/WinVersion.h"
#include "resources/ids.h"

IMPLEMENT_DYNCREATE(BCSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(BCSplitterWnd, CWnd)
  ON_MESSAGE(WM_NCCREATE, OnNcCreate)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
  ON_MESSAGE(WM_WININICHANGE, OnDisplayChange)
  ON_MESSAGE(WM_SYSCOLORCHANGE, OnSysColorChange)
  ON_MESSAGE(WM_SETCURSOR, OnSetCursor)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_CANCELMODE, OnCancelMode)
  ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
  ON_MESSAGE(WM_SYSCOMMAND, OnSysCommandMessage)
END_MESSAGE_MAP()

namespace {

// Truncates toward zero, kept inside the range of int.
int Truncate(double value) {
  // The bounds are tested first because converting a double outside the range of int is undefined.
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

int Clamp(int value, int low, int high) {
  // The lower bound is applied last and wins when the range is empty: 12 held between 10 and 8
  // gives 10.
  if (value > high) value = high;
  if (value < low) value = low;
  return value;
}

// The split cursor shared by every splitter of the program.
struct SplitCursorCache {
  UINT id = 0;                 // the resource id asked for last
  HCURSOR current = nullptr;   // the cursor in use
  HCURSOR loaded = nullptr;    // loaded from resources: destroyed at the next change of id
};
// SetSplitCursor reads and changes this only while it holds CRIT_SPLITTERWND.
SplitCursorCache g_splitCursor;

bool Draggable(int hit) { return hit >= kFirstBarHit && hit <= kLastDraggableHit; }

}  // namespace

BCSplitterWnd::BCSplitterWnd() {
  LoadColors();
  // The low byte of the low word is the major version of Windows.
  m_bNewLook = LOBYTE(LOWORD(GetVersion())) >= 4;
  m_cxPaneBorder = m_cyPaneBorder = m_bNewLook ? 2 : 1;
  m_cxBarSize = m_cyBarSize = m_bNewLook ? 7 : 4;
  // Bar and gap have the same size in either look. Drawing steps by the bar and layout by the gap,
  // so the two must stay equal for the bars to fall between the panes.
  m_cxGap = m_cyGap = m_bNewLook ? 7 : 4;
  m_cxInsideBorder = m_cyInsideBorder = m_bNewLook ? 2 : 0;
}

// The records go before the window part.
BCSplitterWnd::~BCSplitterWnd() { m_pRecords.reset(); }

void BCSplitterWnd::LoadColors() {
  m_clrBtnShadow = GetSysColor(COLOR_BTNSHADOW);
  m_clrBtnHilite = GetSysColor(COLOR_BTNHIGHLIGHT);
  m_clrWindowFrame = GetSysColor(COLOR_WINDOWFRAME);
  m_clrBtnFace = GetSysColor(COLOR_BTNFACE);
}

BOOL BCSplitterWnd::Create(CWnd* parent, int capacity, DWORD style, UINT id) {
  if (!parent || capacity < 0) return FALSE;
  CRect area;
  if (parent->IsIconic()) {
    // A minimised window keeps its normal rectangle here.
    parent->GetWindowRect(&area);
  } else {
    parent->GetClientRect(&area);
  }
  style &= ~static_cast<DWORD>(WS_HSCROLL | WS_VSCROLL);
  if (m_bNewLook) style &= ~static_cast<DWORD>(WS_BORDER);
  LPCSTR cls = AfxRegisterWndClass(0, nullptr, nullptr);
  if (!CreateEx(0, cls, "", style, 0, 0, area.Width(), area.Height(), parent->m_hWnd,
                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id))))
    return FALSE;
  // The records come after the window. A size message sent during creation finds no panes, and
  // RecalcLayout returns at once.
  m_nCapacity = capacity;
  m_pRecords = std::make_unique<PaneRecord[]>(static_cast<size_t>(capacity));
  return TRUE;
}

void BCSplitterWnd::Destroy() {
  // DestroyWindow brings OnDestroy, which repeats these resets on the state that is already empty.
  ClearPanes();
  m_pRecords.reset();
  m_nCapacity = 0;
  if (m_hWnd) DestroyWindow();
}

void BCSplitterWnd::ClearPanes() {
  // Only the bookkeeping is reset; the child windows are left as they are.
  m_nPanes = 0;
  m_bTracking = FALSE;
  m_htTrack = 0;
}

// The object may outlive its window (a row of a pane grid is made again
// later): the records go with the window.
void BCSplitterWnd::OnDestroy() {
  ClearPanes();
  m_pRecords.reset();
  m_nCapacity = 0;
  Default();
}

CWnd* BCSplitterWnd::GetPane(int index) const {
  if (!m_hWnd || index < 0 || index > static_cast<int>(kLastPaneId - kFirstPaneId)) return nullptr;
  int id = static_cast<int>(kFirstPaneId) + index;
  // The window being detached is skipped because it still carries its old id, which the next pane
  // takes over during renumbering.
  for (HWND child : platform::ChildrenInZOrder(m_hWnd))
    if (child != m_hDetached && GetDlgCtrlID(child) == id) return CWnd::FromHandle(child);
  return nullptr;
}

// Only the splitter's own children: in nested splitters a window deeper
// down carries the same ids.
BOOL BCSplitterWnd::IsChildPane(CWnd* wnd, int* index) const {
  if (index) *index = -1;
  if (!wnd || !m_hWnd || ::GetParent(wnd->m_hWnd) != m_hWnd) return FALSE;
  UINT id = LOWORD(static_cast<UINT>(GetDlgCtrlID(wnd->m_hWnd)));
  if (id < kFirstPaneId || id > kLastPaneId) return FALSE;
  if (index) *index = static_cast<int>(id - kFirstPaneId);
  return TRUE;
}

int BCSplitterWnd::CurrentAt(int index) const {
  // The test is against the capacity, not the number of panes, and an index outside it counts as
  // length 0.
  return (index >= 0 && index < m_nCapacity) ? m_pRecords[index].current : 0;
}

int BCSplitterWnd::SumOfCurrents() const {
  long long sum = 0;
  for (int i = 0; i < m_nPanes; ++i) sum += m_pRecords[i].current;
  // Summed in 64 bits, so that large lengths end at the limits of int instead of overflowing.
  return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

void BCSplitterWnd::GetInsideRect(CRect& rect) const {
  GetClientRect(&rect);
  rect.DeflateRect(m_cxInsideBorder, m_cyInsideBorder);
}

// Layout

void BCSplitterWnd::RecalcLayout(BOOL rescale) {
  if (m_nPanes == 0 || !m_pRecords) return;
  CRect inside;
  GetInsideRect(inside);
  // Along picks the horizontal or the vertical value, so the layout itself works on one axis only.
  LayoutPanes(m_nPanes, Along(inside.Width(), inside.Height()), Along(m_cxGap, m_cyGap), rescale);
  HDWP batch = BeginDeferWindowPos(m_nPanes);
  int pos = SideBySide() ? inside.left : inside.top;
  for (int i = 0; i < m_nPanes; ++i) {
    int length = m_pRecords[i].current;
    CWnd* pane = GetPane(i);
    // A failed DeferWindowPos returns null. The remaining panes are then not moved and the batch
    // is not ended, though the positions are still counted on.
    if (pane && batch) {
      if (SideBySide())
        batch = DeferWindowPos(batch, pane->m_hWnd, nullptr, pos, inside.top, length, inside.Height(),
                               SWP_NOZORDER | SWP_NOACTIVATE);
      else
        batch = DeferWindowPos(batch, pane->m_hWnd, nullptr, inside.left, pos, inside.Width(), length,
                               SWP_NOZORDER | SWP_NOACTIVATE);
    }
    pos += length + Along(m_cxGap, m_cyGap);
  }
  if (batch) EndDeferWindowPos(batch);
  // With a null device context the bars are only invalidated; OnPaint draws them later.
  DrawAllSplitBars(nullptr, inside.right, inside.bottom);
}

// Scales the ideals to the new size, then hands out the space from the first pane to the last.
// With gap 7, two panes of 200 and 200 and a size of 414 with rescale set, the factor is 414 /
// 407, giving ideals of 203. The first pane gets 203, the gap 7 and the last pane the remaining
// 204.
void BCSplitterWnd::LayoutPanes(int count, int size, int gap, BOOL rescale) {
  if (count <= 0 || count > m_nCapacity) return;
  PaneRecord* rec = m_pRecords.get();
  int left = size < 0 ? 0 : size;
  if (size > 0) {
    long long sum = 0;
    for (int i = 0; i < count; ++i) sum += rec[i].current;
    double whole = static_cast<double>(sum) + static_cast<double>(count - 1) * gap;
    // When all current lengths are 0 there is nothing to scale from, and the ideals are used as
    // they stand. SetOrientation relies on this.
    if (sum != 0 && whole != 0) {
      double f = size / whole;
      // With rescale set the lengths on screen are scaled; otherwise the ideals that a caller or a
      // drag has just set.
      for (int i = 0; i < count; ++i) rec[i].ideal = Truncate((rescale ? rec[i].current : rec[i].ideal) * f);
    }
  }
  for (int i = 0; i < count - 1; ++i) {
    // A pane whose ideal is below its minimum is closed entirely, not held at the minimum.
    if (rec[i].ideal < rec[i].minimum) rec[i].ideal = 0;
    rec[i].current = rec[i].ideal;
  }
  rec[count - 1].current = INT_MAX;  // the last takes what is left
  int border = Along(m_cxPaneBorder, m_cyPaneBorder);
  for (int i = 0; i < count; ++i) {
    // Once the space is used up, every later pane is closed.
    if (left == 0) {
      rec[i].current = 0;
      continue;
    }
    // Too little is left for this pane's minimum, so it closes and the pane before it takes the
    // rest. With gap 7, border 2, size 207, a first pane of 190 and a minimum of 50 for the
    // second, 10 is left after the gap. The first pane becomes 190 + 10 + 2 = 202.
    if (left < rec[i].minimum && i > 0) {
      rec[i].current = 0;
      rec[i - 1].current += left + border;
      left = 0;
    } else if (rec[i].current != 0) {
      if (left < rec[i].current) {
        rec[i].current = left;
        left = 0;
      } else {
        left -= rec[i].current;
      }
    }
    if (i == count - 1) continue;
    if (left > gap) {
      left -= gap;
    } else {
      // There is no room for a full gap and another pane, so this pane takes the rest and gives
      // back gap less border. With gap 7, border 2 and size 207, a pane of 203 has 4 left, grows
      // to 207 and ends at 202.
      rec[i].current += left;
      // The test keeps the length above 0 after the subtraction.
      if (rec[i].current > gap - border) rec[i].current -= gap - border;
      left = 0;
    }
  }
}

// Drawing

void BCSplitterWnd::DrawAllSplitBars(CDC* dc, int insideRight, int insideBottom) {
  if (!m_pRecords) return;
  CRect client;
  GetClientRect(&client);
  int inside = Along(m_cxInsideBorder, m_cyInsideBorder);
  int bar = Along(m_cxBarSize, m_cyBarSize);
  if (m_nPanes >= 2) {
    int sum = 0;
    for (int i = 0; i < m_nPanes - 1; ++i) {
      sum += m_pRecords[i].current;
      // With an inside border of 2, bars of 7 and panes of 200, the bars start at 202 and 409.
      int start = inside + sum + i * bar;
      // Bars past the inside edge belong to closed panes at the end.
      if (start > (SideBySide() ? insideRight : insideBottom)) break;
      CRect r = SideBySide() ? CRect(start, client.top, start + bar, client.bottom)
                             : CRect(client.left, start, client.right, start + bar);
      OnDrawSplitter(dc, splitBar, r);
    }
  }
  if (!m_bNewLook) return;
  int start = Along(client.left, client.top);
  int gap = Along(m_cxGap, m_cyGap);
  for (int i = 0; i < m_nPanes; ++i) {
    // The frame reaches past its pane by the inside border at both ends. With a border of 2, a
    // pane from 2 to 202 gets a frame from 0 to 204. It overlaps the bar beside it, so the frames
    // must be drawn after the bars.
    int length = m_pRecords[i].current + 2 * inside;
    CRect r = SideBySide() ? CRect(start, client.top, start + length, client.bottom)
                           : CRect(client.left, start, client.right, start + length);
    OnDrawSplitter(dc, splitBorder, r);
    start += m_pRecords[i].current + gap;
  }
}

void BCSplitterWnd::OnDrawSplitter(CDC* dc, ESplitType type, const CRect& rect) {
  if (!dc) {
    // The panes themselves are not invalidated, which spares them a repaint at each layout.
    RedrawWindow(m_hWnd, &rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
    return;
  }
  CRect r = rect;
  if (type == splitBar) {
    if (!m_bNewLook) {
      dc->Draw3dRect(&r, m_clrBtnHilite, m_clrBtnShadow);
      r.DeflateRect(1, 1);
    }
    dc->FillSolidRect(&r, m_clrBtnFace);
    return;
  }
  // Two nested one-pixel rectangles, dark at the top left and light at the bottom right, make the
  // pane look sunken.
  dc->Draw3dRect(&r, m_clrBtnShadow, m_clrBtnHilite);
  r.DeflateRect(1, 1);
  dc->Draw3dRect(&r, m_clrWindowFrame, m_clrBtnFace);
}

void BCSplitterWnd::OnInvertTracker(const CRect& rect) {
  CClientDC dc(this);
  CBrush* old = dc.SelectObject(AfxGetHalftoneBrush());
  // PATINVERT combines the pattern with the screen by exclusive or, so a second call with the same
  // rectangle erases the tracker. Calls must therefore come in pairs, with no painting over the
  // tracker in between.
  dc.PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
  if (old) dc.SelectObject(old);
}

void BCSplitterWnd::OnPaint() {
  // Made even when there are no panes, because it validates the update region; without it WM_PAINT
  // would keep coming.
  CPaintDC dc(this);
  if (m_nPanes == 0) return;
  CRect inside;
  GetInsideRect(inside);
  DrawAllSplitBars(&dc, inside.right, inside.bottom);
}

// Hit testing and the cursor

int BCSplitterWnd::HitTest(CPoint point) const {
  if (m_nPanes < 2) return 0;
  CRect inside;
  GetInsideRect(inside);
  int pos = SideBySide() ? inside.left : inside.top;
  int gap = Along(m_cxGap, m_cyGap);
  for (int i = 0; i < m_nPanes - 1; ++i) {
    // Bar i follows pane i. With the inside starting at 2 and a first pane of 200, positions 202
    // to 208 hit the first bar.
    pos += m_pRecords[i].current;
    CRect r = SideBySide() ? CRect(pos, inside.top, pos + gap, inside.bottom)
                           : CRect(inside.left, pos, inside.right, pos + gap);
    if (r.PtInRect(point)) return kFirstBarHit + i;
    pos += gap;
  }
  return 0;
}

void BCSplitterWnd::SetSplitCursor(int hit) {
  if (!Draggable(hit)) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return;
  }
  UINT id = SideBySide() ? IDC_SPLIT_SIDE : IDC_SPLIT_STACKED;
  // The cache is shared by all splitters, so the lookup and the exchange of cursors happen under
  // one lock.
  AfxLockGlobals(CRIT_SPLITTERWND);
  SplitCursorCache& cache = g_splitCursor;
  if (id == cache.id && cache.current) {
    SetCursor(cache.current);
  } else {
    HCURSOR previous = cache.loaded;
    HCURSOR cursor = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(id));
    // Only a cursor loaded from the program's resources is remembered for destruction. The system
    // cursor used as a fallback must not be destroyed.
    cache.loaded = cursor;
    if (!cursor) cursor = LoadCursor(nullptr, SideBySide() ? IDC_SIZEWE : IDC_SIZENS);
    cache.id = id;
    cache.current = cursor;
    SetCursor(cursor);
    // Destroyed only after its successor is set, so that the cursor in use is not the one
    // destroyed.
    if (previous) DestroyCursor(previous);
  }
  AfxUnlockGlobals(CRIT_SPLITTERWND);
}

LRESULT BCSplitterWnd::OnSetCursor(WPARAM wParam, LPARAM lParam) {
  // Over the client area OnMouseMove chooses the cursor, so default handling must not replace it.
  if (reinterpret_cast<HWND>(wParam) == m_hWnd && LOWORD(lParam) == HTCLIENT && !m_bTracking) return TRUE;
  return Default();
}

// Dragging a bar

void BCSplitterWnd::GetHitRect(int hit, CRect& tracker) {
  // Sets the tracker, its limits along the split and the pointer offset. In the new look, with
  // panes of 200 and 200, the first bar has start 2 and pos 2 + 200 + 1 = 203. The thickness is 7
  // - 4 + 1 = 4, so the tracker runs from 203 to 207, and its limits are 2 and 403.
  int i = hit > kFirstBarHit ? hit - kFirstBarHit : 0;
  CRect inside;
  GetInsideRect(inside);
  int border = Along(m_cxInsideBorder, m_cyInsideBorder);
  int crossBorder = Along(m_cyInsideBorder, m_cxInsideBorder);
  int crossExtent = SideBySide() ? inside.Height() : inside.Width();
  int gap = Along(m_cxGap, m_cyGap);
  int start = border;
  for (int j = 0; j < i; ++j) start += CurrentAt(j) + gap;
  int extra = m_bNewLook ? 1 : 0;
  int pos = start + CurrentAt(i) + extra;
  int thickness = Along(m_cxBarSize, m_cyBarSize) - 2 * border + extra;
  int limitEnd = pos + CurrentAt(i + 1);
  if (SideBySide()) {
    tracker = CRect(pos, crossBorder, pos + thickness, crossBorder + crossExtent);
    m_rectLimit.left = start;
    m_rectLimit.right = limitEnd;
    m_ptTrackOffset = CPoint(-(thickness / 2), 0);
  } else {
    tracker = CRect(crossBorder, pos, crossBorder + crossExtent, pos + thickness);
    m_rectLimit.top = start;
    m_rectLimit.bottom = limitEnd;
    m_ptTrackOffset = CPoint(0, -(thickness / 2));
  }
}

void BCSplitterWnd::StartTracking(int hit) {
  if (hit == 0) return;
  // Fills all four limits. GetHitRect then narrows the two along the split, so this call has to
  // come first.
  GetInsideRect(m_rectLimit);
  GetHitRect(hit, m_rectTracker);
  // With the capture, mouse moves outside the window still reach the drag; with the focus, Enter
  // and Escape do.
  SetCapture(m_hWnd);
  SetFocus(m_hWnd);
  // Nothing pending may paint over the tracker once it is drawn.
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  m_bTracking = TRUE;
  OnInvertTracker(m_rectTracker);
  m_htTrack = hit;
  SetSplitCursor(hit);
}

void BCSplitterWnd::StopTracking(BOOL accept) {
  if (!m_bTracking) return;
  // Cleared first: giving up the capture may bring a mouse move, which
  // must not stop the drag a second time.
  m_bTracking = FALSE;
  ReleaseCapture();
  // The second inversion removes the tracker from the screen, whether or not the new position is
  // accepted.
  OnInvertTracker(m_rectTracker);
  // In the new look this takes back the one pixel that GetHitRect added: a tracker at 203 becomes
  // 202, which is 200 in a frameless pane starting at 2. An unmoved bar thus leaves the sizes
  // alone.
  m_rectTracker.OffsetRect(-1, -1);
  if (accept && Draggable(m_htTrack)) {
    TrackSize(SideBySide() ? m_rectTracker.left : m_rectTracker.top, m_htTrack - kFirstBarHit);
    RecalcLayout(FALSE);
  }
}

// The position is taken in pane i's client coordinates: a pane with a
// frame comes out smaller than the tracker by the frame's width.
void BCSplitterWnd::TrackSize(int position, int index) {
  // The last pane has no bar after it and no neighbour to trade space with.
  if (index < 0 || index + 1 >= m_nPanes) return;
  CWnd* pane = GetPane(index);
  if (!pane) return;
  POINT p = SideBySide() ? POINT{position, 0} : POINT{0, position};
  MapWindowPoints(m_hWnd, pane->m_hWnd, &p, 1);
  int q = Along(p);
  PaneRecord* rec = m_pRecords.get();
  // The next pane gains what this one gives up, so the other panes keep their sizes. Moving the
  // bar between 200 and 200 to 150 gives the next pane 200 + 200 - 150 = 250.
  if (q != rec[index].current) rec[index + 1].ideal = rec[index + 1].current + rec[index].current - q;
  rec[index].ideal = q;
}

void BCSplitterWnd::OnMouseMove(UINT, CPoint point) {
  // If another window has taken the capture, the drag is given up. Without a drag StopTracking
  // returns at once.
  if (GetCapture() != m_hWnd) StopTracking(FALSE);
  if (!m_bTracking) {
    SetSplitCursor(HitTest(point));
    return;
  }
  // Shifts the point by half the tracker's thickness, so that the tracker is centred on the
  // pointer.
  point.Offset(m_ptTrackOffset.x, m_ptTrackOffset.y);
  point.x = Clamp(point.x, m_rectLimit.left, m_rectLimit.right - 1);
  point.y = Clamp(point.y, m_rectLimit.top, m_rectLimit.bottom - 1);
  if (!Draggable(m_htTrack)) return;
  int along = Along(point);
  int start = SideBySide() ? m_rectTracker.left : m_rectTracker.top;
  // An unchanged position needs no redraw, which avoids flicker.
  if (along == start) return;
  // Erases the tracker at its old place; it must be inverted again there before the rectangle
  // moves.
  OnInvertTracker(m_rectTracker);
  if (SideBySide())
    m_rectTracker.OffsetRect(along - start, 0);
  else
    m_rectTracker.OffsetRect(0, along - start);
  OnInvertTracker(m_rectTracker);
}

void BCSplitterWnd::OnLButtonDown(UINT, CPoint point) {
  if (!m_bTracking) StartTracking(HitTest(point));
}

void BCSplitterWnd::OnLButtonUp(UINT, CPoint) { StopTracking(TRUE); }

LRESULT BCSplitterWnd::OnCancelMode(WPARAM, LPARAM) {
  StopTracking(FALSE);
  return 0;
}

LRESULT BCSplitterWnd::OnKeyDown(WPARAM wParam, LPARAM) {
  // An arrow key moves 16 pixels, or 1 with Ctrl held for fine placing.
  int step = GetKeyState(VK_CONTROL) < 0 ? 1 : 16;
  int dx = 0, dy = 0;
  switch (wParam) {
    case VK_RETURN: StopTracking(TRUE); return 0;
    case VK_ESCAPE: StopTracking(FALSE); return 0;
    case VK_LEFT: dx = -step; break;
    case VK_RIGHT: dx = step; break;
    case VK_UP: dy = -step; break;
    case VK_DOWN: dy = step; break;
    default: return Default();
  }
  if (Draggable(m_htTrack)) {
    if (SideBySide())
      dy = 0;
    else
      dx = 0;
  }
  // The keys move the real pointer. SetCursorPos then causes a mouse move, and during a drag
  // OnMouseMove shifts the tracker as it would for the mouse.
  POINT p;
  GetCursorPos(&p);
  p.x += dx;
  p.y += dy;
  // m_rectLimit is in client coordinates, so the point is converted for the clamping and back
  // again.
  ScreenToClient(m_hWnd, &p);
  p.x = Clamp(p.x, m_rectLimit.left, m_rectLimit.right - 1);
  p.y = Clamp(p.y, m_rectLimit.top, m_rectLimit.bottom - 1);
  ClientToScreen(m_hWnd, &p);
  SetCursorPos(p.x, p.y);
  return 0;
}

// Adding and removing panes

void BCSplitterWnd::AddPane(CWnd* wnd, int position) {
  // Nothing happens when the capacity given to Create is used up, and the window keeps its parent.
  if (!wnd || !m_pRecords || m_nPanes >= m_nCapacity) return;
  int n = m_nPanes;
  if (position < 0 || position > n) position = n;
  PaneRecord* rec = m_pRecords.get();
  int share;
  if (n > 0) {
    int sum = SumOfCurrents();
    // The new pane gets an equal share and the others shrink in proportion. Adding a second pane
    // to one of 407 gives a share of 407 / 2 = 203 and leaves the first an ideal of 204. With gap
    // 7 the layout then scales both by 407 / 414 and places 200 and 200.
    share = sum / (n + 1);
    if (sum != 0)
      for (int i = 0; i < n; ++i) rec[i].ideal = Truncate(rec[i].ideal * (static_cast<double>(sum) - share) / sum);
  } else {
    CRect inside;
    GetInsideRect(inside);
    share = Along(inside.Width(), inside.Height());
    if (share < 0) share = 0;
  }
  ++m_nPanes;
  // Runs from the last pane down, so that each id is free before the pane below moves up to it.
  // Going upwards, two panes would share an id and GetPane could find the wrong one.
  for (int i = n; i > position; --i) {
    rec[i].ideal = rec[i - 1].ideal;
    rec[i].current = rec[i - 1].current;
    if (CWnd* moved = GetPane(i - 1)) SetWindowLong(moved->m_hWnd, GWLP_ID, static_cast<LONG>(kFirstPaneId + i));
  }
  rec[position].ideal = share;
  // The pane has no length on screen yet, so it adds nothing to the sum that LayoutPanes scales
  // by.
  rec[position].current = 0;
  ::SetParent(wnd->m_hWnd, m_hWnd);
  SetWindowLong(wnd->m_hWnd, GWLP_ID, static_cast<LONG>(kFirstPaneId + position));
  if (m_nPanes >= 2)
    RecalcLayout(FALSE);
  else
    rec[0].current = share;  // placed by the next size change
}

void BCSplitterWnd::RemoveFromNumbering(int index) {
  // Runs upwards, so that each pane takes the id its predecessor has just given up.
  for (int i = index + 1; i < m_nPanes; ++i)
    if (CWnd* later = GetPane(i)) SetWindowLong(later->m_hWnd, GWLP_ID, static_cast<LONG>(kFirstPaneId + i - 1));
  --m_nPanes;
  RecalcLayout(TRUE);
}

void BCSplitterWnd::MoveFocusOff(int index) {
  int active = -1;
  // Must run before the renumbering, while the index still names this pane. The focus goes to the
  // next pane, or from the last one to the first.
  if (GetActivePane(&active) && active == index && m_nPanes >= 2)
    SetActivePane(index + 1 < m_nPanes ? index + 1 : 0, nullptr);
}

void BCSplitterWnd::DeletePane(int index) {
  if (index < 0 || index >= m_nPanes) return;
  MoveFocusOff(index);
  // The window goes first, so that its id is free when the later panes move down.
  DestroyPane(index);
  RemoveFromNumbering(index);
}

CWnd* BCSplitterWnd::DetachPane(int index) {
  if (index < 0 || index >= m_nPanes) return nullptr;
  MoveFocusOff(index);
  CWnd* wnd = GetPane(index);
  if (!wnd) return nullptr;
  HWND hwnd = wnd->m_hWnd;
  // Hides the window from GetPane while the others are renumbered and laid out. It is neither
  // destroyed nor given a new parent here, so the caller receives it still as a child of the
  // splitter.
  m_hDetached = hwnd;
  RemoveFromNumbering(index);
  m_hDetached = nullptr;
  return CWnd::FromHandle(hwnd);
}

void BCSplitterWnd::DestroyPane(int index) {
  CWnd* pane = GetPane(index);
  if (!pane) return;
  int active = -1;
  // Moves the focus on before the window that holds it is destroyed.
  if (GetActivePane(&active) && active == index) ActivateNext(FALSE);
  pane->DestroyWindow();
}

BOOL BCSplitterWnd::DeletePaneWindow(CWnd* wnd) {
  int index = -1;
  // Refuses null and any window that is not a direct child with a pane id.
  if (!IsChildPane(wnd, &index)) return FALSE;
  DeletePane(index);
  return TRUE;
}

// Focus

CWnd* BCSplitterWnd::GetActivePane(int* index) const {
  // Only a pane that has the focus itself counts. When a control inside a pane has it, the result
  // is null and the index -1.
  CWnd* focus = CWnd::FromHandle(GetFocus());
  if (focus && IsChildPane(focus, index)) return focus;
  if (index) *index = -1;
  return nullptr;
}

void BCSplitterWnd::SetActivePane(int index, CWnd* wnd) {
  // A window given by the caller takes precedence over the index.
  if (!wnd) wnd = GetPane(index);
  if (wnd) SetFocus(wnd->m_hWnd);
}

BOOL BCSplitterWnd::CanActivateNext() const { return GetActivePane(nullptr) && m_nPanes >= 2; }

void BCSplitterWnd::ActivateNext(BOOL previous) {
  int index = -1;
  if (!GetActivePane(&index)) return;
  // Wraps round at both ends: back from pane 0 leads to the last pane, on from the last to pane 0.
  if (previous)
    index = index == 0 ? m_nPanes - 1 : index - 1;
  else
    index = index + 1 >= m_nPanes ? 0 : index + 1;
  SetActivePane(index, nullptr);
}

// Sizes set by the caller

void BCSplitterWnd::SetOrientation(int orientation) {
  bool changed = orientation != m_nOrientation;
  m_nOrientation = orientation;
  if (!changed || m_nPanes < 2) return;
  CRect inside;
  GetInsideRect(inside);
  // The gaps are taken off before dividing: 414 with two panes and a gap of 7 gives (414 - 7) / 2
  // = 203 each, and the last pane later takes the odd pixel.
  int share = (Along(inside.Width(), inside.Height()) - (m_nPanes - 1) * Along(m_cxGap, m_cyGap)) / m_nPanes;
  for (int i = 0; i < m_nPanes; ++i) {
    m_pRecords[i].ideal = share;
    // The old lengths belong to the other axis. Zeroing them makes LayoutPanes use the new ideals
    // unscaled.
    m_pRecords[i].current = 0;
  }
  RecalcLayout(FALSE);
}

void BCSplitterWnd::SetPaneSize(int index, int ideal, int minimum) {
  if (index < 0 || index >= m_nPanes) return;
  PaneRecord* rec = m_pRecords.get();
  rec[index].ideal = ideal;
  rec[index].minimum = minimum;
  long long others = 0;
  for (int j = 0; j < m_nPanes; ++j)
    if (j != index) others += rec[j].current;
  // The other panes share what is left in proportion to their current lengths. With 100, 100 and
  // 200, setting the first to 160 leaves 300 + 100 - 160 = 240, so the others get 80 and 160. When
  // they are all closed there is no proportion to keep.
  if (others > 0) {
    double wanted = static_cast<double>(others) + rec[index].current - ideal;
    for (int j = 0; j < m_nPanes; ++j)
      if (j != index) rec[j].ideal = Truncate(rec[j].current * wanted / static_cast<double>(others));
  }
  RecalcLayout(FALSE);
}

void BCSplitterWnd::Equalize() {
  if (m_nPanes == 0) return;
  int sum = SumOfCurrents();
  // Lengths of 100 and 300 give each pane an ideal of 200. With a sum of 0 the ideals stay as they
  // were.
  if (sum != 0)
    for (int i = 0; i < m_nPanes; ++i) m_pRecords[i].ideal = sum / m_nPanes;
  RecalcLayout(FALSE);
}

// Messages

LRESULT BCSplitterWnd::OnNcCreate(WPARAM, LPARAM lParam) {
  if (!Default()) return FALSE;
  const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
  if (HWND parent = cs ? cs->hwndParent : nullptr) {
    LONG ex = GetWindowLong(parent, GWL_EXSTYLE);
    if (ex & WS_EX_CLIENTEDGE) {
      // Takes the sunken edge off the parent. The window caches its frame, so SWP_FRAMECHANGED is
      // needed for the new style to show.
      SetWindowLong(parent, GWL_EXSTYLE, ex & ~static_cast<LONG>(WS_EX_CLIENTEDGE));
      ::SetWindowPos(parent, nullptr, 0, 0, 0, 0,
                     SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return TRUE;
}

void BCSplitterWnd::OnSize(UINT type, int cx, int cy) {
  // A layout at size 0 would set every current length to 0 and lose the proportions, so minimised
  // and empty sizes are skipped.
  if (type != SIZE_MINIMIZED && cx > 0 && cy > 0) RecalcLayout(TRUE);
  Default();
}

LRESULT BCSplitterWnd::OnDisplayChange(WPARAM, LPARAM) {
  if (IsWindowVisible() && !IsIconic()) RecalcLayout(TRUE);
  return 1;
}

LRESULT BCSplitterWnd::OnSysColorChange(WPARAM, LPARAM) {
  // The colours are cached, so they must be read again for later painting to use the new ones.
  LoadColors();
  return 0;
}

CWnd* BCSplitterWnd::GetSizingParent() {
  if (!m_bNewLook) return nullptr;
  // Looks for the window to resize: the splitter itself if it has a sizing frame, otherwise its
  // parent.
  CWnd* wnd = (GetWindowLong(m_hWnd, GWL_STYLE) & WS_THICKFRAME) ? this : GetParent();
  if (!wnd) return nullptr;
  LONG style = GetWindowLong(wnd->m_hWnd, GWL_STYLE);
  // A maximised window cannot be sized by its corner.
  if (!(style & WS_THICKFRAME) || (style & WS_MAXIMIZE)) return nullptr;
  CRect mine, theirs;
  GetClientRect(&mine);
  wnd->GetClientRect(&theirs);
  POINT a{mine.right, mine.bottom}, b{theirs.right, theirs.bottom};
  ClientToScreen(m_hWnd, &a);
  ClientToScreen(wnd->m_hWnd, &b);
  // Only when both client areas end at the same screen point does the splitter's corner stand for
  // the window's corner.
  return (a.x == b.x && a.y == b.y) ? wnd : nullptr;
}

LRESULT BCSplitterWnd::OnSysCommandMessage(WPARAM wParam, LPARAM lParam) {
  // Windows uses the low four bits of the command internally, so they are masked off before the
  // comparison.
  if ((wParam & 0xFFF0) == SC_SIZE)
    if (CWnd* sizing = GetSizingParent()) return sizing->SendMessage(WM_SYSCOMMAND, wParam, lParam);
  return Default();
}

BOOL BCSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  // Commands from the panes that are not handled here go on to the frame, and they count as
  // handled even when there is no frame.
  if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(WM_COMMAND, wParam, lParam);
  return TRUE;
}

BOOL BCSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (CWnd::OnWndMsg(WM_NOTIFY, wParam, lParam, result)) return TRUE;
  CFrameWnd* frame = GetParentFrame();
  // Without a frame the notification is reported as unhandled and *result is not set from a reply.
  if (!frame) return FALSE;
  *result = frame->SendMessage(WM_NOTIFY, wParam, lParam);
  return TRUE;
}

BOOL BCSplitterWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY) return OnNotify(wParam, lParam, result);
  return CWnd::OnWndMsg(message, wParam, lParam, result);
}
