#pragma once
// Window messages of the socket layer and of the connection windows built
// on it, and the report codes that sockets send to their owner windows.
#include "platform/kernel/WinTypes.h"

#define WM_SOCKET_SELECT (WM_USER + 1)      // wParam socket handle, lParam event | error << 16
#define WM_SOCKET_ATTACH (WM_USER + 2)      // wParam socket object, lParam handle
#define WM_SOCKET_DETACH (WM_USER + 3)      // wParam socket object, lParam handle
#define WM_SOCKET_NOTIFY (WM_USER + 5)      // wParam code, lParam socket
#define WM_CONNECTION_EVENT (WM_USER + 6)   // wParam code, lParam socket
#define WM_CONNECTION_CONTROL (WM_USER + 7) // wParam request, lParam argument

// Reports of a socket to its owner window (wParam of its notification message).
#define B_SOCKET_ADDED 1         // constructed; or accepted and first frame not a hello
#define B_SOCKET_REMOVED 2       // destroyed, or accepted and closed before a frame
#define B_SOCKET_IDENTIFIED 5    // accepted and identified by its hello frame
#define B_SOCKET_DELETE 6        // manager: delete the socket now
#define B_SOCKET_REVERSE 11      // reverse-connection request, lParam packet
#define B_SOCKET_FAILED 12       // connecting socket: the connection failed
#define B_SOCKET_READY 13        // connecting socket: ready to hand over
#define B_SOCKET_ACCEPTED 14     // listener: a connection was accepted
