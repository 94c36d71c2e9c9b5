#pragma once
// The file transfer's packets, status codes, commands and window messages.
//
// Status (WM_TRANSFER_LINK_EVENT, code in wParam) flows from a connection
// to its worker window and on to the progress window. Every code carries a
// value in lParam except those listed by CarriesOwnedPointer, whose lParam
// is a heap object that passes to the receiver; whoever drops such a
// message frees it with FreeTransferEvent.
#include <cstdint>

#include "platform/kernel/WinTypes.h"

// Window messages of the peer block.
#define WM_TRANSFER_LINK_EVENT (WM_USER + 0x1180)  // wParam XFER_EVT_*, lParam value or owned object
#define WM_TRANSFER_COMMAND (WM_USER + 0x1181)     // wParam XFER_CMD_*, lParam value or packet
#define WM_TRANSFER_TIMES (WM_USER + 0x1182)       // wParam elapsed ms, lParam bytes per second
#define WM_TRANSFER_CLOSE (WM_USER + 0x1183)       // no parameters

// Packets (the first byte of a frame).
constexpr BYTE XFER_PKT_INIT = 0;
constexpr BYTE XFER_PKT_INIT_REPLY = 1;
constexpr BYTE XFER_PKT_FILE_HEADER = 2;
constexpr BYTE XFER_PKT_FILE_REPLY = 3;
constexpr BYTE XFER_PKT_SKIP_FILE = 4;
constexpr BYTE XFER_PKT_SPEED = 5;
constexpr BYTE XFER_PKT_DATA = 6;

constexpr int XFER_DATA_MAX = 2048;
constexpr int XFER_NAME_LIMIT = 260;  // the name and sub-folder, with the NUL
constexpr int XFER_NICK_LIMIT = 512;  // with the NUL
constexpr int XFER_SPEED_MAX = 100;
constexpr int XFER_REPLY_SEND = 0;
constexpr int XFER_REPLY_SKIP = 1;

// Status codes.
constexpr int XFER_EVT_STARTED = 100;
constexpr int XFER_EVT_FILE_COUNT = 101;
constexpr int XFER_EVT_FILE_NUMBER = 102;
constexpr int XFER_EVT_TOTAL_BYTES = 103;
constexpr int XFER_EVT_SPEED = 104;
constexpr int XFER_EVT_NICK = 105;             // owned: char* (malloc)
constexpr int XFER_EVT_AWAITING_ANSWER = 106;
constexpr int XFER_EVT_FILE_ENTRY = 107;       // owned: BCFileEntry (a copy of the current entry)
constexpr int XFER_EVT_RECEIVE_START = 108;
constexpr int XFER_EVT_SEND_START = 109;
constexpr int XFER_EVT_BYTES_ALL = 110;
constexpr int XFER_EVT_BYTES_FILE = 111;
constexpr int XFER_EVT_FILE_SKIPPED = 112;
// owned: BCMemoryStream, the question record {int number, text local path,
// int offered size, int offered time, int number, int local size, int local time}
constexpr int XFER_EVT_ASK_EXISTING = 113;
constexpr int XFER_EVT_FOLDER_COUNT = 114;
constexpr int XFER_EVT_FINISHED = 115;
constexpr int XFER_EVT_CLOSED = 116;
// The peer sent what could not be read or broke the exchange: the transfer
// ends; the value is one of XFER_FAULT_*.
constexpr int XFER_EVT_FAULT = 117;
constexpr int XFER_EVT_FILE_RECEIVED = 118;    // owned: char* (malloc), the full local path
constexpr int XFER_EVT_RUNNING = 119;
constexpr int XFER_EVT_WAITING = 120;
// Byte counts are 64-bit within the process.
using XferBytes = std::int64_t;

constexpr int XFER_FAULT_UNREADABLE = 1;  // an exchange packet could not be read
constexpr int XFER_FAULT_TOO_MUCH = 2;    // more data than the file's size, or a frame too long
constexpr int XFER_FAULT_BROKEN = 3;      // a reply or flag that fits no step of the exchange
constexpr int XFER_FAULT_CONNECT = 4;     // the sender could not reach the receiver

// Answers to the question about an existing file.
constexpr int XFER_ANSWER_NONE = 0;
constexpr int XFER_ANSWER_STOP = 1;
constexpr int XFER_ANSWER_REPLACE = 2;
constexpr int XFER_ANSWER_REPLACE_ALL = 3;
constexpr int XFER_ANSWER_RESUME = 4;
constexpr int XFER_ANSWER_RESUME_ALL = 5;
constexpr int XFER_ANSWER_SKIP = 6;
constexpr int XFER_ANSWER_SKIP_ALL = 7;
constexpr int XFER_ANSWER_SAVE_AS = 8;

// Commands to the worker window (WM_TRANSFER_COMMAND).
constexpr int XFER_CMD_SPEED = 104;           // lParam speed
constexpr int XFER_CMD_SKIP = 112;
constexpr int XFER_CMD_ANSWER = 113;          // lParam BCPacket {int answer, int number, text path}, the worker's
constexpr int XFER_CMD_CONNECT_SEND = 117;    // lParam BCPacket {file list, peer address} (pointers), sent
constexpr int XFER_CMD_RECEIVE_FOLDER = 118;  // lParam BCPacket {text folder}, sent
constexpr int XFER_CMD_STOP = 121;            // the stop answer, sent; no parameter

// The worker's timers.
constexpr UINT_PTR XFER_PACING_TIMER = 12390;
constexpr UINT_PTR XFER_FAST_TIMER = 12391;
constexpr UINT XFER_PACING_MS = 20;

bool CarriesOwnedPointer(int code);
// Frees the object of a status message that nobody takes.
void FreeTransferEvent(int code, LPARAM lParam);
