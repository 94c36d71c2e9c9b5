#pragma once
// The messages of the mail sender and the update download (the
// integration's block, WM_USER+0x1480 on).
#include "core/seams/BCIntegrationSeam.h"  // WM_MAIL_SEND_RESULT
#include "platform/kernel/WinMessages.h"

// wParam code, lParam value / byte count (BCHttpDownload.h).
constexpr UINT WM_HTTP_DOWNLOAD_STATE = WM_USER + 0x1481;
constexpr UINT WM_HTTP_DOWNLOAD_PROGRESS = WM_USER + 0x1482;
// The download socket's own notices to its window.
constexpr UINT WM_DOWNLOAD_SOCKET_EVENT = WM_USER + 0x1483;
// The reports a file-transfer download client would send; the update
// dialog answers them as it does the HTTP ones.
constexpr UINT WM_DOWNLOAD_STATE = WM_USER + 0x1484;
constexpr UINT WM_DOWNLOAD_PROGRESS = WM_USER + 0x1485;
// A request or transfer went through (the core's RESULT_DONE).
constexpr int RESULT_OK = 114;
