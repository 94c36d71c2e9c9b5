#pragma once
// The three security list pages: the ignore list, the invisible list and
// the visible list. Each shows the records of its store, one row per user,
// and changes the store at once; the invisible and visible lists also tell
// the server. A record whose user-information window is open stays until
// that window has ended, whatever asks for its removal meanwhile.
#include "data/BCRecordStore.h"
#include "platform/kernel/WinTypes.h"
#include "ui/BCDialogPage.h"
#include "ui/BCReportListCtrl.h"

// What tells one list from another.
struct BCSecurityListTraits {
  BCRecordStore* store;
  int listId;
  int removeId;
  int copyKind;
  int searchMode;
  UINT removeCommand;
  UINT confirmCaption;
  UINT confirmText;
  // 0 on the ignore list, which the server does not hear of.
  BYTE listByte;
  int addedNotice;
  int alreadyNotice;
  int ownNotice;
  int removedNotice;  // 0: none
  UINT limitText;     // 0: no limit
  UINT limitCaption;
};

class BCSecurityListPage : public BCDialogPage {
 public:
  BCSecurityListPage(BCContact* owner, UINT templateId, DWORD helpId, const BCSecurityListTraits& traits);
  ~BCSecurityListPage() override;

  BOOL OnInitDialog() override;
  // The owner record saved; 1.
  LRESULT CommitPage() override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  BCContactSelectList m_list;
  // The record whose user-information window runs, or null.
  BCContact* m_infoRecord = nullptr;

 protected:
  afx_msg void OnAdd();
  afx_msg void OnRemove();
  afx_msg void OnUserInfo();
  afx_msg void OnRowChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnRowRightClick(NMHDR* header, LRESULT* result);
  afx_msg LRESULT OnMeasureItem(WPARAM, LPARAM item);
  // lParam a record the page takes over.
  afx_msg LRESULT OnListAdd(WPARAM, LPARAM record);
  // wParam a user's number, as the core's list operations post it.
  afx_msg LRESULT OnListRemove(WPARAM number, LPARAM);
  // wParam the search window's record (a copy is kept), lParam null or
  // the sender's slot for the question or notice shown meanwhile.
  afx_msg LRESULT OnFound(WPARAM record, LPARAM slot);
  // The core's add or remove while the dialog is open: wParam the contact.
  afx_msg LRESULT OnContact(WPARAM contact, LPARAM);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

  // 1 when the user was taken: checks, question, copy stored and listed.
  int TakeUser(BCContact* user, HWND parent, CWnd** slot, bool tellServer);
  // The row goes, its record leaves the store and is deleted; on the
  // invisible and visible lists with the notice and the server told.
  void RemoveRecord(BCContact* record, bool tellServer);
  HWND NoticeParent() const;
  bool OverLimit() const;
  // What the ignore list does more with a listed contact: nothing here.
  virtual void DropListedContact(BCContact*) {}

  const BCSecurityListTraits m_traits;

 private:
  void LoadStore();
  void RunSubDialog(CWnd* made, UINT templateId, const char* what);
  void AfterSubDialog();
  bool Confirm(BCContact* user, CWnd** slot);
  // A removal asked for while the record's information window runs.
  DWORD m_removeAfterInfo = 0;
  bool m_removeTellsServer = false;
};

class BCIgnoreListPage : public BCSecurityListPage {
 public:
  explicit BCIgnoreListPage(BCContact* owner);
  BOOL OnInitDialog() override;
  // 1 when valid: accepting only the contact list's users is confirmed.
  LRESULT QueryPage() override;
  LRESULT CommitPage() override;

  int m_optionChanged = 0;

 protected:
  afx_msg void OnOnlyListedClicked();
  afx_msg void OnScopeChanged();
  void DropListedContact(BCContact* listed) override;
  DECLARE_MESSAGE_MAP()
};

class BCInvisibleListPage : public BCSecurityListPage {
 public:
  explicit BCInvisibleListPage(BCContact* owner);
  DECLARE_MESSAGE_MAP()
};

class BCVisibleListPage : public BCSecurityListPage {
 public:
  explicit BCVisibleListPage(BCContact* owner);
  DECLARE_MESSAGE_MAP()
};
