#pragma once
// BCExternalRequestPane: answers a contact's request to start an external
// application together. Only one of the owner's own definitions ever starts
// (the one for the same program, found by the program's file name or the
// extension), with its own path, command lines, format and extension, and
// only once the owner has confirmed it with its command lines shown. A
// request that matches none shows no program to start; the owner may
// browse to one, which then starts with no command line of the peer's and
// joins his definitions once he confirms and starts it.
#include <memory>

#include "data/BCExternalApp.h"
#include "messaging/BCRequestPaneMenus.h"

class BCExternalRequestEvent;

// The request text as the pane shows it: kind 4 with the server or the
// side, kinds 6 and 8 with the server.
std::string ExternalPaneText(int kind, const char* server, int side, const char* text);

class BCExternalRequestPane : public BCDecliningPane {
 public:
  BCExternalRequestPane(BCContact* context, CWnd* parent = nullptr);

  void DisableAnswerButtons() override;
  void RequestSettled() override;
  // The definition that Accept would start, or null.
  const BCExternalApp* Definition() const { return m_app.get(); }

 protected:
  void OnLoadEvent(BCEventRecord* event) override;
  LRESULT CommitPage() override;
  void OnOK() override;

  afx_msg void OnAccept();
  afx_msg void OnIDontHaveIt();
  afx_msg void OnDeclineMenu();
  afx_msg void OnBrowse();
  afx_msg void OnEditDefinition();
  afx_msg void OnMoreOptions();

 private:
  BCExternalRequestEvent* Request() const;
  // The side of the program this owner plays: 1 the client's path.
  bool PlaysClient() const;
  void ShowProgram();
  void TakePath(const char* path);
  INT_PTR RunSettings(CWnd* made, const char* what);
  void Answer(const char* text, const char* name, DWORD status);
  void Decline(const char* text, DWORD status) override;

  std::unique_ptr<BCExternalApp> m_app;
  // The owner chose the program here (not one of his definitions yet).
  bool m_chosenHere = false;

  DECLARE_MESSAGE_MAP()
};
