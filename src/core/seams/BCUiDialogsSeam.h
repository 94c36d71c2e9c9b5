#pragma once
// The user interface's dialogs seam: the application dialogs and small
// dialogs the core runs or opens, and the creation of every made window.
// Installed whole by InstallUiDialogs (ui/BCUiMakers.h) at start-up.
#include "core/seams/BCSeamTable.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCExternalApp;
class BCOwner;
class CWnd;

// The answers a password dialog gives back.
struct BCPasswordAnswer {
  char password[64] = {};
  int savePassword = 0;
  DWORD ownerUin = 0;  // the owner chosen (the owner choice form)
};

struct BCUiDialogOps {
  // ---- the modal dialogs the controller runs ----
  // The owner choice and password dialog. Least form: IDCANCEL.
  int (*RunPasswordDialog)(BCOwner* owner, int chooseOwner, BCPasswordAnswer* answer) =
      [](BCOwner*, int, BCPasswordAnswer*) { return least::Say(IDCANCEL, "password dialog not available: cancelled"); };
  // The network-detection offer. Least form: IDCANCEL.
  int (*RunNetMonitorDialog)() = [] {
    return least::Say(IDCANCEL, "network-detection offer not available: cancelled");
  };
  // The link-text dialog (caption and text string ids, link caption, link).
  // Least form: IDCANCEL.
  int (*RunLinkTextDialog)(int captionId, int textId, const char* linkCaption,
                           const char* link) = [](int captionId, int textId, const char* linkCaption, const char*) {
    return least::Say(IDCANCEL, "box %d/%d (%s) closed", captionId, textId, least::Text(linkCaption));
  };
  // The connection-lost dialog: 1 connect now, 3 later, 0 closed; it
  // leaves its automatic-retry box in *autoRetry. Least form: 0, the box
  // as it was given.
  int (*RunConnectionLostDialog)(int* autoRetry) = [](int*) {
    return least::Say(0, "connection-lost dialog not available: closed");
  };
  // A warning with an optional don't-show-again box (caption and text
  // string ids). Least form: IDCANCEL, the box as it was given.
  int (*RunWarningDialog)(int captionId, int textId, int withBox, int* dontShowAgain) = [](int captionId, int textId,
                                                                                           int, int*) {
    return least::Say(IDCANCEL, "warning %d/%d cancelled", captionId, textId);
  };
  // A string-table box (text id, caption id, MB_ type). Least form: the ids
  // on standard error and the box's default answer.
  int (*MessageBoxById)(int textId, int captionId, UINT type) = [](int textId, int captionId, UINT type) {
    return least::Say(platform::DefaultMessageBoxAnswer(type), "box %d/%d", textId, captionId);
  };
  // The modeless on-line alert of a contact (dialog 188), registered in his
  // registry as kind 2010 when opened. Least form: not opened, 0.
  int (*OpenOnlineAlert)(BCContact* contact) = [](BCContact* c) {
    return least::Say(0, "on-line alert of %u not opened", least::Uin(c));
  };

  // ---- every made window ----
  // The launchers of every subsystem (core/seams/BCLaunch.h) make a window
  // object through its subsystem's maker, register it, create it with
  // CreateModeless (a window that fails to be made is dropped and deleted)
  // and show it. The least form of every maker is null: nothing is made,
  // the launcher says "... not opened" on standard error and answers 0.
  // Creates a made window modeless from the template, with no parent;
  // FALSE when it could not be made.
  BOOL (*CreateModeless)(CWnd* window, UINT templateId) = nullptr;
  // Runs a made window modal from the template and deletes it: the
  // window's answer.
  int (*RunModal)(CWnd* window, UINT templateId) = nullptr;

  // ---- the makers of the application and small dialogs ----
  // The about box (template 100).
  CWnd* (*MakeAboutDialog)() = nullptr;
  // The tip of the day (template 1545).
  CWnd* (*MakeTipsDialog)() = nullptr;
  // A one-shot note (template 1562) for the notice kind, with its caption
  // and text string ids and picture (shared icon index).
  CWnd* (*MakeOneShotNote)(BCContact* context, int notice, int captionId, int textId, int picture) = nullptr;
  // A text shown or asked for (template 181): the text limit (0 or less:
  // read-only), caption and label string ids, the text, the picture (-1:
  // the shared icon 26).
  CWnd* (*MakeTextDialog)(BCContact* context, int limit, int captionId, int labelId, const char* text,
                          int picture) = nullptr;
  // The window that fetches a user's status text (kinds 1000 to 1004) or
  // details (2009) (template 164).
  CWnd* (*MakeFetchUserDialog)(BCContact* user, int kind) = nullptr;
  // The menu-button choice (template 1641) and the work-mode choice (1644)
  // of the owner.
  CWnd* (*MakeMenuConfigDialog)(BCOwner* owner, int picture) = nullptr;
  CWnd* (*MakeModeChoiceDialog)(BCOwner* owner) = nullptr;
  // The note that an external application is not installed (template 208),
  // registered under its dynamic kind.
  CWnd* (*MakeMissingAppDialog)(BCContact* context, BCExternalApp* app, int kind) = nullptr;
};

BCUiDialogOps InstallUiDialogOps(const BCUiDialogOps& ops);
const BCUiDialogOps& UiDialogOps();

int RunPasswordDialog(BCOwner* owner, int chooseOwner, BCPasswordAnswer* answer);
int RunNetMonitorDialog();
int RunLinkTextDialog(int captionId, int textId, const char* linkCaption, const char* link);
int RunConnectionLostDialog(int* autoRetry);
int RunWarningDialog(int captionId, int textId, int withBox, int* dontShowAgain);
int MessageBoxById(int textId, int captionId, UINT type);
int OpenOnlineAlert(BCContact* contact);
