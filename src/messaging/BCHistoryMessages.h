#pragma once
// The messages between the history window, its lists, its event viewer and
// its find dialog. WM_EVENT_QUEUED is the event queues'
// (core/BCSessionEvents.h), WM_CLOSE_DIALOG the window registry's, the
// message log's Delete key and selection notice are the log's
// (ui/BCMessageLogListBox.h).
#include "core/BCSessionEvents.h"
#include "data/BCWindowRegistry.h"
#include "ui/BCMessageLogListBox.h"

// The viewer asks the history window (SendMessage, no parameters): 1 when
// the current tab has a row after / before the current one.
constexpr UINT WM_HISTORY_HAS_NEXT = WM_USER + 0x1000;
constexpr UINT WM_HISTORY_HAS_PREV = WM_USER + 0x1001;
// The viewer has the history window step to the next / previous row; the
// answer is that row's event (the list's, not owned), 0 at the end.
constexpr UINT WM_HISTORY_SHOW_NEXT = WM_USER + 35;
constexpr UINT WM_HISTORY_SHOW_PREV = WM_USER + 36;
// The find dialog's search: lParam a BCFindRequest*, the caller's; the
// answer is the found row or -1.
constexpr UINT WM_HISTORY_FIND = WM_USER + 0x1002;
// An event list's Delete key: the history window presses its Delete button.
constexpr UINT WM_PRESS_DELETE = WM_LOG_DELETE_KEY;

// What the find dialog asks its owner to look for.
struct BCFindRequest {
  const char* pattern;
  int lastResult;
  int matchCase;
  int down;
};
