#pragma once
// The entry dialog of a list of texts: one text asked for, with a caption,
// a prompt and a field label by string id (0: none).
#include <string>

#include "platform/kernel/WinTypes.h"
#include "resources/ids.h"

class BCSubDialogHost;

// The template and the edit of the entry dialog (the server dialog's).
constexpr UINT kListEntryTemplate = IDD_SERVER_ENTRY;
constexpr int kListEntryEdit = IDC_SERVER_TEXT;

// Runs the entry dialog as the host's open dialog, starting from the text:
// IDOK with the entered text (leading blanks removed) in it.
INT_PTR RunListEntry(BCSubDialogHost& host, UINT captionId, UINT promptId, UINT fieldLabelId, std::string* text);
