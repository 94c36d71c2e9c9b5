/*
 * Answers a peer's request to start an external application. Loading an event copies the owner's
 * matching definition into m_app and enables the buttons while the request is unanswered;
 * browsing, a typed path and the definition window work on that copy. Accepting confirms,
 * launches, replies and only then brings the copy into the owner's definitions, while the other
 * answers just reply. The answering methods check for REQUEST_UNANSWERED first and set the state
 * after replying, so that a request is answered once. Leaving the page without an answer sends a
 * refusal.
 */
#include "messaging/BCExternalRequestPane.h"

#include <cstdio>
#include <string>

#include "core/BCExternalApps.h"
#include "core/BCIncomingEvents.h"
#include "core/BCOwners.h"
#include "core/BCRequests.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "messaging/BCRequestPaneMenus.h"
#include "platform/afx/AfxFileDialog.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"

namespace {

constexpr DWORD kExternalPaneHelp = 89;
constexpr DWORD kProgramMissing = 2;
constexpr int kNoIconImage = 26;
constexpr int kPathSize = 260;

// Kinds 1 and 6 show only a label with the application's name; the name, path, browse and edit
// controls are hidden for them.
bool ByFileType(int kind) { return kind == 1 || kind == 6; }

// The owner's definition takes the paths he gave here and his confirmation.
void SetPathsFrom(BCExternalApp* mine, const BCExternalApp& copy) {
  // The strings are duplicated because the pane's copy is destroyed by RequestSettled while the
  // owner's definition lives on.
  ReplaceString(&mine->m_path, StrDupOrNull(copy.m_path));
  ReplaceString(&mine->m_serverPath, StrDupOrNull(copy.m_serverPath));
  ReplaceString(&mine->m_confirmed, StrDupOrNull(copy.m_confirmed));
  mine->m_icon = copy.m_icon;
  mine->m_serverIcon = copy.m_serverIcon;
}

}  // namespace

std::string ExternalPaneText(int kind, const char* server, int side, const char* text) {
  const std::string request = text ? text : "";
  const bool named = server && *server;
  // Kind 4 with server "host" and text "Hi" gives "Server: host", a line break and "Hi". Kinds 6
  // and 8 keep the "Server: " line even when no server is named, while kind 4 then names the side
  // instead.
  if ((kind == 4 && named) || kind == 6 || kind == 8) return std::string("Server: ") + (server ? server : "") + "\r\n" + request;
  if (kind == 4) return std::string(side ? "You Are Client" : "You Are Server") + "\r\n" + request;
  return request;
}

BEGIN_MESSAGE_MAP(BCExternalRequestPane, BCDecliningPane)
  ON_COMMAND(IDC_EXT_PANE_ACCEPT, OnAccept)
  ON_COMMAND(IDC_EXT_PANE_MISSING, OnIDontHaveIt)
  ON_COMMAND(IDC_EXT_PANE_DECLINE, OnDeclineMenu)
  ON_COMMAND(IDC_EXT_PANE_BROWSE, OnBrowse)
  ON_COMMAND(IDC_EXT_PANE_EDIT, OnEditDefinition)
  ON_COMMAND(IDC_EXT_PANE_OPTIONS, OnMoreOptions)
END_MESSAGE_MAP()

BCExternalRequestPane::BCExternalRequestPane(BCContact* context, CWnd* parent)
    : BCDecliningPane(context, IDD_EXTERNAL_REQUEST_PANE, kExternalPaneHelp, parent) {}

BCExternalRequestEvent* BCExternalRequestPane::Request() const {
  return dynamic_cast<BCExternalRequestEvent*>(m_event);
}

bool BCExternalRequestPane::PlaysClient() const {
  // Only a kind 4 request with a stored value of 0 makes the owner the server, matching the "You
  // Are Server" line of ExternalPaneText. Any other kind, and an event that is no external
  // request, counts as the client side.
  const BCExternalRequestEvent* request = Request();
  return !request || request->m_externalKind != 4 || request->m_storedValue != 0;
}

