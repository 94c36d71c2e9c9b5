#pragma once
// BCSendExternalAppDialog: asks a contact to start one of the owner's
// external applications together. The window keeps its own copy of the
// definition; the server combo gives kind 4 its side ("I Am The Client",
// "I Am The Server") or a server, and kinds 6 and 8 the server they meet
// on. An answer window (a received or queued request) sends itself unless
// the contact cannot take it. On acceptance this side starts its part of the
// program with the owner's own definition.
#include <string>

#include "data/BCExternalApp.h"
#include "data/BCPtrVector.h"
#include "messaging/BCSendDialog.h"

class BCExternalRequestEvent;

// The longest server text of the combo.
constexpr int kServerTextLimit = 100;

// What a request carries for the combo's entry: kind 4's entries 0 and 1
// are the sides, its others and kinds 6 and 8 name a server.
struct BCExternalSendChoice {
  std::string server;
  int side = 0;
  bool withArguments = false;
};
BCExternalSendChoice ExternalSendChoice(int kind, int entry, const std::string& comboText,
                                        const std::string& storedServer, int storedSide);
// Whether a contact of this protocol version can take a request of the kind.
bool ContactTakesExternalKind(int kind, int protocolVersion);

class BCSendExternalAppDialog : public BCSendDialog {
 public:
  BCSendExternalAppDialog(BCContact* contact, const BCExternalApp* app, int dynamicKind, CWnd* parent = nullptr);
  // The answer to a received or queued request.
  BCSendExternalAppDialog(BCContact* contact, BCEventRecord* request, const BCExternalApp* app, int dynamicKind,
                          CWnd* parent = nullptr);
  ~BCSendExternalAppDialog() override;

  BOOL OnInitDialog() override;
  bool Validate() override;
  std::string GetEventText() override { return m_eventText; }
  void EnableControls(int on) override;
  void Send(BCContact* contact, int route, DWORD flags) override;
  BCEventRecord* MakeQueuedEvent() override;
  void OnRequestAccepted(BCEventRecord* reply) override;

  int DynamicKind() const { return m_dynamicKind; }
  const BCExternalSendChoice& Choice() const { return m_choice; }

  afx_msg void OnSend();
  afx_msg void OnMoreOptions();
  afx_msg void OnClose();

 protected:
  void FillServers();
  BCExternalSendChoice ChosenServer();
  bool LaunchForReply(const BCExternalRequestEvent* reply);

  BCExternalApp m_app;
  int m_dynamicKind;
  int m_answer;
  int m_side = 0;
  std::string m_server;
  BCPtrVector m_args;
  std::string m_eventText;
  BCExternalSendChoice m_choice;
  int m_closedOnce = 0;

  DECLARE_MESSAGE_MAP()
};
