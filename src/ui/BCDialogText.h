#pragma once
// Texts of the string table for the dialogs, and a format with one name in
// it cut to a buffer's size at a character boundary.
#include <cstddef>

#include "platform/afx/AfxString.h"

// The string of the id (empty when the table has none).
CString ResourceText(UINT id);
// The format (one "%s") with the name in it, at most size - 1 bytes.
CString FormatWithName(const char* format, const char* name, std::size_t size);
// Box IDS_BROWSER_FAILED: the browser could not be started (no caption, stop icon).
void SayBrowserFailed();
// Opens the page in the browser; when it does not open, says so.
void OpenWebPage(const char* url);
