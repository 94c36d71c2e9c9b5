#pragma once
// Keys that the program's own lists share.
#include "platform/afx/AfxWnd.h"

// Shift+F10 opens a list's context menu the way a right click does: a
// WM_RBUTTONDOWN (MK_SHIFT) at the mouse pointer's client position is posted
// to the window. Answers whether the key was that one (and the click posted).
bool PostShiftF10Click(CWnd* wnd, UINT vk);

// Whether the key counts as held: down now, or pressed since it was last
// asked about.
bool KeyCounts(int vk);
