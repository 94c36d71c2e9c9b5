/*
 * Shows a definition's parameters in one of two ways, depending on m_args. Without arguments it
 * edits the definition: value lists and servers change in copies, and OnOK stores them. With
 * arguments it asks for one value per parameter, and OnOK writes to the arguments and leaves the
 * definition alone. Parameter, argument and row of controls belong together by their index.
 */
#include "account/BCExternalParamsDialog.h"

#include <algorithm>

#include "account/BCExternalAppDialog.h"
#include "account/BCListEditDialog.h"
#include "data/BCExternalLaunch.h"
#include "data/BCPtrVector.h"
#include "data/BCUtil.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"

namespace {

constexpr DWORD kParamsHelp = 22;
constexpr int kServerCommandKind = 8;
// A chosen value is at most 259 characters.
constexpr int kValueSize = 260;

// The controls of one row; the index in kControls is also that of the parameter.
struct ParamControls {
  int combo, frame, edit;
};
constexpr ParamControls kControls[kShownParams] = {{IDC_PARAMS_VALUE1, IDC_PARAMS_FRAME1, IDC_PARAMS_EDIT1},
                                                   {IDC_PARAMS_VALUE2, IDC_PARAMS_FRAME2, IDC_PARAMS_EDIT2},
                                                   {IDC_PARAMS_VALUE3, IDC_PARAMS_FRAME3, IDC_PARAMS_EDIT3}};

void ShowControl(HWND dialog, int id, bool shown) { ::ShowWindow(::GetDlgItem(dialog, id), shown ? SW_SHOW : SW_HIDE); }

// Gives null for a missing list and for a list shorter than the parameters; n must not be
// negative.
BCExternalArg* ArgAt(BCPtrVector* args, int n) {
  return args && n < args->GetCount() ? static_cast<BCExternalArg*>(args->GetAt(n)) : nullptr;
}

}  // namespace

BEGIN_MESSAGE_MAP(BCExternalParamsDialog, BCSubDialogHost)
  ON_COMMAND_RANGE(IDC_PARAMS_EDIT1, IDC_PARAMS_EDIT3, OnEditValues)
  ON_COMMAND(IDC_PARAMS_SERVERS, OnServers)
  ON_COMMAND(IDC_PARAMS_BROWSE, OnBrowse)
END_MESSAGE_MAP()

BCExternalParamsDialog::BCExternalParamsDialog(BCExternalApp* app, CWnd* parent)
    : BCSubDialogHost(nullptr, IDD_EXTERNAL_PARAMS, nullptr, nullptr, kParamsHelp, parent),
      m_app(app),
      m_params(app->m_params),
      m_servers(app->m_servers) {}

// args stays the caller's and has to outlive the dialog, because OnOK writes into its entries.
BCExternalParamsDialog::BCExternalParamsDialog(BCContact* context, BCExternalApp* app, int mode, BCPtrVector* args,
                                               CWnd* parent)
    : BCSubDialogHost(context, IDD_EXTERNAL_PARAMS, nullptr, nullptr, 0, parent),
      m_app(app),
      m_args(args),
      m_mode(mode),
      m_params(app->m_params),
      m_servers(app->m_servers) {}

// With three rows, five parameters show as three; the other two stay in m_params and are stored
// unchanged.
int BCExternalParamsDialog::ShownParams() const {
  return static_cast<int>(std::min<std::size_t>(m_params.size(), kShownParams));
}

// The program's path can be set only for kind 8, and only while the definition itself is edited.
bool BCExternalParamsDialog::ChoosesProgram() const { return m_app->m_kind == kServerCommandKind && !m_args; }

// n has to be below the number of parameters, as the index is not checked. The first value of the
// list becomes the selected one.
void BCExternalParamsDialog::FillCombo(int n) {
  BCTabComboBox& combo = m_values[n];
  combo.ResetContent();
  for (const std::string& value : m_params[static_cast<std::size_t>(n)].m_values) combo.AddString(value.c_str());
  combo.SetCurSel(0);
}

