/*
 * Fetches and builds short dialog texts, and reports a browser that did not start.
 */
#include "ui/BCDialogText.h"

#include <string>

#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCUtil.h"
#include "resources/ids.h"

CString ResourceText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

CString FormatWithName(const char* format, const char* name, std::size_t size) {
  std::string whole = format ? format : "";
  // Replaced as plain text, so other percent signs stay as they are; a format without "%s" comes
  // out unchanged apart from the cut.
  std::size_t at = whole.find("%s");
  if (at != std::string::npos) whole.replace(at, 2, name ? name : "");
  std::string cut(size, '\0');
  CopyTextCut(cut.data(), size, whole);
  return CString(cut.c_str());
}

void SayBrowserFailed() { MessageBoxById(IDS_BROWSER_FAILED, 0, MB_OK | MB_ICONSTOP); }

void OpenWebPage(const char* url) {
  if (OpenUrl(url) <= 0) SayBrowserFailed();
}