void BCExternalRequestPane::OnLoadEvent(BCEventRecord* event) {
  // The buttons go off and the previous definition goes away before the event is looked at, so an
  // event of another type shows its text and leaves nothing to accept.
  DisableAnswerButtons();
  m_app.reset();
  m_chosenHere = false;
  BCExternalRequestEvent* request = Request();
  if (!request) {
    SetDlgItemText(IDC_EXT_PANE_TEXT, event->m_text ? event->m_text : "");
    return;
  }
  const int kind = request->m_externalKind;
  SetDlgItemText(IDC_EXT_PANE_TEXT,
                 ExternalPaneText(kind, request->m_paramText, request->m_storedValue, request->m_text).c_str());
  // The match is copied, so that browsing or editing in the pane leaves the owner's list as it is
  // until a launch has succeeded.
  if (g_CurrentOwner)
    if (const BCExternalApp* own = g_CurrentOwner->m_externalApps.FindMatch(kind, request->m_path, request->m_serverPath,
                                                                            request->m_extension))
      m_app = std::make_unique<BCExternalApp>(*own);
  const bool byType = ByFileType(kind);
  Show(IDC_EXT_PANE_APP_LABEL, byType);
  for (int id : {IDC_EXT_PANE_NAME, IDC_EXT_PANE_PATH, IDC_EXT_PANE_NAME_LABEL, IDC_EXT_PANE_PATH_LABEL,
                 IDC_EXT_PANE_BROWSE, IDC_EXT_PANE_EDIT})
    Show(id, !byType);
  Show(IDC_EXT_PANE_OPTIONS, kind == 6);
  // The owner's own name for the program goes before the one the peer sent.
  const char* name = m_app ? m_app->m_name : request->m_appName;
  SetDlgItemText(byType ? IDC_EXT_PANE_APP_LABEL : IDC_EXT_PANE_NAME, name ? name : "");
  if (GetRequestState() != REQUEST_UNANSWERED) {
    ShowProgram();
    DisableAnswerButtons();
    PostRequestState(GetRequestState());
    return;
  }
  // Accept is absent from this list because ShowProgram decides it by whether the program was
  // found.
  for (int id : {IDC_EXT_PANE_DECLINE, IDC_EXT_PANE_MISSING, IDC_EXT_PANE_PATH, IDC_EXT_PANE_BROWSE, IDC_EXT_PANE_EDIT,
                 IDC_EXT_PANE_OPTIONS})
    Enable(id, true);
  ShowProgram();
}

// The path of the side the owner plays and its picture; Accept only for a
// program that is present.
void BCExternalRequestPane::ShowProgram() {
  const bool client = PlaysClient();
  const char* path = m_app ? (client ? m_app->m_path : m_app->m_serverPath) : nullptr;
  // Without a definition the kind counts as 0, which empties the path box; for kinds 1 and 6 the
  // box is hidden and left alone.
  if (!ByFileType(m_app ? m_app->m_kind : 0)) SetDlgItemText(IDC_EXT_PANE_PATH, path ? path : "");
  // Presence is judged by the icon loaded for the side the owner plays, so a path set without
  // LoadIcons afterwards does not turn Accept on.
  const bool present = m_app && (client ? m_app->m_icon : m_app->m_serverIcon) != nullptr;
  Show(IDC_EXT_PANE_ICON, present);
  if (present)
    SendDlgItemMessage(IDC_EXT_PANE_ICON, STM_SETICON, reinterpret_cast<WPARAM>(GetSharedIcon(kNoIconImage)), 0);
  Enable(IDC_EXT_PANE_ACCEPT, present && GetRequestState() == REQUEST_UNANSWERED);
}

void BCExternalRequestPane::DisableAnswerButtons() {
  for (int id : {IDC_EXT_PANE_DECLINE, IDC_EXT_PANE_MISSING, IDC_EXT_PANE_ACCEPT, IDC_EXT_PANE_PATH, IDC_EXT_PANE_BROWSE,
                 IDC_EXT_PANE_EDIT, IDC_EXT_PANE_OPTIONS})
    Enable(id, false);
}

