#pragma once
// The directory search window: finds users by e-mail, by nick and names or
// by number, lists them, and acts on the one chosen. When nobody has the
// address searched for it offers an invitation, a watch for the address
// and a notice. Shown modally by a security list page it finds a user for
// that list and hands him back to the page.
#include <string>

#include "account/BCSearchPanes.h"
#include "platform/afx/AfxControlsEx.h"
#include "ui/BCDialog.h"
#include "ui/BCReportListCtrl.h"

class BCDirectorySearchDialog : public BCDialog {
 public:
  enum Section { kNoSection = 0, kResults = 1, kNotFound = 2 };

  explicit BCDirectorySearchDialog(CWnd* parent = nullptr);
  ~BCDirectorySearchDialog() override;

  BOOL OnInitDialog() override;
  int CanClose() override;
  // "Place", "Type" and "Width" under the owner's key "Search".
  void SavePlacement() override;
  int RestorePlacement() override;
  void FocusSearchField();

  int m_listAddMode = 0;
  int m_listKind = 0;
  int m_section = kNoSection;
  int m_foundCount = 0;
  int m_invitePending = 0;
  std::string m_personalMessage;
  int m_nextSearchChoice = 0;
  CWnd* m_mailer = nullptr;
  CWnd* m_subDialog = nullptr;
  BCSearchByEmailPane m_emailPane;
  BCSearchByNamePane m_namePane;
  BCSearchByNumberPane m_numberPane;
  BCContactSelectList m_results;
  CTabCtrl m_tabs;

 protected:
  void OnOK() override {}
  afx_msg void OnSearch();
  afx_msg LRESULT OnPageEnter(WPARAM, LPARAM);
  afx_msg void OnStop();
  afx_msg void OnNewSearch();
  afx_msg void OnExecute();
  afx_msg void OnInviteCheck();
  afx_msg void OnPersonalMessage();
  afx_msg void OnWizardMode();
  afx_msg void OnOtherDirectories();
  afx_msg void OnClose();
  afx_msg void OnTabChange(NMHDR* header, LRESULT* result);
  afx_msg void OnResultDoubleClick(NMHDR* header, LRESULT* result);
  afx_msg void OnResultRightClick(NMHDR* header, LRESULT* result);
  afx_msg void OnUserCommand(UINT id);
  afx_msg LRESULT OnFound(WPARAM id, LPARAM record);
  afx_msg LRESULT OnSearchDone(WPARAM result, LPARAM more);
  afx_msg LRESULT OnRequestFailed(WPARAM result, LPARAM request);
  afx_msg LRESULT OnMailResult(WPARAM result, LPARAM value);
  afx_msg LRESULT OnMeasureItem(WPARAM, LPARAM item);
  afx_msg void OnSize(UINT type, int cx, int cy);
  // Wider than it opened, never narrower; as high as its section.
  afx_msg LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);
  DECLARE_MESSAGE_MAP()

 private:
  BCSearchPane* PaneAt(int tab);
  BCSearchPane* CurrentPane();
  // Each answers false, having said why, when the fields do not make a
  // search.
  bool SearchByNumber();
  bool SearchByName();
  bool SearchByEmail();
  void Searching();
  void Animate(bool on);
  void ShowSection(int section);
  void EnableNotFound(BOOL enable);
  void EnableFields(BOOL enable);
  void Invite(int throughServer);
  void AfterInvite();
  void PassCloseOn();
  void RunUserAction(UINT id, BCContact* chosen);
  void Layout(int width);

  int m_closeRequested = 0;
  int m_collapsedHeight = 0;
  int m_sectionHeight = 0;
  int m_notFoundHeight = 0;
  int m_initialWidth = 0;
  int m_rightGap = 0;
  int m_searchTop = 0;
  std::string m_inviteAddress;
};
