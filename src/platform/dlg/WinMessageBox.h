#pragma once
// Message boxes. Once the window manager runs, a box is a modal dialog of
// ours (icon, text, buttons; the focus on the default button). Before, or
// without a screen, a box writes its caption and text to stderr and answers
// its default button. Tests answer boxes through a handler.
#include <functional>

#include "platform/kernel/WinTypes.h"

// Returns the button chosen (IDOK, IDYES, ...), or 0 for an unknown MB_ type.
// A null caption shows as "Error", as Win32 does.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

namespace platform {

using MessageBoxHandler = std::function<int(const char* text, const char* caption, UINT type)>;

// Every later box goes to the handler instead; an empty function restores
// the default. Safe from any thread.
void SetMessageBoxHandler(MessageBoxHandler handler);

// An unattended program (one that ends by a signal) answers every box with
// its default button at once, writing caption and text to stderr, and ends
// the boxes that are open with their default buttons. Safe from any thread
// (the signal thread sets it before it asks the main window to close).
void SetBoxesUnattended(bool unattended);

// The button that a box of this type has as its default (MB_DEFBUTTONn; a
// default beyond the last button falls back to the first).
int DefaultMessageBoxAnswer(UINT type);

}  // namespace platform
