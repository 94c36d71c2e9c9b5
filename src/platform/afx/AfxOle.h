#pragma once
// The class library's OLE: start-up, and drag and drop inside the program
// over the drag loop of ole/WinOle.h. There is no component system under
// it: initialisation always succeeds, the control container has nothing to
// enable, and data objects pass between windows of this process only.
//
// COleDataSource offers formats as ready data (CacheGlobalData: the block
// is the source's from then on) or as delayed data (DelayRenderData: the
// source renders it when a target asks, through OnRenderData, whose
// default calls OnRenderGlobalData). DoDragDrop runs the drag loop and
// answers its effect. COleDataObject is what a target gets: the formats of
// the drag, and copies of their blocks that the caller frees.
// COleDropTarget, registered for a window, is told about drags over it.
#include <map>
#include <vector>

#include "platform/afx/AfxTypes.h"
#include "platform/afx/AfxWnd.h"
#include "platform/ole/WinOle.h"

BOOL AfxOleInit();
void AfxEnableControlContainer();

class COleDataSource;

class COleDataObject {
 public:
  COleDataObject() = default;
  // The data of a drag in progress (the drag loop attaches it).
  void Attach(platform::DragData* data) { m_data = data; }
  void Release() { m_data = nullptr; }

  void BeginEnumFormats();
  BOOL GetNextFormat(LPFORMATETC format);
  BOOL IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
  // A copy of the block, which the caller frees; null when not offered or
  // not rendered.
  HGLOBAL GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
  BOOL GetData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc = nullptr);

 private:
  platform::DragData* m_data = nullptr;
  std::vector<CLIPFORMAT> m_formats;
  size_t m_next = 0;
};

class COleDropSource : public CCmdTarget {};

class COleDataSource : public CCmdTarget, public platform::DragData {
 public:
  COleDataSource() = default;
  ~COleDataSource() override;
  COleDataSource(const COleDataSource&) = delete;
  COleDataSource& operator=(const COleDataSource&) = delete;

  void CacheGlobalData(CLIPFORMAT format, HGLOBAL block, LPFORMATETC formatEtc = nullptr);
  void DelayRenderData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
  // Frees the ready blocks and forgets every format.
  void Empty();
  DROPEFFECT DoDragDrop(DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        LPCRECT startDrag = nullptr, COleDropSource* dropSource = nullptr);

  virtual BOOL OnRenderData(LPFORMATETC format, LPSTGMEDIUM medium);
  virtual BOOL OnRenderGlobalData(LPFORMATETC format, HGLOBAL* block);

  // platform::DragData
  std::vector<CLIPFORMAT> Formats() const override;
  bool Offers(CLIPFORMAT format) const override;
  HGLOBAL Render(CLIPFORMAT format) override;

 private:
  struct Entry {
    CLIPFORMAT format;
    HGLOBAL block;  // null for delayed data
  };
  std::vector<Entry> m_entries;
};

class COleDropTarget : public CCmdTarget, private platform::DropTargetSite {
 public:
  COleDropTarget() = default;
  ~COleDropTarget() override;
  COleDropTarget(const COleDropTarget&) = delete;
  COleDropTarget& operator=(const COleDropTarget&) = delete;

  BOOL Register(CWnd* window);
  void Revoke();

  virtual DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point);
  virtual void OnDragLeave(CWnd* window);
  virtual BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point);

 private:
  DROPEFFECT DragEnter(HWND window, platform::DragData* data, DWORD keyState, POINT client) override;
  DROPEFFECT DragOver(HWND window, platform::DragData* data, DWORD keyState, POINT client) override;
  void DragLeave(HWND window) override;
  bool Drop(HWND window, platform::DragData* data, DROPEFFECT effect, POINT client) override;

  HWND m_hWnd = nullptr;
};
