#pragma once
// Files dropped on a user: one Internet shortcut that holds a URL is sent as
// that URL, anything else as files.
#include <cstddef>

#include "platform/system/WinClipboardDrop.h"

class BCContact;

// The text a dropped shortcut's URL is read into (the terminator included).
constexpr int kDroppedUrlSize = 260;
// The most of a shortcut file that is read: a shortcut is a few lines, and a
// large file with that extension is not one.
constexpr std::size_t kUrlShortcutReadMax = 64 * 1024;

// For a file whose extension is ".url": the value of the "URL" key of its
// "[InternetShortcut]" section (names compared without regard to case, the
// first key of that name taken, blanks around it trimmed) into buffer, cut to
// size on a character boundary. Answers the bytes copied; 0 for any other
// file, one that cannot be read, or a shortcut without a URL.
int ReadUrlShortcut(const char* path, char* buffer, int size);
// Nonzero when exactly one file was dropped and it is a shortcut that holds
// a URL, one that fits a kDroppedUrlSize text whole (a longer one is taken as
// a plain file: cut, it would lead elsewhere).
int DroppedFilePath(HDROP drop);
// Opens the URL send window for such a shortcut's URL, else the file send
// window with the dropped files; answers the launcher's answer. The handle
// stays the caller's.
int DropFilesOnContact(BCContact* contact, HDROP drop);
