#pragma once
// Dragging contacts: the private format's block (number, list kind, display
// name), the data source a list drags it out with, and the drop target
// that takes dragged contacts, URLs and files on a list or on a floating
// contact window.
#include <string>

#include "platform/afx/AfxOle.h"

class BCContact;
class BCContactListBox;
class BCContactFloatingWnd;

// Posted to the main window at the end of a contact dropped where files go
// (the desktop): wParam the dragged number, lParam the pointer's screen
// position (x low word, y high word).
#define WM_OPEN_FLOATING_CONTACT (WM_USER + 78)

// The action of a URL (or one Internet shortcut) and of files.
constexpr int kDropUrlAction = 4;
constexpr int kDropFilesAction = 3;

// The private format of a dragged contact, registered on first use when
// start-up has not registered it.
CLIPFORMAT UserClipboardFormat();

struct BCDraggedContact {
  DWORD number = 0;
  int group = 0;
  std::string displayName;
};

// A zero-filled block: number and list kind as 32-bit little-endian words,
// then the display name and its NUL.
HGLOBAL MakeDraggedContactBlock(DWORD number, int group, const char* displayName);
// Reads a block of that layout; false when it is shorter than 9 bytes or
// holds no NUL after the two words.
bool ReadDraggedContact(HGLOBAL block, BCDraggedContact* out);

class BCContactDataSource : public COleDataSource {
 public:
  explicit BCContactDataSource(BCContactListBox* list) : m_list(list) {}
  // Offers the contact, and the files format when a drop where files go
  // may open a floating window for him.
  void Offer(BCContact* contact);

  // The files format is never given: once the button is up, asking for it
  // posts WM_OPEN_FLOATING_CONTACT instead.
  BOOL OnRenderData(LPFORMATETC format, LPSTGMEDIUM medium) override;

 private:
  BCContactListBox* m_list;
};

class BCContactDropTarget : public COleDropTarget {
 public:
  // Positions are in screen coordinates. DropUser and HoverUser answer 0
  // or more when the contact is taken or may be dropped.
  virtual int DropUser(CWnd* window, DWORD number, int group, const char* displayName, int x, int y) = 0;
  virtual int HoverUser(CWnd* window, int group, int x, int y) = 0;
  virtual BCContact* FindDropTarget(CWnd* window, int x, int y, int action) = 0;
  virtual void ClearHover(CWnd* window) = 0;

  DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, CPoint point) override;
  void OnDragLeave(CWnd* window) override;
  BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, CPoint point) override;

 private:
  DROPEFFECT Effect(CWnd* window, COleDataObject* data, CPoint point);
  // The action of the offered URL or files; 0 when there are none.
  int ActionOf(COleDataObject* data) const;

  int m_bookmarkFormat = -1;
};

// The target of a contact list: moves within a group, URLs and files on
// the row under the pointer.
class BCListDropTarget : public BCContactDropTarget {
 public:
  int DropUser(CWnd* window, DWORD number, int group, const char* displayName, int x, int y) override;
  int HoverUser(CWnd* window, int group, int x, int y) override;
  BCContact* FindDropTarget(CWnd* window, int x, int y, int action) override;
  void ClearHover(CWnd* window) override;
};

// The target of a floating contact window: a contact dropped on it is
// taken with nothing done; URLs and files go to its contact.
class BCFloatingDropTarget : public BCContactDropTarget {
 public:
  int DropUser(CWnd*, DWORD, int, const char*, int, int) override { return 0; }
  int HoverUser(CWnd*, int, int, int) override { return 0; }
  BCContact* FindDropTarget(CWnd* window, int x, int y, int action) override;
  void ClearHover(CWnd*) override {}
};
