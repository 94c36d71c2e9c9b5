#pragma once
// The contact lists of the main window ("All", "Online" and the owner's
// one-row list): the user list with the mouse (selection, the row menu,
// the default action, the menu on a left click), the keys of the main
// window's contact commands, moving a contact by hand within its group
// and finding the row a dragged URL or file lands on.
#include <memory>

#include "platform/afx/AfxOle.h"
#include "ui/BCUserListBox.h"

class BCContact;

// Posted to the main window with the list kind that took the selection.
#define WM_CLEAR_OTHER_SELECTION (WM_USER + 38)
// Posted to the main window (wParam 1): the simple-mode hint.
#define WM_SHOW_WORK_MODE (WM_USER + 99)
// The menu-on-left-click timer.
constexpr UINT_PTR kClickMenuTimerId = 34567;

constexpr int kAllListKind = 10;
constexpr int kOnlineListKind = 0;
constexpr int kOwnerListKind = 6;

class BCContactListBox;

// Opens the contact menu (short when novice is 1) at a screen point with
// the main window as owner. The popup builders plug in here; until they
// do no menu opens.
typedef void (*BCRowMenuOpener)(BCContactListBox* list, BCContact* contact, POINT screen, int novice);
BCRowMenuOpener SetRowMenuOpener(BCRowMenuOpener opener);

class BCContactListBox : public BCUserListBox {
 public:
  explicit BCContactListBox(int listKind);

  // Where the list's posts and commands go: the main window. Until set,
  // the list's parent.
  void SetNotifyWindow(HWND hwnd) { m_notifyWindow = hwnd; }

  int SelectRecord(BCListItem* record) override;
  void OpenRow(int row);
  int ShowRowMenu();

  // Called by the drop target with screen coordinates.
  int HoverUser(int group, int x, int y);
  int DropUser(DWORD number, int group, const char* displayName, int x, int y);
  BCContact* FindDropTarget(int x, int y, int action);
  void DragLeft();

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  int CompareItem(LPCOMPAREITEMSTRUCT item) override;
  int VKeyToItem(UINT key, UINT caret) override;

  int m_dragging = 0;
  DWORD m_draggedNumber = 0;
  int m_listKind;
  int m_clickPending = 0;
  int m_clickX = 0;
  int m_clickY = 0;
  DWORD m_clickTick = 0;

 protected:
  // Drags the contact out of the list; answers when the drag ends.
  virtual void OfferDrag(BCContact* contact);

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnRButtonUp(UINT flags, CPoint point);
  afx_msg LRESULT OnSysKeyDown(WPARAM key, LPARAM flags);

  HWND NotifyWindow() const;
  void PostClearOtherSelection() const;
  // The row under a screen point (-1 when none).
  int RowAt(POINT screen, BOOL autoScroll) const;
  int RowUnderPointer() const;
  // Selects the row, posting the selection notice when it changed.
  void SelectForDrop(int row);
  void PostAtRow(int row, UINT message, WPARAM wParam);
  static bool MenuLeftClick();

  HWND m_notifyWindow = nullptr;
  std::unique_ptr<COleDropTarget> m_dropTarget;

  DECLARE_MESSAGE_MAP()
};
