#pragma once
// Temporary stand-ins for the platform's message box and sound calls, used
// only while the platform layer does not offer them yet. Delete this file and
// DataPlatformStandIns.cpp once it does.
#include <cstddef>
#include <functional>

#include "platform/WinTypes.h"

#if __has_include("platform/WinMessageBox.h")
#include "platform/WinMessageBox.h"
#else
#define ZEL_DATA_MESSAGEBOX_STANDIN 1
int MessageBox(HWND window, LPCSTR text, LPCSTR caption, UINT type);
namespace platform {
void SetMessageBoxHandler(std::function<int(const char*, const char*, UINT)> handler);
}
#endif

#if __has_include("platform/WinSound.h")
#include "platform/WinSound.h"
#else
#define ZEL_DATA_SOUND_STANDIN 1
BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags);
namespace platform {
void SetSoundRecorder(std::function<void(const char*, DWORD, const void*, std::size_t)> recorder);
}
#endif
