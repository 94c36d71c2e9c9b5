#pragma once
// BCAppBarDialog: a window that docks to an edge of the screen as an
// application bar (the desktop's work area gives up the bar's strip),
// floats freely, stays on top, and hides itself after a while without use,
// coming back when the pointer touches its screen edge. It draws a small
// hide button in its caption and owns the tray icon.
//
// Edges: -2 floating, -1 not registered with the shell (hidden or gone),
// 0 left, 1 top, 2 right, 3 bottom.
#include "platform/afx/AfxDialog.h"
#include "ui/BCTrayIcon.h"

#ifndef WM_SETTINGCHANGE
#define WM_SETTINGCHANGE WM_WININICHANGE
#endif

constexpr int kEdgeFloating = -2;
constexpr int kEdgeNone = -1;

// Allowed docking options.
constexpr DWORD kDockLeftRight = 0x01;
constexpr DWORD kDockTopBottom = 0x02;
constexpr DWORD kDockFloatWithCtrl = 0x04;
constexpr DWORD kDockAutoHideFollowsTaskbar = 0x10;
constexpr DWORD kDockOnTopFollowsTaskbar = 0x20;

// The auto-hide count runs on this timer of the window, in 500 ms steps.
constexpr UINT_PTR kAppBarTickTimer = 12345;
constexpr DWORD kAppBarTickMs = 500;
// A slide to a dock takes this long, in steps of the slide timer.
constexpr DWORD kSlideMs = 500;
constexpr UINT_PTR kSlideTimer = 0x5A1D;
constexpr UINT kSlideStepMs = 20;

// The docking state, copied whole (48 bytes).
struct BCAppBarState {
  DWORD size = 48;
  LONG edge = 0;
  DWORD autoHide = 0;
  DWORD alwaysOnTop = 0;
  LONG dockSize[4] = {0, 0, 0, 0};  // left width, top height, right width, bottom height
  RECT floating{};
};
static_assert(sizeof(BCAppBarState) == 48);

// Shows a hidden window without activating it and raises it above the
// other windows; it stays top-most only when it should stay on top.
void BringWindowForward(HWND window, bool stayOnTop);

class BCAppBarDialog : public CDialog {
 public:
  explicit BCAppBarDialog(UINT templateId = 0, CWnd* parent = nullptr);
  ~BCAppBarDialog() override;

  UINT_PTR AppBarMessage(DWORD message, UINT edge, LPARAM lParam, RECT* rect);
  void SetEdge(int edge);
  void ApplyEdge();
  void SetDockOptions(int autoHide, int alwaysOnTop, int edge);
  void SetState(const BCAppBarState& state);
  const BCAppBarState& GetState() const { return m_state; }
  void SetAllowedOptions(DWORD options) { m_options = options; }
  void BringToFront();
  BOOL SetTrayIcon(HICON icon, const char* tip);
  BCTrayIcon* GetTrayIcon() const { return m_tray; }
  int GetEdgeFromPoint(DWORD options, int x, int y) const;
  // The edge for the pointer, where Ctrl held with floating allowed floats.
  int GetEdgeFromCursor() const;
  // Takes the taskbar's auto-hide (bit 0x01) and always-on-top (0x02)
  // where the allowed options say so, for the changed bits.
  void ApplyShellState(DWORD changed, DWORD state);
  int GetDragEdge() const { return m_dragEdge; }
  int GetHiddenEdge() const { return m_hiddenEdge; }
  DWORD GetIdleTime() const { return m_idle; }
  bool IsSliding() const { return m_slideTimer != 0; }

  // The docking state under HKEY_CURRENT_USER keyPath + subkey; loading
  // answers 1 only when every value is there and the state is floating,
  // left or right (else the caller chooses a first placement).
  virtual void SaveState(const char* keyPath, const char* subkey);
  virtual int LoadState(const char* keyPath, const char* subkey);
  // A floating rectangle off the new screen moves back inside it.
  LRESULT OnDisplayChange();

  virtual void OnEdgeChanged(int dragging, int edge);
  virtual void OnFullScreenApp(int on);
  virtual void OnPosChanged();
  virtual void OnStateChange(DWORD changed, DWORD state);
  virtual void OnWindowArrange(int starting);

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg LRESULT OnCreateBar(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDestroyBar(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnWindowPosChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnActivateBar(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEnterSizeMove(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMoving(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnExitSizeMove(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNcHitTest(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNcPaintBar(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNcLButtonDown(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNcMouseMove(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNcLButtonUp(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowBar(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBarTimer(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetMinMaxInfo(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDisplayChanged(WPARAM wParam, LPARAM lParam);

 private:
  void QueryPos(int edge, RECT* rect);
  void SlideTo(const RECT& target);
  void SlideStep();
  void StopSlide();
  // Brings the floating rectangle and the dock widths within the screen;
  // answers whether anything had to change.
  bool FitToScreen();
  RECT CaptionButtonRect() const;
  void DrawCaptionButton(bool pressed);
  bool Registered() const { return m_dragEdge != kEdgeNone || m_state.edge != kEdgeNone; }
  LRESULT OnAppBarNotify(WPARAM wParam, LPARAM lParam);

  DWORD m_idle = 0;
  BCTrayIcon* m_tray = nullptr;
  bool m_largeFonts = false;
  bool m_captionPressed = false;
  DWORD m_shellState = 0;
  BCAppBarState m_state;
  int m_hiddenEdge = kEdgeNone;
  DWORD m_options = 0;
  int m_dragEdge = kEdgeNone;
  // Between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE: the user drags or sizes.
  bool m_sizeMove = false;
  int m_fullScreenApp = 0;
  UINT m_notifyMessage = 0;
  // Timer messages since the edge changed while a DDE notice waits; 0 none.
  int m_ddeNoticeTicks = 0;
  // The slide under way: from where, to where, since when.
  UINT_PTR m_slideTimer = 0;
  RECT m_slideFrom{};
  RECT m_slideTo{};
  DWORD m_slideStart = 0;

  DECLARE_MESSAGE_MAP()
};
