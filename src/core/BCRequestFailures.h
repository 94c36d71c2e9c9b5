#pragma once
// Failing requests that can no longer be answered: the owner went off-line,
// or the requester went away.

// Every pending server request (kind 0) is failed to its window with 104
// (WM_REQUEST_FAILED, lParam = the request number) and dropped.
void FailPendingServerRequests();
