#pragma once
// The user information window: what the directory knows about one user,
// fetched from the server on request (or at once when the record lacks it)
// and kept in his record; for the owner's own record, his directory entry,
// validated, sent part by part and committed only once the server stored
// it. It keeps the owner's notes about a listed user. Embedded (no caption,
// none of the owner's buttons) it is the phone book's lower pane, which
// points it at the chosen entry with SetContact.
#include "account/BCUserInfoPages.h"
#include "platform/afx/AfxControlsEx.h"
#include "ui/BCDialog.h"

class BCPacket;
class BCPasswordDialog;
class BCUserInfoPage;

class BCUserInfoDialog : public BCDialog {
 public:
  BCUserInfoDialog(int embedded, BCContact* contact, int forceFetch, CWnd* parent = nullptr);
  ~BCUserInfoDialog() override;

  BOOL OnInitDialog() override;
  void SetContext(BCContact* record) override;
  int CanClose() override;
  // Points every page at another record; a reply still awaited for the
  // previous one is dropped.
  void SetContact(BCContact* contact);

  int m_embedded;
  int m_pendingReplies = 0;
  int m_inErrorBox = 0;
  BCUserInfoMainPage m_mainPage;
  BCUserInfoAddressPage m_addressPage;
  BCUserInfoMorePage m_morePage;
  BCUserInfoAboutPage m_aboutPage;
  BCUserInfoNotesPage* m_notesPage = nullptr;
  BCUserInfoPage* m_currentPage = nullptr;
  int m_fetchOnOpen;
  BCPasswordDialog* m_passwordDialog = nullptr;
  CTabCtrl m_tabs;

 protected:
  void OnOK() override {}
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnDone();
  afx_msg void OnUpdate();
  afx_msg void OnWhitePages();
  afx_msg void OnUnlist();
  afx_msg void OnTabChange(NMHDR* header, LRESULT* result);
  afx_msg BOOL OnHelp(HELPINFO* info);
  afx_msg LRESULT OnBasicInfo(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnExtendedInfo(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnBasicUpdated(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnExtendedUpdated(WPARAM code, LPARAM lParam);
  afx_msg LRESULT OnConnectionLost(WPARAM reason, LPARAM lParam);

  DECLARE_MESSAGE_MAP()

 private:
  bool ForOwner() const;
  bool NotesAllowed() const;
  BCUserInfoPage* PageAt(int tab);
  void LayoutPages();
  void PlaceAnimation();
  void Wait();
  // One reply fewer awaited; at the last the window is idle again.
  void ReplyArrived();
  void EnableOwnerInputs(BOOL enable);
  void ShowError(int code);
  // Owner's update: 0 stopped (invalid, or the password refused).
  int ValidateOwnerPages(bool* basic, bool* details);
  int CheckOwnerPassword();
  void SendOwnerUpdate(bool basic, bool details);
  void StoreAndNotify();
  bool OwnerPartSaved(WPARAM code);
  void OwnerPartCommitted();
  void SaveNotes();
  int m_closeRequested = 0;
};

// The fields of a details reply (290) into the record; false, and nothing
// changed, when the reply is cut short.
bool ReadExtendedDetails(BCPacket* packet, BCContact* contact);
// A user without details on the server: his detail fields emptied.
void ClearExtendedDetails(BCContact* contact);
