#pragma once
// BCExternalAppDialog: one of the owner's own definitions edited (a
// program started with a command line, one started with a file, or a
// client and a server program): its name, programs with their pictures,
// command lines with the variables menu, and its servers. Nothing reaches
// the definition before OK.
#include <string>
#include <vector>

#include "account/BCSubDialogHost.h"
#include "platform/afx/AfxString.h"

class BCExternalApp;

// A definition's texts load again from the registry up to 258 bytes (a
// value is read with its end into 259): a longer program path would be
// lost at the next start.
constexpr int kProgramPathLimit = 258;

class BCExternalAppDialog : public BCSubDialogHost {
 public:
  // A new definition is one of kind 10; it becomes a command (kind 2).
  BCExternalAppDialog(BCContact* context, BCExternalApp* app, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  int Kind() const { return m_kind; }

 protected:
  void OnOK() override;

  afx_msg void OnClientServer();
  afx_msg void OnBrowseClient();
  afx_msg void OnBrowseServer();
  afx_msg void OnClientVariables();
  afx_msg void OnServerVariables();
  afx_msg void OnServers();
  afx_msg void OnAccept();

 private:
  void ShowServerPart(bool shown);
  void Browse(int editId);
  void ShowVariables(int buttonId, int editId);
  void RefreshIcon(int editId);
  bool Refuse(const char* text);

  BCExternalApp* m_app;
  int m_kind;
  HICON m_icon = nullptr;
  HICON m_serverIcon = nullptr;
  std::vector<std::string> m_servers;
  int m_serverPartHeight = 0;
  bool m_serverPartShown = true;
  CString m_path;
  CString m_commandLine;
  CString m_name;
  CString m_serverPath;
  CString m_serverCommandLine;

  DECLARE_MESSAGE_MAP()
};

// Lets the user choose an existing program he may run, starting beside
// the current one, as the host's open dialog: true with its path.
bool ChooseProgram(BCSubDialogHost& host, const char* current, CString* chosen);