BOOL BCExternalParamsDialog::OnInitDialog() {
  BCSubDialogHost::OnInitDialog();
  const int shown = ShownParams();
  for (int n = 0; n < kShownParams; ++n) {
    const ParamControls& c = kControls[n];
    m_values[n].SubclassDlgItem(static_cast<UINT>(c.combo), this);
    // The first parameter's controls stay even without one.
    const bool visible = n == 0 || n < shown;
    for (int id : {c.combo, c.frame, c.edit}) ShowControl(m_hWnd, id, visible);
    // A row without a parameter is still subclassed, but has nothing to fill in.
    if (n >= shown) continue;
    const BCExternalAppParam& param = m_params[static_cast<std::size_t>(n)];
    SetDlgItemText(c.frame, param.m_name.c_str());
    FillCombo(n);
    if (!m_args) continue;
    const BCExternalArg* arg = ArgAt(m_args, n);
    // Has to follow FillCombo, so that the argument's value replaces the preselected first one; a
    // missing value shows as empty text. In mode 0 only parameters with m_canOtherChange can be
    // altered.
    m_values[n].SetText(arg && arg->m_value ? arg->m_value : "", 1);
    ::EnableWindow(m_values[n].m_hWnd, m_mode != 0 || param.m_canOtherChange);
    ::EnableWindow(::GetDlgItem(m_hWnd, c.edit), FALSE);
  }
  if (m_args) ShowControl(m_hWnd, IDC_PARAMS_SERVERS, false);
  for (int id : {IDC_PARAMS_PATH, IDC_PARAMS_PATH_LABEL, IDC_PARAMS_BROWSE}) ShowControl(m_hWnd, id, ChoosesProgram());
  SendDlgItemMessage(IDC_PARAMS_PATH, EM_LIMITTEXT, kProgramPathLimit, 0);
  SetDlgItemText(IDC_PARAMS_PATH, m_app->m_path ? m_app->m_path : "");
  if (m_app->m_name) SetWindowText(m_app->m_name);
  return TRUE;
}

void BCExternalParamsDialog::OnEditValues(UINT id) {
  // Relies on consecutive button ids: the second button gives 1, the second parameter. The check
  // below is also needed because the first row's button stays visible without any parameter.
  const int n = static_cast<int>(id) - IDC_PARAMS_EDIT1;
  if (m_args || n < 0 || n >= ShownParams()) return;
  BCExternalAppParam& param = m_params[static_cast<std::size_t>(n)];
  // The list dialog gets a pointer into m_params, so that vector must not be resized while it
  // runs.
  BCListEditDialog values(&param.m_values, "Param List For " + param.m_name, IDS_EXTAPP_PARAMS_LABEL,
                          IDS_EXTAPP_VALUE_CAPTION, IDS_EXTAPP_VALUE_PROMPT, IDS_EXTAPP_VALUE_LABEL, this);
  RunSubDialog(values);
  // The lists may have changed, so the combo box is filled again, unless the window has gone
  // meanwhile.
  if (m_hWnd) FillCombo(n);
}

void BCExternalParamsDialog::OnServers() {
  if (m_args) return;
  const char* name = m_app->m_name && *m_app->m_name ? m_app->m_name : "Unknown";
  BCListEditDialog servers(&m_servers, std::string("Servers List For ") + name, IDS_EXTAPP_SERVERS_LABEL,
                           IDS_EXTAPP_SERVER_CAPTION, IDS_EXTAPP_SERVER_PROMPT, 0, this);
  RunSubDialog(servers);
}

// The path goes only into the control; OnOK reads it from there.
void BCExternalParamsDialog::OnBrowse() {
  CString path;
  GetDlgItemText(IDC_PARAMS_PATH, path);
  if (ChooseProgram(*this, path, &path)) SetDlgItemText(IDC_PARAMS_PATH, path);
}

void BCExternalParamsDialog::OnOK() {
  if (m_args) {
    for (int n = 0; n < ShownParams(); ++n) {
      BCExternalArg* arg = ArgAt(m_args, n);
      // Parameters without an argument are passed over; no new argument is made for them.
      if (!arg) continue;
      char value[kValueSize] = "";
      m_values[n].GetText(value, sizeof value);
      ReplaceString(&arg->m_value, StrDupOrNull(value));
    }
  } else {
    m_app->m_params = m_params;
    m_app->m_servers = m_servers;
    if (ChoosesProgram()) {
      CString path;
      GetDlgItemText(IDC_PARAMS_PATH, path);
      m_app->SetPath(path, 0);
      // Follows SetPath, since the icon is taken from the path just stored.
      m_app->m_icon = GetFileIcon(m_app->m_path);
    }
  }
  EndDialog(IDOK);
}
