/*
 * Edits one external application definition through a working copy, and offers the program chooser
 * that other dialogs can call too. The constructor copies the definition's kind, texts, icons and
 * servers into members, the data exchange moves the texts to and from the controls, and OnAccept
 * checks them and writes everything back in one go. m_kind decides the layout: OnInitDialog and
 * OnClientServer set it, and ShowServerPart makes the window taller or shorter to match.
 * OnInitDialog has to measure the server part before ShowServerPart is first called.
 */
#include "account/BCExternalAppDialog.h"

#include <cstring>
#include <string>

#include "account/BCListEditDialog.h"
#include "data/BCExternalApp.h"
#include "data/BCExternalLaunch.h"
#include "data/BCUtil.h"
#include "platform/afx/AfxFileDialog.h"
#include "platform/afx/AfxMenu.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/menu/WinMenus.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

// The chooser starts in the current program's folder.
bool ChooseProgram(BCSubDialogHost& host, const char* current, CString* chosen) {
  // Splits at the last backslash: "C:\Games\chess.exe" gives the folder "C:\Games" and the name
  // "chess.exe". Text without a backslash is all name, and null counts as empty. The copy made
  // here also lets a caller pass the same string as current and chosen.
  const std::string path = current ? current : "";
  const std::size_t cut = path.rfind('\\');
  const std::string folder = cut == std::string::npos ? "" : path.substr(0, cut);
  const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
  CFileDialog chooser(TRUE, nullptr, name.empty() ? nullptr : name.c_str(),
                      OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXECUTABLESONLY,
                      "Programs|*||", &host);
  // The structure keeps only a pointer, so folder has to live until the chooser has ended.
  if (!folder.empty()) chooser.m_ofn.lpstrInitialDir = folder.c_str();
  // On cancel *chosen keeps its old value.
  if (host.RunSubDialog(chooser) != IDOK) return false;
  *chosen = chooser.GetPathName();
  return true;
}

