#pragma once
// BCPhoneSettingsRequestPane: a contact asks for the owner's phone details
// and the owner lets nobody have them without his approval. The owner's
// locations are listed, all checked: Send Phone Details sends the checked
// ones, Decline (and leaving the pane unanswered) refuses.
#include "messaging/BCIncomingPane.h"
#include "platform/afx/AfxControls.h"

class BCPhoneSettingsRequestPane : public BCRequestPane {
 public:
  BCPhoneSettingsRequestPane(BCContact* context, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DisableAnswerButtons() override {}
  bool IsAnswered() const { return m_answered; }

 protected:
  void OnLoadEvent(BCEventRecord* event) override;
  LRESULT CommitPage() override;

  afx_msg void OnSendDetails();
  afx_msg void OnDecline();

 private:
  void Answer(bool send);
  short RequestId() const;

  CCheckListBox m_locations;
  bool m_answered = false;

  DECLARE_MESSAGE_MAP()
};
