/*
 * Builds the question from whichever program paths and command lines the definition holds, and
 * turns the answer of a modal box into 1 or 0.
 */
#include "messaging/BCExternalConfirm.h"

#include <cstdio>

#include "data/BCContact.h"
#include "data/BCExternalApp.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

std::string Line(UINT labelId, const char* value) {
  // A missing or empty value yields no line at all, so the box shows no label without something
  // after it.
  if (!value || !*value) return {};
  return std::string(static_cast<const char*>(ResourceText(labelId))) + " " + value + "\n";
}

std::string Formatted(UINT id, const char* value) {
  // snprintf cuts the result at 511 characters and ends it with a zero, so a long name shortens
  // the question and cannot overrun the buffer.
  char text[512];
  std::snprintf(text, sizeof text, static_cast<const char*>(ResourceText(id)), value ? value : "");
  return text;
}

}  // namespace

std::string ExternalConfirmText(const BCExternalApp* app, const BCContact* contact) {
  if (!app) return {};
  std::string text = Formatted(IDS_EXT_CONFIRM_ASKS, contact ? contact->GetDisplayName() : "");
  text += "\n\n";
  text += Line(IDS_EXT_CONFIRM_PROGRAM, app->m_path);
  text += Line(IDS_EXT_CONFIRM_COMMAND, app->m_commandLine);
  text += Line(IDS_EXT_CONFIRM_SERVER, app->m_serverPath);
  text += Line(IDS_EXT_CONFIRM_SERVER_COMMAND, app->m_serverCommandLine);
  text += "\n";
  text += Formatted(IDS_EXT_CONFIRM_QUESTION, app->m_name);
  return text;
}

int ConfirmExternalAppWindow(const BCExternalApp* app, const BCContact* contact) {
  if (!app) return 0;
  const std::string text = ExternalConfirmText(app, contact);
  const int answer = ::MessageBox(nullptr, text.c_str(), static_cast<const char*>(ResourceText(IDS_EXT_CONFIRM_CAPTION)),
                                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  // Only IDYES counts as consent; a box that fails to open returns 0 and so counts as No.
  return answer == IDYES ? 1 : 0;
}
