#pragma once
// The messages between the incoming-event window and its panes, and the
// request states a pane keeps in the event it shows. WM_SEND_RESULT and
// WM_REQUEST_DONE are the core's (core/BCRequests.h), WM_PAGE_NEXT the
// page protocol's (ui/BCDialogPage.h), WM_EVENT_QUEUED the event queues'
// (core/BCSessionEvents.h).
#include "core/BCRequests.h"
#include "core/BCSessionEvents.h"
#include "ui/BCDialogPage.h"

// To a pane: show this event (lParam). Sent again when a pane is reused.
constexpr UINT WM_PANE_SET_EVENT = WM_USER + 450;
// To a window or pane by itself: a note that waits until the window stands.
constexpr UINT WM_DEFERRED_PROMPT = WM_USER + 451;

// What a pane writes into the request state of its event.
constexpr int REQUEST_UNANSWERED = -1;
constexpr int REQUEST_ACCEPTED = 0;
constexpr int REQUEST_REFUSED = 1;  // also: seen
constexpr int REQUEST_PROGRAM_MISSING = 2;
constexpr int REQUEST_OPENED = 3;
