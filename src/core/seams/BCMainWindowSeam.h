#pragma once
// The main window's seam: what the core asks of the main window.
// Installed whole by ui/BCMainWnd (when the main window is made, and its
// least forms again when it goes); while no main window exists every entry
// does nothing and answers 0.
#include "core/seams/BCSeamTable.h"
#include "platform/kernel/WinTypes.h"

class BCContact;

struct BCMainWindowOps {
  void (*AddContact)(BCContact* contact) = [](BCContact*) {};
  void (*RemoveContact)(BCContact* contact) = [](BCContact*) {};
  void (*ChangeContactKind)(BCContact* contact, int newKind) = [](BCContact*, int) {};
  void (*SelectContact)(BCContact* contact) = [](BCContact*) {};
  void (*RefreshContact)(BCContact* contact) = [](BCContact*) {};
  void (*RebuildLists)() = [] {};
  void (*SetListsSorted)(int sorted) = [](int) {};
  void (*SetListMode)(int mode) = [](int) {};
  void (*ShowAddFriendItems)(int remove) = [](int) {};
  void (*UpdateModeItems)() = [] {};
  void (*ShowStatus)(int code) = [](int) {};
  void (*SetCaption)(const char* text) = [](const char*) {};
  void (*Show)(int command) = [](int) {};
  void (*BringToFront)() = [] {};
  void (*ApplyAutoHide)() = [] {};
  void (*RestorePlacement)(int minimize) = [](int) {};
  void (*SaveWindowState)() = [] {};
  // The saved "Minimized" state read by the last placement.
  int (*IsMinimizedSaved)() = [] { return 0; };
  void (*ExitProgram)() = [] {};
  HWND (*GetRelayWindow)() = [] { return static_cast<HWND>(nullptr); };
  // The modal counter, raised (+1) and lowered (-1) around modal boxes.
  void (*ChangeModalCounter)(int delta) = [](int) {};
  // The screen size that floating windows are clamped to.
  void (*GetScreenSize)(int* width, int* height) = [](int* w, int* h) { *w = 1024, *h = 768; };
  // -- event queues and outbox --
  int (*IsVisible)() = [] { return 0; };
  int (*GetModalCounter)() = [] { return 0; };
  // -- presence, timers and the tray (notify) --
  // A new event's contact moves to the top of his group.
  void (*MoveContactToTop)(BCContact* contact) = [](BCContact*) {};
  // The tray shows the picture (its handle and number) with the tip.
  void (*SetTrayIcon)(HICON icon, int number, const char* tip) = [](HICON, int, const char*) {};
  // -- presence --
  // The lists are drawn again (automatic away ended).
  void (*Redraw)() = [] {};
  // -- launchers --
  // The menu button plays its pictures once through (the add/find window
  // opened). Least form: no button, nothing plays.
  void (*ResetMenuButton)() = [] {};
};

BCMainWindowOps InstallMainWindowOps(const BCMainWindowOps& ops);
const BCMainWindowOps& MainWindowOps();

namespace mainwnd {
inline void AddContact(BCContact* c) { MainWindowOps().AddContact(c); }
inline void RemoveContact(BCContact* c) { MainWindowOps().RemoveContact(c); }
inline void ChangeContactKind(BCContact* c, int kind) { MainWindowOps().ChangeContactKind(c, kind); }
inline void SelectContact(BCContact* c) { MainWindowOps().SelectContact(c); }
inline void RefreshContact(BCContact* c) { MainWindowOps().RefreshContact(c); }
inline void RebuildLists() { MainWindowOps().RebuildLists(); }
inline void SetListsSorted(int sorted) { MainWindowOps().SetListsSorted(sorted); }
inline void SetListMode(int mode) { MainWindowOps().SetListMode(mode); }
inline void ShowAddFriendItems(int remove) { MainWindowOps().ShowAddFriendItems(remove); }
inline void UpdateModeItems() { MainWindowOps().UpdateModeItems(); }
inline void ShowStatus(int code) { MainWindowOps().ShowStatus(code); }
inline void SetCaption(const char* text) { MainWindowOps().SetCaption(text); }
inline void Show(int command) { MainWindowOps().Show(command); }
inline void BringToFront() { MainWindowOps().BringToFront(); }
inline void ApplyAutoHide() { MainWindowOps().ApplyAutoHide(); }
inline void RestorePlacement(int minimize) { MainWindowOps().RestorePlacement(minimize); }
inline void SaveWindowState() { MainWindowOps().SaveWindowState(); }
inline int IsMinimizedSaved() { return MainWindowOps().IsMinimizedSaved(); }
inline void ExitProgram() { MainWindowOps().ExitProgram(); }
inline HWND GetRelayWindow() { return MainWindowOps().GetRelayWindow(); }
inline void ChangeModalCounter(int delta) { MainWindowOps().ChangeModalCounter(delta); }
inline int IsVisible() { return MainWindowOps().IsVisible(); }
inline int GetModalCounter() { return MainWindowOps().GetModalCounter(); }
inline void MoveContactToTop(BCContact* c) { MainWindowOps().MoveContactToTop(c); }
inline void SetTrayIcon(HICON icon, int number, const char* tip) { MainWindowOps().SetTrayIcon(icon, number, tip); }
inline void Redraw() { MainWindowOps().Redraw(); }
inline void ResetMenuButton() { MainWindowOps().ResetMenuButton(); }
}  // namespace mainwnd

