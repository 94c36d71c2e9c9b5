#pragma once
// The floating windows: small one-row popups that stay on the desktop and
// show the owner's status (BCOwnerFloatingWnd) or one contact
// (BCContactFloatingWnd). The whole window acts as a title bar: a drag
// moves it (a dotted frame follows the pointer on the screen), a click or
// a right click opens its menu, a double click runs its default action.
// Each window deletes itself once destroyed.
#include <memory>

#include "platform/afx/AfxOle.h"
#include "platform/afx/AfxWnd.h"

class BCContact;
class BCOwner;

// The menus a floating window opens; installed by the menu builders.
// Until then no menu opens.
struct BCFloatingMenus {
  // mode 0: the owner's floating window.
  void (*ShowWindowMenu)(CWnd* owner, int x, int y, int mode) = [](CWnd*, int, int, int) {};
  void (*ShowContactMenu)(CWnd* owner, int x, int y, BCContact* contact, int fromFloating) =
      [](CWnd*, int, int, BCContact*, int) {};
  void (*ShowNoviceContactMenu)(CWnd* owner, int x, int y, BCContact* contact, int fromFloating) =
      [](CWnd*, int, int, BCContact*, int) {};
};
void SetFloatingMenus(const BCFloatingMenus& menus);

constexpr UINT_PTR kContactClickTimer = 34567;
constexpr UINT_PTR kOwnerClickTimer = 34568;
// Past this many pixels in either direction a drag moves the window.
constexpr int kFloatingDragThreshold = 3;

class BCFloatingWnd : public CWnd {
 public:
  BCFloatingWnd();
  ~BCFloatingWnd() override;

  using CWnd::Create;
  // Makes and shows the window at (x, y): alignment 0 centres it on the
  // point, -1 puts its left (top) edge there, another value its right
  // (bottom) edge. Answers 1, or 0 when the window could not be made.
  int Create(int x, int y, int alignX, int alignY, CWnd* parent);

  virtual int GetHeight();
  virtual int GetWidth() = 0;

  bool IsMoving() const { return m_moving != 0; }

 protected:
  void PostNcDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  afx_msg LRESULT OnNcHitTest(WPARAM, LPARAM);
  afx_msg LRESULT OnNcLButtonDown(WPARAM, LPARAM);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg LRESULT OnExitSizeMove(WPARAM, LPARAM);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg LRESULT OnCloseDialog(WPARAM, LPARAM);
  afx_msg LRESULT OnMeasureItem(WPARAM, LPARAM);
  afx_msg LRESULT OnHelp(WPARAM, LPARAM);
  // The menu on a click: with "Menu Left Click" a click that leaves the
  // window in place opens it after the click timer (a double click first
  // cancels it), else a right click opens it at once.
  afx_msg LRESULT OnNcRButtonDown(WPARAM, LPARAM);
  afx_msg LRESULT OnNcLButtonDblClk(WPARAM, LPARAM);
  afx_msg void OnTimer(UINT_PTR id);
  virtual UINT_PTR ClickTimerId() const = 0;
  virtual void OpenMenu(int x, int y) = 0;
  virtual void RunDefaultAction() = 0;

  // The text width of a string in the shared italic font.
  int ItalicTextWidth(const char* text);

  int m_pressX = 0, m_pressY = 0;
  int m_moveDx = 0, m_moveDy = 0;
  int m_moving = 0;
  int m_width = 0, m_height = 0;
  int m_clickPending = 0;
  int m_clickX = 0, m_clickY = 0;
  DWORD m_clickTick = 0;

 private:
  void DrawDragFrame();
  void EndMove(CPoint client);

  DECLARE_MESSAGE_MAP()
};

class BCOwnerFloatingWnd : public BCFloatingWnd {
 public:
  BCOwnerFloatingWnd(BCOwner* owner, int icon);
  int GetWidth() override;
  int GetIcon() const { return m_icon; }

 protected:
  UINT_PTR ClickTimerId() const override { return kOwnerClickTimer; }
  void OpenMenu(int x, int y) override;
  void RunDefaultAction() override;
  afx_msg void OnPaint();
  afx_msg LRESULT OnSetState(WPARAM icon, LPARAM);

 private:
  int m_icon;
  BCOwner* m_owner;

  DECLARE_MESSAGE_MAP()
};

class BCContactFloatingWnd : public BCFloatingWnd {
 public:
  explicit BCContactFloatingWnd(BCContact* contact);
  int GetWidth() override;
  BCContact* GetContact() const { return m_contact; }
  // The contact that a URL (action 4) or files (3) dropped here go to: the
  // window's contact when his list kind accepts the action, else null.
  BCContact* FindDropTarget(int action) const;

 protected:
  UINT_PTR ClickTimerId() const override { return kContactClickTimer; }
  void OpenMenu(int x, int y) override;
  void RunDefaultAction() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);

 private:
  BCContact* m_contact;
  std::unique_ptr<COleDropTarget> m_dropTarget;

  DECLARE_MESSAGE_MAP()
};

// Puts the real floating windows behind the core's OpenFloatingWindow.
// Called at start-up, before any thread starts.
void InstallFloatingWindows();
