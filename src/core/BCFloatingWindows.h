#pragma once
// The floating windows of the owner and of contacts: the table
// g_FloatingWindows holds one per UIN, as kind = UIN and key 2 (the owner)
// or 1 (a contact); the owner's or contact's record remembers its window.
#include "platform/kernel/WinTypes.h"

class CWnd;

constexpr int FLOATING_ALL = -1;
constexpr int FLOATING_CONTACTS = 1;
constexpr int FLOATING_OWNER = 2;

// The owner's floating window takes the tray picture from the main timer.
constexpr UINT WM_POPUP_SET_STATE = WM_USER + 43;

void PostToFloatingWindows(UINT message, WPARAM wParam, LPARAM lParam, int key);
// Forgets one window, or with none every window of the key (-1: all).
void CloseFloatingWindow(CWnd* window, int key);
void CloseUserFloatingWindow(DWORD uin);
// A floating window that is being destroyed leaves the table and its record
// (each calls this from its OnDestroy): the window deletes itself, and
// nothing keeps a pointer to it.
void ForgetFloatingWindow(CWnd* window);
int HasFloatingWindow(DWORD uin);
// The usage statistics' activity state after floating windows changed: 1
// while one remains or the main window is visible, else 255.
void UpdateFloatingActivityState();

// Opens the owner's or a listed contact's floating window centred at (x, y).
void ShowFloatingWindow(DWORD uin, int x, int y);

namespace floating {
// The least form of a floating window until the real ones exist: a hidden
// window of the floating size at the place, so that the owner's saved list
// keeps its places; it closes through the table like the real one.
CWnd* MakeStandInWindow(int icon, int x, int y, CWnd* parent);
}  // namespace floating