namespace {

constexpr DWORD kExternalAppHelp = 23;
constexpr int kCommandLimit = 100;
constexpr int kNameLimit = 50;
// Marks a definition not yet given a real kind; OnInitDialog turns it into kCommandKind.
constexpr int kNewKind = 10;
constexpr int kCommandKind = 2;
constexpr int kFileKind = 3;
constexpr int kClientServerKind = 4;
// Has to match the number of lines in the variables menu, as ShowVariables works out the menu's
// height from it.
constexpr int kMenuLines = 5;

// The controls of the server part, enabled only while it shows.
constexpr int kServerPart[] = {IDC_EXTAPP_SERVER_PATH, IDC_EXTAPP_SERVER_COMMAND, IDC_EXTAPP_SERVER_BROWSE,
                               IDC_EXTAPP_SERVER_VARIABLES, IDC_EXTAPP_SERVERS};

// Ties a menu command to the letter that follows '%' in the command line.
struct Variable {
  UINT command;
  char letter;
};
constexpr Variable kVariables[] = {{ID_EXTAPP_VAR_EMAIL, 'e'}, {ID_EXTAPP_VAR_NICK, 'h'}, {ID_EXTAPP_VAR_FIRST, 'f'},
                                   {ID_EXTAPP_VAR_LAST, 'l'},  {ID_EXTAPP_VAR_IP, 'i'}};

void ShowControl(HWND dialog, int id, bool shown) { ::ShowWindow(::GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE); }

// Without an icon the control is hidden, so the picture of an earlier program does not stay in
// view.
void ShowIcon(HWND dialog, int id, HICON icon) {
  if (icon) ::SendDlgItemMessage(dialog, id, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  ShowControl(dialog, id, icon != nullptr);
}

std::string TextOf(const char* text) { return text ? text : ""; }

}  // namespace

// Accepting has a command of its own, because OnOK is used for something else here and does not
// end the dialog.
BEGIN_MESSAGE_MAP(BCExternalAppDialog, BCSubDialogHost)
  ON_COMMAND(IDC_EXTAPP_CLIENT_SERVER, OnClientServer)
  ON_COMMAND(IDC_EXTAPP_BROWSE, OnBrowseClient)
  ON_COMMAND(IDC_EXTAPP_SERVER_BROWSE, OnBrowseServer)
  ON_COMMAND(IDC_EXTAPP_VARIABLES, OnClientVariables)
  ON_COMMAND(IDC_EXTAPP_SERVER_VARIABLES, OnServerVariables)
  ON_COMMAND(IDC_EXTAPP_SERVERS, OnServers)
  ON_COMMAND(IDC_EXTAPP_OK, OnAccept)
END_MESSAGE_MAP()

BCExternalAppDialog::BCExternalAppDialog(BCContact* context, BCExternalApp* app, CWnd* parent)
    : BCSubDialogHost(context, IDD_EXTERNAL_APP, nullptr, nullptr, kExternalAppHelp, parent),
      m_app(app),
      m_kind(app->m_kind),
      m_icon(app->m_icon),
      m_serverIcon(app->m_serverIcon),
      m_servers(app->m_servers),
      m_path(TextOf(app->m_path).c_str()),
      m_commandLine(TextOf(app->m_commandLine).c_str()),
      m_name(TextOf(app->m_name).c_str()),
      m_serverPath(TextOf(app->m_serverPath).c_str()),
      m_serverCommandLine(TextOf(app->m_serverCommandLine).c_str()) {}

// Only the five texts travel this way; the kind, the icons and the server list are kept up to date
// by their own handlers.
void BCExternalAppDialog::DoDataExchange(CDataExchange* dx) {
  BCSubDialogHost::DoDataExchange(dx);
  DDX_Text(dx, IDC_EXTAPP_PATH, m_path);
  DDX_Text(dx, IDC_EXTAPP_COMMAND, m_commandLine);
  DDX_Text(dx, IDC_EXTAPP_NAME, m_name);
  DDX_Text(dx, IDC_EXTAPP_SERVER_PATH, m_serverPath);
  DDX_Text(dx, IDC_EXTAPP_SERVER_COMMAND, m_serverCommandLine);
}

BOOL BCExternalAppDialog::OnInitDialog() {
  BCSubDialogHost::OnInitDialog();
  ShowIcon(m_hWnd, IDC_EXTAPP_ICON, m_icon);
  ShowIcon(m_hWnd, IDC_EXTAPP_SERVER_ICON, m_serverIcon);
  // The server part reaches from its dividing line to the bottom of the client area. With a client
  // height of 300 and the line at 180, its height is 120.
  RECT line{}, client{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_EXTAPP_SERVER_LINE), &line);
  GetClientRect(&client);
  POINT top{0, line.top};
  ::ScreenToClient(m_hWnd, &top);
  m_serverPartHeight = static_cast<int>(client.bottom - top.y);
  // A file definition has neither a command line nor a server, so those controls go and the window
  // shrinks.
  if (m_kind == kFileKind) {
    for (int id : {IDC_EXTAPP_COMMAND, IDC_EXTAPP_COMMAND_LABEL, IDC_EXTAPP_VARIABLES, IDC_EXTAPP_CLIENT_SERVER})
      ShowControl(m_hWnd, id, false);
    ShowServerPart(false);
  } else if (m_kind == kCommandKind) {
    ShowControl(m_hWnd, IDC_EXTAPP_CLIENT_SERVER, false);
    ShowServerPart(false);
  } else if (m_kind == kNewKind) {
    // A new definition starts as a plain command but keeps the check box, so the user can still
    // make it a client and server pair.
    m_kind = kCommandKind;
    ShowServerPart(false);
  } else {
    // The remaining kinds keep the server part, which the template shows from the start. The box
    // is ticked and disabled, so an existing pair cannot be turned back into a command.
    CheckDlgButton(IDC_EXTAPP_CLIENT_SERVER, BST_CHECKED);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_EXTAPP_CLIENT_SERVER), FALSE);
  }
  // EM_LIMITTEXT restricts what the user types; it does not shorten text that is already in a
  // control.
  SendDlgItemMessage(IDC_EXTAPP_COMMAND, EM_LIMITTEXT, kCommandLimit, 0);
  SendDlgItemMessage(IDC_EXTAPP_SERVER_COMMAND, EM_LIMITTEXT, kCommandLimit, 0);
  SendDlgItemMessage(IDC_EXTAPP_PATH, EM_LIMITTEXT, kProgramPathLimit, 0);
  SendDlgItemMessage(IDC_EXTAPP_SERVER_PATH, EM_LIMITTEXT, kProgramPathLimit, 0);
  SendDlgItemMessage(IDC_EXTAPP_NAME, EM_LIMITTEXT, kNameLimit, 0);
  return TRUE;
}

