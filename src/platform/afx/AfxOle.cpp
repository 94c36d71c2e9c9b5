/*
 * Carries drag data as global memory blocks from a source to a target. A COleDataSource keeps one
 * entry per format, either a ready block or a null that means render on request, and hands itself
 * to the drag loop as the DragData. The private COleDropTarget callbacks wrap that DragData in a
 * COleDataObject on the stack and pass it to the overridable handlers. A block requested through
 * that object comes from Render, which copies a ready block or goes through OnRenderData.
 */
#include "platform/afx/AfxOle.h"

#include <cstring>

BOOL AfxOleInit() { return TRUE; }

void AfxEnableControlContainer() {}

namespace {

HGLOBAL CopyBlock(HGLOBAL block) {
  size_t size = GlobalSize(block);
  if (!block || size == 0) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!copy) return nullptr;
  void* to = GlobalLock(copy);
  void* from = GlobalLock(block);
  if (to && from) std::memcpy(to, from, size);
  GlobalUnlock(block);
  GlobalUnlock(copy);
  return copy;
}

// Every format is described the same way: full content, all of it (-1), in a global memory block.
FORMATETC FormatOf(CLIPFORMAT format) { return FORMATETC{format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

}  // namespace

// The data object.

void COleDataObject::BeginEnumFormats() {
  // The list is a snapshot, so formats added to the source later do not show up until the next
  // call. Before the first call it is empty and GetNextFormat answers FALSE at once.
  m_formats = m_data ? m_data->Formats() : std::vector<CLIPFORMAT>{};
  m_next = 0;
}

BOOL COleDataObject::GetNextFormat(LPFORMATETC format) {
  if (!format || m_next >= m_formats.size()) return FALSE;
  *format = FormatOf(m_formats[m_next++]);
  return TRUE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format, LPFORMATETC) {
  return m_data && m_data->Offers(format) ? TRUE : FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, LPFORMATETC) {
  return m_data && m_data->Offers(format) ? m_data->Render(format) : nullptr;
}

// The medium is filled in on failure too, with TYMED_NULL and a null block. On success the block
// is the caller's to free.
BOOL COleDataObject::GetData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc) {
  if (!medium) return FALSE;
  HGLOBAL block = GetGlobalData(format, formatEtc);
  *medium = STGMEDIUM{block ? TYMED_HGLOBAL : TYMED_NULL, block, nullptr};
  return block ? TRUE : FALSE;
}

// The data source.

COleDataSource::~COleDataSource() { Empty(); }

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL block, LPFORMATETC) {
  // Replacing an entry in place keeps each format unique, which lets Render stop at the first
  // match and Formats list no duplicates.
  for (Entry& e : m_entries)
    if (e.format == format) {
      if (e.block) GlobalFree(e.block);
      e.block = block;
      return;
    }
  m_entries.push_back(Entry{format, block});
}

void COleDataSource::DelayRenderData(CLIPFORMAT format, LPFORMATETC) {
  for (Entry& e : m_entries)
    if (e.format == format) {
      if (e.block) GlobalFree(e.block);
      // The null turns a ready entry into a delayed one, so the next Render calls OnRenderData
      // instead of copying.
      e.block = nullptr;
      return;
    }
  m_entries.push_back(Entry{format, nullptr});
}

void COleDataSource::Empty() {
  for (Entry& e : m_entries)
    if (e.block) GlobalFree(e.block);
  m_entries.clear();
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD effects, LPCRECT startDrag, COleDropSource*) {
  return platform::RunDragLoop(this, effects, startDrag);
}

BOOL COleDataSource::OnRenderData(LPFORMATETC format, LPSTGMEDIUM medium) {
  if (!format || !medium || !(format->tymed & TYMED_HGLOBAL)) return FALSE;
  HGLOBAL block = nullptr;
  // Success without a block counts as failure, so a TRUE from here comes with a block.
  if (!OnRenderGlobalData(format, &block) || !block) return FALSE;
  *medium = STGMEDIUM{TYMED_HGLOBAL, block, nullptr};
  return TRUE;
}

BOOL COleDataSource::OnRenderGlobalData(LPFORMATETC, HGLOBAL*) { return FALSE; }

std::vector<CLIPFORMAT> COleDataSource::Formats() const {
  std::vector<CLIPFORMAT> formats;
  for (const Entry& e : m_entries) formats.push_back(e.format);
  return formats;
}

bool COleDataSource::Offers(CLIPFORMAT format) const {
  for (const Entry& e : m_entries)
    if (e.format == format) return true;
  return false;
}

HGLOBAL COleDataSource::Render(CLIPFORMAT format) {
  for (const Entry& e : m_entries) {
    if (e.format != format) continue;
    // The source keeps its own block and frees it in Empty, while the target frees what it
    // receives; handing out the original would free it twice.
    if (e.block) return CopyBlock(e.block);
    FORMATETC etc = FormatOf(format);
    STGMEDIUM medium{TYMED_NULL, nullptr, nullptr};
    if (!OnRenderData(&etc, &medium)) return nullptr;
    return medium.tymed == TYMED_HGLOBAL ? medium.hGlobal : nullptr;
  }
  return nullptr;
}

// The drop target.

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* window) {
  // One target serves one window at a time; Revoke must come before another Register.
  if (!window || !window->m_hWnd || m_hWnd) return FALSE;
  if (!platform::RegisterDropTarget(window->m_hWnd, this)) return FALSE;
  // Set only after registration succeeds, so Revoke and the destructor undo just what was done.
  m_hWnd = window->m_hWnd;
  return TRUE;
}

void COleDropTarget::Revoke() {
  if (m_hWnd) platform::RevokeDropTarget(m_hWnd);
  m_hWnd = nullptr;
}

// The defaults refuse: no effect while dragging and FALSE on a drop. A derived target overrides
// them to accept data.
DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
void COleDropTarget::OnDragLeave(CWnd*) {}
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }

DROPEFFECT COleDropTarget::DragEnter(HWND window, platform::DragData* data, DWORD keyState, POINT client) {
  // This object lives only for the call, so a handler must not keep the pointer it is given.
  COleDataObject object;
  object.Attach(data);
  return OnDragEnter(CWnd::FromHandle(window), &object, keyState, CPoint(client));
}

DROPEFFECT COleDropTarget::DragOver(HWND window, platform::DragData* data, DWORD keyState, POINT client) {
  COleDataObject object;
  object.Attach(data);
  return OnDragOver(CWnd::FromHandle(window), &object, keyState, CPoint(client));
}

void COleDropTarget::DragLeave(HWND window) { OnDragLeave(CWnd::FromHandle(window)); }

bool COleDropTarget::Drop(HWND window, platform::DragData* data, DROPEFFECT effect, POINT client) {
  COleDataObject object;
  object.Attach(data);
  return OnDrop(CWnd::FromHandle(window), &object, effect, CPoint(client)) != FALSE;
}
