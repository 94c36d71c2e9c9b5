#pragma once
// The integration seam: the programs registered over the inter-program
// interfaces, the browser bridge's bookmarks and mail program, and the
// integration windows (user details, invitation by mail, pager address,
// update download). Its owner, the integration, installs it whole with
// InstallIntegrationSeamOps when it exists; until then nobody is registered
// and every maker is null (core/seams/BCIntegrationLaunchers.h).
#include "core/seams/BCSeamTable.h"
#include "platform/kernel/WinMessages.h"
#include "platform/kernel/WinTypes.h"

#include <string>
#include <vector>

class BCContact;
class CWnd;

// An update offer as server command 330 gives it (each text at most 259
// characters).
struct BCUpdateOffer {
  char path[260] = {};  // of the file on the update server
  char host[260] = {};
  int size = 0;
  int mandatory = 0;
  char newVersion[260] = {};
  char description[260] = {};
  char site[260] = {};  // for a manual download
  const char* version = "";  // this program's
};

// The mail sender's result, posted to the window it was given: wParam the
// result code, lParam its value (the integration's block of values).
constexpr UINT WM_MAIL_SEND_RESULT = WM_USER + 0x1480;

struct BCIntegrationSeamOps {
  // ---- the programs registered over the inter-program interfaces ----
  // They learn of a new owner (his UIN) and of a change in the on-line list
  // (the code). Least forms: nobody is registered, nobody to tell.
  void (*NotifyOwnerChanged)(DWORD uin) = [](DWORD) {};
  void (*NotifyOnlineListChange)(int code) = [](int) {};
  // A file was received whole (its full local path). Least form: nobody is
  // registered, nobody to tell.
  void (*NotifyFileReceived)(const char* path) = [](const char*) {};
  // Those registered over the message interface and over DDE learn of the
  // main window's new docking code (0 floating or not registered, 1 right,
  // 2 left, 3 top, 4 bottom), and of the contact list now shown (its
  // window). Least forms: nobody to tell.
  void (*MsgAPINotify_AppBarStateChange)(int code) = [](int) {};
  void (*ZELDDENotify_AppBarStateChange)(int code) = [](int) {};
  void (*MsgAPINotify_OnlineListHandle_Change)(HWND list) = [](HWND) {};
  void (*ZELDDENotify_OnlineListHandle_Change)(HWND list) = [](HWND) {};
  // Both interfaces' programs learn that the full details of a listed user
  // (his number) or the owner's own changed. Least forms: nobody to tell.
  void (*NotifyFullUserDataChange)(DWORD uin) = [](DWORD) {};
  void (*NotifyOwnerDataChange)(DWORD uin) = [](DWORD) {};

  // ---- the browser bridge ----
  // The browser's bookmarks: 1 when the URL was added. Least form: no
  // browser, a line on standard error, 0.
  int (*BookmarkUrl)(BCContact* contact, const char* description,
                     const char* url) = [](BCContact*, const char* description, const char*) {
    return least::Say(0, "bookmark \"%s\" not added: no browser", least::Text(description));
  };
  // The addresses the user typed in his browser recently, appended in
  // order (their count), and the address and title of the page it shows
  // (1 when it said, each cut to its size). Least forms: none, 0.
  int (*GetUrlHistory)(std::vector<std::string>* urls) = [](std::vector<std::string>*) { return 0; };
  int (*GetBrowserWindowInfo)(char* address, int addressSize, char* title, int titleSize) =
      [](char*, int, char*, int) { return 0; };
  // The owner's mail program (his "Mailer Path") through the browser
  // object: 1 when it started. Least form: no browser, not started (a line
  // on standard error), 0.
  int (*OpenMailProgram)(const char* mailerPath) = [](const char* path) {
    return least::Say(0, "mail program %s not opened: no browser", least::Text(path));
  };

  // ---- the makers ----
  // The invitation by mail of a record (1543) with a text, the pager
  // address (1556) and the update download (227).
  CWnd* (*MakeInviteByMailDialog)(BCContact* record, const char* text) = nullptr;
  CWnd* (*MakeSendPagerAddressDialog)() = nullptr;
  CWnd* (*MakePatchDownloadDialog)(const BCUpdateOffer& offer) = nullptr;

  // ---- the mail sender, for the directory's windows ----
  // A template mail sender of the two DefaultPrefs values (subject,
  // template file): a hidden child window (id 10) of parent, gone with it;
  // its results come to parent as WM_MAIL_SEND_RESULT (WM_USER+0x1480:
  // code, value). Least form: none.
  CWnd* (*MakeTemplateMailSender)(CWnd* parent, const char* subjectValue, const char* templateValue) = nullptr;
  // 1 sending (the result follows), 0 the user gave up, -1 the network's
  // server should send the mail. Least form: -1.
  int (*SendTemplateMail)(CWnd* sender, const char* comment, const char* recipient,
                          HWND parent) = [](CWnd*, const char*, const char*, HWND) { return -1; };
  // After a failed send: 0 the address was refused (told), 1 the caller
  // sends through the server. Least form: 1.
  int (*ShowMailSendResult)(int value, HWND parent) = [](int, HWND) { return 1; };
  // Drops a sender's connection. Least form: nothing to drop.
  void (*AbortMailSend)(CWnd* sender) = [](CWnd*) {};
};

BCIntegrationSeamOps InstallIntegrationSeamOps(const BCIntegrationSeamOps& ops);
const BCIntegrationSeamOps& IntegrationSeamOps();

void NotifyOwnerChanged(DWORD uin);
void NotifyOnlineListChange(int code);
void NotifyFileReceived(const char* path);
void MsgAPINotify_AppBarStateChange(int code);
void ZELDDENotify_AppBarStateChange(int code);
void MsgAPINotify_OnlineListHandle_Change(HWND list);
void ZELDDENotify_OnlineListHandle_Change(HWND list);
void NotifyFullUserDataChange(DWORD uin);
void NotifyOwnerDataChange(DWORD uin);
int BookmarkUrl(BCContact* contact, const char* description, const char* url);
int OpenMailProgram(const char* mailerPath);
int GetUrlHistory(std::vector<std::string>* urls);
int GetBrowserWindowInfo(char* address, int addressSize, char* title, int titleSize);