void BCExternalAppDialog::ShowServerPart(bool shown) {
  // The height is changed relative to the present one, so a repeated call with the same state must
  // do nothing. With a part of 120, a window of 400 goes to 280 and back to 400.
  if (shown == m_serverPartShown) return;
  m_serverPartShown = shown;
  // Disabling matters besides the resizing: controls below the window's edge could otherwise still
  // be reached with Tab.
  for (int id : kServerPart) ::EnableWindow(::GetDlgItem(m_hWnd, id), shown);
  RECT r{};
  GetWindowRect(&r);
  const int height = static_cast<int>(r.bottom - r.top) + (shown ? m_serverPartHeight : -m_serverPartHeight);
  SetWindowPos(nullptr, 0, 0, static_cast<int>(r.right - r.left), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Unticking leaves the server texts in their controls, so ticking again brings them back; they are
// dropped only when OnAccept stores a kind other than 4.
void BCExternalAppDialog::OnClientServer() {
  const bool both = IsDlgButtonChecked(IDC_EXTAPP_CLIENT_SERVER) == BST_CHECKED;
  m_kind = both ? kClientServerKind : kCommandKind;
  ShowServerPart(both);
}

// Reads the control and not the member, since the members follow the controls only at UpdateData.
// The new icon stays in the dialog; the definition gets its own through LoadIcons in OnAccept.
void BCExternalAppDialog::RefreshIcon(int editId) {
  CString path;
  GetDlgItemText(editId, path);
  const bool server = editId == IDC_EXTAPP_SERVER_PATH;
  HICON icon = GetFileIcon(path);
  (server ? m_serverIcon : m_icon) = icon;
  ShowIcon(m_hWnd, server ? IDC_EXTAPP_SERVER_ICON : IDC_EXTAPP_ICON, icon);
}

void BCExternalAppDialog::Browse(int editId) {
  CString path;
  GetDlgItemText(editId, path);
  if (!ChooseProgram(*this, path, &path)) return;
  SetDlgItemText(editId, path);
  RefreshIcon(editId);
}

void BCExternalAppDialog::OnBrowseClient() { Browse(IDC_EXTAPP_PATH); }

void BCExternalAppDialog::OnBrowseServer() { Browse(IDC_EXTAPP_SERVER_PATH); }

// Enter in a path box refreshes that program's picture and leaves the dialog open; the base method
// is deliberately not called.
void BCExternalAppDialog::OnOK() {
  HWND focus = ::GetFocus();
  for (int id : {IDC_EXTAPP_PATH, IDC_EXTAPP_SERVER_PATH})
    if (focus == ::GetDlgItem(m_hWnd, id)) RefreshIcon(id);
}

// The menu opens below the button, or above it where five lines would
// pass the bottom of the screen; the chosen variable goes at the end of
// the command line.
void BCExternalAppDialog::ShowVariables(int buttonId, int editId) {
  CMenu menu;
  if (!menu.LoadMenu(IDR_EXTAPP_VARIABLES_MENU)) return;
  HWND button = ::GetDlgItem(m_hWnd, buttonId);
  RECT r{};
  ::GetWindowRect(button, &r);
  // With menu lines of 20 and a frame of 3 this is 5 * 20 + 2 * 3 = 106, so on a screen 1080 high
  // a button ending at 1000 gets its menu above.
  const int height = kMenuLines * GetSystemMetrics(SM_CYMENU) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
  const bool above = r.bottom + height > GetSystemMetrics(SM_CYSCREEN);
  ::SendMessage(button, BM_SETSTATE, TRUE, 0);
  // TPM_RETURNCMD makes the call return the chosen command instead of sending it to the window; a
  // dismissed menu returns 0, which matches no variable.
  const UINT flags = TPM_CENTERALIGN | (above ? TPM_BOTTOMALIGN : TPM_TOPALIGN) | TPM_RETURNCMD | TPM_LEFTBUTTON;
  const UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu.GetSubMenuHandle(0), flags, (r.left + r.right) / 2,
                                                         above ? r.top : r.bottom, 0, m_hWnd, nullptr));
  // The menu runs a message loop in which the dialog may be destroyed, so nothing of it is used
  // before this test.
  if (!::IsWindow(button)) return;
  ::SendMessage(button, BM_SETSTATE, FALSE, 0);
  for (const Variable& v : kVariables) {
    if (v.command != chosen) continue;
    CString text;
    GetDlgItemText(editId, text);
    // Choosing the nickname turns "-n " into "-n %h". Only the control changes; OnAccept collects
    // the text later.
    const char placeholder[] = {'%', v.letter, '\0'};
    text += placeholder;
    SetDlgItemText(editId, text);
  }
}

