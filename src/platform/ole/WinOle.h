#pragma once
// Drag and drop inside the program: the data formats and effects, the
// registry of drop targets by window, and DoDragDrop's modal loop.
//
// The loop runs on the thread that calls it, like the move and size loop:
// it takes the mouse (capture), reads the input of its thread's queue (the
// display backend's, or the headless desktop's script) and serves every
// other message meanwhile. Before it drags at all it waits for the
// pointer to leave the start rectangle (SM_CXDRAG x SM_CYDRAG around the
// pointer, or the caller's) or for the drag delay (200 ms on the platform
// clock) with the button still down; a release before that is a plain
// click and ends the call at once with DROPEFFECT_NONE. While dragging,
// the window under the pointer, or its nearest ancestor with a registered
// target, is asked (enter, over on each move, leave); the release drops
// when the last answer was an effect the source allows, Esc or a press
// of another button cancels. Points given to targets are in the target
// window's client coordinates.
#include <cstdint>
#include <vector>

#include "platform/system/WinClipboard.h"

typedef WORD CLIPFORMAT;
typedef DWORD DROPEFFECT;

#define DROPEFFECT_NONE 0u
#define DROPEFFECT_COPY 1u
#define DROPEFFECT_MOVE 2u
#define DROPEFFECT_LINK 4u
#define DROPEFFECT_SCROLL 0x80000000u

#ifndef CF_HDROP
#define CF_HDROP 15
#endif

#define TYMED_NULL 0u
#define TYMED_HGLOBAL 1u
#define DVASPECT_CONTENT 1u

struct FORMATETC {
  CLIPFORMAT cfFormat;
  void* ptd;
  DWORD dwAspect;
  LONG lindex;
  DWORD tymed;
};
typedef FORMATETC* LPFORMATETC;

struct STGMEDIUM {
  DWORD tymed;
  HGLOBAL hGlobal;
  void* pUnkForRelease;
};
typedef STGMEDIUM* LPSTGMEDIUM;

namespace platform {

// What a drag offers: its formats, and a block of one of them, which the
// caller owns (GlobalFree), or null when the source renders nothing.
class DragData {
 public:
  virtual ~DragData() = default;
  virtual std::vector<CLIPFORMAT> Formats() const = 0;
  virtual bool Offers(CLIPFORMAT format) const = 0;
  virtual HGLOBAL Render(CLIPFORMAT format) = 0;
};

// A window's drop target (the class library's COleDropTarget adapts to it).
class DropTargetSite {
 public:
  virtual ~DropTargetSite() = default;
  virtual DROPEFFECT DragEnter(HWND window, DragData* data, DWORD keyState, POINT client) = 0;
  virtual DROPEFFECT DragOver(HWND window, DragData* data, DWORD keyState, POINT client) = 0;
  virtual void DragLeave(HWND window) = 0;
  virtual bool Drop(HWND window, DragData* data, DROPEFFECT effect, POINT client) = 0;
};

// One target per window; false when the window has one or is not a window.
bool RegisterDropTarget(HWND window, DropTargetSite* site);
void RevokeDropTarget(HWND window);

// DoDragDrop's loop; answers the effect of the drop, or DROPEFFECT_NONE for
// a click, a cancel or a refused drop.
DROPEFFECT RunDragLoop(DragData* data, DROPEFFECT allowed, const RECT* startRect);

// Whether a drag loop runs on the calling thread now.
bool DragLoopRunning();

}  // namespace platform
