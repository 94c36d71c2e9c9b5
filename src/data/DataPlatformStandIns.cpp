/*
 * Supplies a message box and a sound call that show and play nothing, each compiled only if the
 * header found no platform version. A caller can install a handler or recorder, which is copied
 * under one shared lock and run after the lock is released. Without one, the message box writes to
 * stderr and answers with its default button, and the sound call just reports success.
 */
#include "data/DataPlatformStandIns.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace {
std::mutex g_standInLock;
}

#ifdef ZEL_DATA_MESSAGEBOX_STANDIN
namespace {
std::function<int(const char*, const char*, UINT)> g_messageBoxHandler;

// Picks the button that Enter would press: MB_YESNO with MB_DEFBUTTON2 gives IDNO, and with no
// default given IDYES. Types not listed, MB_OK among them, give IDOK.
int DefaultButton(UINT type) {
  UINT def = type & MB_DEFMASK;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return def == MB_DEFBUTTON2 ? IDCANCEL : IDOK;
    case MB_ABORTRETRYIGNORE: return def == MB_DEFBUTTON3 ? IDIGNORE : def == MB_DEFBUTTON2 ? IDRETRY : IDABORT;
    case MB_YESNOCANCEL: return def == MB_DEFBUTTON3 ? IDCANCEL : def == MB_DEFBUTTON2 ? IDNO : IDYES;
    case MB_YESNO: return def == MB_DEFBUTTON2 ? IDNO : IDYES;
    case MB_RETRYCANCEL: return def == MB_DEFBUTTON2 ? IDCANCEL : IDRETRY;
    default: return IDOK;
  }
}
}  // namespace

int MessageBox(HWND, LPCSTR text, LPCSTR caption, UINT type) {
  std::function<int(const char*, const char*, UINT)> handler;
  {
    std::lock_guard<std::mutex> lock(g_standInLock);
    // Copied so that it runs outside the lock; a handler that installs another handler would
    // otherwise deadlock.
    handler = g_messageBoxHandler;
  }
  if (handler) return handler(text, caption, type);
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  return DefaultButton(type);
}

void platform::SetMessageBoxHandler(std::function<int(const char*, const char*, UINT)> handler) {
  std::lock_guard<std::mutex> lock(g_standInLock);
  g_messageBoxHandler = std::move(handler);
}
#endif

#ifdef ZEL_DATA_SOUND_STANDIN
namespace {
std::function<void(const char*, DWORD, const void*, std::size_t)> g_soundRecorder;
}

BOOL PlaySound(LPCSTR sound, HMODULE, DWORD flags) {
  std::function<void(const char*, DWORD, const void*, std::size_t)> recorder;
  {
    std::lock_guard<std::mutex> lock(g_standInLock);
    recorder = g_soundRecorder;
  }
  // The recorder's data pointer and size are always null and 0 here, as this call passes on only
  // the name and flags.
  if (recorder) recorder(sound, flags, nullptr, 0);
  return TRUE;
}

void platform::SetSoundRecorder(std::function<void(const char*, DWORD, const void*, std::size_t)> recorder) {
  std::lock_guard<std::mutex> lock(g_standInLock);
  g_soundRecorder = std::move(recorder);
}
#endif