void BCExternalRequestPane::RequestSettled() {
  BCRequestPane::RequestSettled();
  // After an accepted new definition m_app has already been released and this does nothing; in the
  // other cases it destroys the pane's copy.
  m_app.reset();
}

void BCExternalRequestPane::Answer(const char* text, const char* name, DWORD status) {
  const BCExternalRequestEvent* request = Request();
  if (!m_context || !request) return;
  // The request's parameter text and packet value go back only with an acceptance; any other
  // status sends an empty text and 0.
  ReplyExternalAppRequest(m_context->m_number, text, name, status, static_cast<short>(request->m_requestId),
                          status == PEER_STATUS_ACCEPTED ? request->m_paramText : "",
                          status == PEER_STATUS_ACCEPTED ? request->m_packetValue : 0, EVT_EXTERNAL_REQUEST);
}

void BCExternalRequestPane::OnAccept() {
  BCExternalRequestEvent* request = Request();
  if (!m_app || !request || !m_context || GetRequestState() != REQUEST_UNANSWERED) return;
  // Nothing starts that the owner has not seen and confirmed.
  if (!m_app->IsConfirmed()) {
    // A No returns with the state unchanged, so the request stays open and the owner can still
    // decline or pick another program.
    if (!ConfirmExternalApp(m_app.get(), m_context)) return;
    m_app->Confirm();
  }
  // The launch comes before the reply, so the peer hears of an acceptance only once the program
  // has started. On failure the request stays unanswered.
  if (!LaunchRequestedApp(*m_app, m_context, request)) {
    ::MessageBox(m_hWnd, "Can't launch external application", "", MB_OK | MB_ICONSTOP);
    return;
  }
  // This reads the name through m_app and therefore has to come before the release below.
  Answer("", m_app->m_name, PEER_STATUS_ACCEPTED);
  SetRequestState(0);
  BCExternalAppList* own = g_CurrentOwner ? &g_CurrentOwner->m_externalApps : nullptr;
  // The list is searched again here because m_app is a copy; the match gives the owner's own
  // object, which is the one to update and save.
  BCExternalApp* mine = own ? own->FindEqual(m_app.get()) : nullptr;
  if (m_chosenHere || !mine) {
    // The program the owner chose here becomes one of his definitions.
    AddExternalApp(m_app.release());
  } else {
    SetPathsFrom(mine, *m_app);
    SaveOwnerPart(PART_EXTERNALS);
  }
  RequestSettled();
}

void BCExternalRequestPane::OnIDontHaveIt() {
  if (GetRequestState() != REQUEST_UNANSWERED) return;
  Answer("", "", kProgramMissing);
  // State 2 sets a missing program apart from 0 for accepted and 1 for declined or refused.
  SetRequestState(2);
  RequestSettled();
}

void BCExternalRequestPane::OnDeclineMenu() { ShowDeclineMenu(this, IDC_EXT_PANE_DECLINE); }

void BCExternalRequestPane::Decline(const char* text, DWORD status) {
  if (GetRequestState() != REQUEST_UNANSWERED) return;
  Answer(text, "", status);
  SetRequestState(1);
  RequestSettled();
}

// A path the owner gave for the side he plays: his matching definition's
// copy takes it; without one a definition of the request's kind and name
// with this path and none of the peer's command lines, format or extension.
void BCExternalRequestPane::TakePath(const char* path) {
  const BCExternalRequestEvent* request = Request();
  if (!request || !path || !*path) return;
  if (!m_app) {
    m_app = std::make_unique<BCExternalApp>(request->m_externalKind, request->m_appName, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, -1);
    // This flag makes OnAccept add the definition as a new one instead of merging it into an equal
    // one.
    m_chosenHere = true;
  }
  m_app->SetPath(path, PlaysClient() ? 0 : 1);
  // The icons have to be loaded for the new path first, because ShowProgram enables Accept by
  // them.
  m_app->LoadIcons();
  ShowProgram();
}

