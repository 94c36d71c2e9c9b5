#pragma once
// BCSendPhoneDialog: asks a contact on line to call the owner or whether the
// owner may call him, with the owner's chosen phone location. The event text
// is the subject, the location's name, area code, number and country, each
// followed by 0xFE, and the kind character ('0' may I call you, '1' please
// call me).
#include <string>

#include "messaging/BCSendDialog.h"

class BCPhoneLocation;

// The longest subject.
constexpr int kPhoneSubjectLimit = 100;

// The text of a phone request from the owner's location (none: empty
// fields) and whether he asks to be called.
std::string PhoneRequestText(const std::string& subject, const BCPhoneLocation* location, bool pleaseCallMe);
// A reply that says the requester got no answer: its second byte is '3'
// (a text shorter than two bytes says nothing).
bool IsUnansweredPhoneReply(const char* text);

class BCSendPhoneDialog : public BCSendDialog {
 public:
  explicit BCSendPhoneDialog(BCContact* contact, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  bool Validate() override;
  std::string GetEventText() override { return m_eventText; }
  void EnableControls(int on) override;
  void Send(BCContact* contact, int route, DWORD flags) override;
  BCEventRecord* MakeQueuedEvent() override;

  const BCPhoneLocation* ChosenLocation() const { return m_location; }

  afx_msg LRESULT FillLocations(WPARAM wParam = 0, LPARAM lParam = 0);
  void ShowLocation(const BCPhoneLocation* location);
  afx_msg void OnLocationChanged();
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM reply);
  afx_msg void OnDialUser();
  afx_msg void OnPhoneSettings();
  afx_msg LRESULT OnReplyDone(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCancel() override;

 protected:
  const BCPhoneLocation* m_location = nullptr;
  std::string m_eventText;

  DECLARE_MESSAGE_MAP()
};
