#pragma once
// The three windows that send an event to one or several contacts: a
// message, a URL with its description, and a list of contacts. Each checks
// its fields, builds the event's text and hands it to the core's wrapper of
// its event type.
#include <string>

#include "messaging/BCMultiSendDialog.h"
#include "ui/BCListBoxes.h"

// The longest texts the fields take.
constexpr int kMessageLimit = 450;
constexpr int kUrlLimit = 255;
constexpr int kUrlDescriptionLimit = 100;
// A contact-list text of this many bytes or more is refused.
constexpr std::size_t kContactsTextLimit = 450;

// The text with its leading blanks taken off.
std::string WithoutLeadingBlanks(const std::string& text);
// The text of a URL event: description, 0xFE, URL.
std::string UrlEventText(const std::string& description, const std::string& url);
// The text of a contact-list event: the count, 0xFE, then each contact's
// number and name, each followed by 0xFE. Building stops once the text
// reaches the limit (the window then refuses it).
std::string ContactsEventText(BCContact* const* contacts, int count);

class BCSendMessageDialog : public BCMultiSendDialog {
 public:
  BCSendMessageDialog(BCContact* contact, BCEventRecord* answered, CWnd* parent = nullptr);
  // A message prepared for the owner to send to the recipients he picks.
  BCSendMessageDialog(BCContact* owner, const char* initialText, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  bool Validate() override;
  std::string GetEventText() override { return m_eventText; }
  void EnableControls(int on) override;
  void Send(BCContact* contact, int route, DWORD flags) override;
  void SendToOneOfMany(BCContact* contact, int route, DWORD flags) override;
  BCEventRecord* MakeQueuedEvent() override;

 protected:
  afx_msg void OnDialog();
  afx_msg void OnAllRecipients();

  std::string m_initialText;
  std::string m_eventText;

  DECLARE_MESSAGE_MAP()
};

class BCSendUrlDialog : public BCMultiSendDialog {
 public:
  BCSendUrlDialog(BCContact* contact, const char* url, CWnd* parent = nullptr);
  // A received URL forwarded by the owner.
  BCSendUrlDialog(BCContact* owner, const char* url, const char* description, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  bool Validate() override;
  std::string GetEventText() override { return m_eventText; }
  void EnableControls(int on) override;
  void Send(BCContact* contact, int route, DWORD flags) override;
  void SendToOneOfMany(BCContact* contact, int route, DWORD flags) override;
  BCEventRecord* MakeQueuedEvent() override;

 protected:
  std::string m_url;
  std::string m_description;
  std::string m_eventText;
};

class BCSendContactsDialog : public BCMultiSendDialog {
 public:
  BCSendContactsDialog(BCContact* contact, BCEventRecord* answered, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  bool Validate() override;
  std::string GetEventText() override { return m_eventText; }
  void Send(BCContact* contact, int route, DWORD flags) override;
  void SendToOneOfMany(BCContact* contact, int route, DWORD flags) override;
  BCEventRecord* MakeQueuedEvent() override;

 protected:
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnSendContacts();
  void MoveSelected(BCUserPickListBox& from, BCUserPickListBox& to);
  void UpdateMoveButtons();
  void BuildText();

  BCUserPickListBox m_pick;
  BCUserPickListBox m_chosen;
  std::string m_eventText;

  DECLARE_MESSAGE_MAP()
};