void BCExternalRequestPane::OnBrowse() {
  char path[kPathSize] = {};
  ::GetDlgItemText(m_hWnd, IDC_EXT_PANE_PATH, path, sizeof path);
  CFileDialog dialog(TRUE, nullptr, *path ? path : nullptr,
                     OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY, "Programs|*||", this);
  const INT_PTR answer = dialog.DoModal();
  // PassCloseToWindow is called before the answer is looked at, so it runs after a cancelled
  // dialog too; when it returns true the chosen path is dropped.
  if (PassCloseToWindow() || answer != IDOK) return;
  TakePath(static_cast<const char*>(dialog.GetPathName()));
}

void BCExternalRequestPane::OnOK() {
  // Enter in a dialog arrives as IDOK. It takes the typed path when the path box has the focus and
  // does nothing elsewhere; the base OnOK is not called, as that would end the pane.
  if (::GetFocus() != ::GetDlgItem(m_hWnd, IDC_EXT_PANE_PATH)) return;
  char path[kPathSize] = {};
  ::GetDlgItemText(m_hWnd, IDC_EXT_PANE_PATH, path, sizeof path);
  TakePath(path);
}

// Runs a settings dialog of the account windows as the pane's own: its
// answer, 0 when there is none to run.
INT_PTR BCExternalRequestPane::RunSettings(CWnd* made, const char* what) {
  // The pane owns the dialog from here on, so it is deleted on both ways out. The 0 returned when
  // there is none differs from IDOK and reads like a cancel to the callers.
  std::unique_ptr<CWnd> owned(made);
  auto* dialog = dynamic_cast<BCDialog*>(made);
  if (!dialog) return least::Say(0, "%s not opened", what);
  return RunSubDialog(*dialog);
}

void BCExternalRequestPane::OnEditDefinition() {
  const BCExternalRequestEvent* request = Request();
  auto* make = AccountOps().MakeExternalAppDialog;
  if (!request || !m_context) return;
  // The window edits a second copy, which replaces m_app only after IDOK; a cancel leaves the
  // shown definition as it was.
  auto edited = m_app ? std::make_unique<BCExternalApp>(*m_app)
                      : std::make_unique<BCExternalApp>(request->m_externalKind, request->m_appName, nullptr, nullptr,
                                                        nullptr, nullptr, nullptr, nullptr, -1);
  const INT_PTR answer = RunSettings(make ? make(m_context, edited.get(), this) : nullptr, "definition window");
  if (PassCloseToWindow() || answer != IDOK) return;
  if (!m_app) m_chosenHere = true;
  m_app = std::move(edited);
  SetDlgItemText(IDC_EXT_PANE_NAME, m_app->m_name ? m_app->m_name : "");
  ShowProgram();
}

// The request's values shown; those the owner may change are his to
// choose.
void BCExternalRequestPane::OnMoreOptions() {
  BCExternalRequestEvent* request = Request();
  auto* make = AccountOps().MakeExternalParamsDialog;
  if (!request || !m_context || !request->m_args) return;
  // This definition exists only for the dialog, so changes made to it end with this method. The
  // owner's own parameters fill it when he has some, otherwise the request's arguments do.
  BCExternalApp shown(request->m_externalKind, request->m_appName, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, -1);
  if (m_app && !m_app->m_params.empty())
    shown.m_params = m_app->m_params;
  else
    shown.AddParams(request->m_args);
  RunSettings(make ? make(m_context, &shown, 0, request->m_args, this) : nullptr, "parameters window");
  PassCloseToWindow();
}

LRESULT BCExternalRequestPane::CommitPage() {
  // Without an external request there is nobody to refuse, since Answer would return without
  // sending.
  if (GetRequestState() == REQUEST_UNANSWERED && Request()) {
    Answer("", "", PEER_STATUS_REFUSED);
    SetRequestState(1);
  }
  m_app.reset();
  return 0;
}