void BCExternalAppDialog::OnClientVariables() { ShowVariables(IDC_EXTAPP_VARIABLES, IDC_EXTAPP_COMMAND); }

void BCExternalAppDialog::OnServerVariables() { ShowVariables(IDC_EXTAPP_SERVER_VARIABLES, IDC_EXTAPP_SERVER_COMMAND); }

// The title uses the name stored in the definition, not one just typed. The list dialog works on
// m_servers, so its result reaches the definition only through OnAccept.
void BCExternalAppDialog::OnServers() {
  const char* name = m_app->m_name && *m_app->m_name ? m_app->m_name : "Unknown";
  BCListEditDialog servers(&m_servers, std::string("Servers List For ") + name, IDS_EXTAPP_SERVERS_LABEL,
                           IDS_EXTAPP_SERVER_CAPTION, IDS_EXTAPP_SERVER_PROMPT, 0, this);
  RunSubDialog(servers);
}

// Only shows the message; it is the return after each call in OnAccept that keeps the dialog open.
bool BCExternalAppDialog::Refuse(const char* text) {
  ::MessageBox(m_hWnd, text, nullptr, MB_OK | MB_ICONSTOP);
  return true;
}

// Every check comes before the first write, so a refused entry leaves the definition as it was.
void BCExternalAppDialog::OnAccept() {
  UpdateData(TRUE);
  if (m_name.IsEmpty()) {
    Refuse("You must supply a name for this external program");
    return;
  }
  if (m_path.IsEmpty()) {
    Refuse("You must supply the external program");
    return;
  }
  if (m_kind == kClientServerKind && m_serverPath.IsEmpty()) {
    Refuse("You must supply the server external program");
    return;
  }
  // The name is the definition's registry key: one with a backslash would
  // be saved below another key and lost at the next start.
  if (std::strchr(m_name, '\\')) {
    Refuse("The name of an external program may not hold a backslash");
    return;
  }
  // In SetPath and SetCommandLine, 0 selects the client and 1 the server. For kinds other than 4
  // the server texts are stored empty, whatever the hidden controls still hold.
  m_app->m_kind = m_kind;
  m_app->SetPath(m_path, 0);
  m_app->SetPath(m_kind == kClientServerKind ? static_cast<const char*>(m_serverPath) : "", 1);
  m_app->SetCommandLine(m_commandLine, 0);
  m_app->SetCommandLine(m_kind == kClientServerKind ? static_cast<const char*>(m_serverCommandLine) : "", 1);
  ReplaceString(&m_app->m_name, StrDupOrNull(m_name));
  m_app->m_servers = m_servers;
  // Comes after both paths are set, so that the icons go with the new programs.
  m_app->LoadIcons();
  EndDialog(IDOK);
}
