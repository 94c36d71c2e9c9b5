#pragma once
// BCPhoneFrame: the owner's address book in a window of its own, the tree
// of folders and entries beside the chosen entry's user information, fed by
// the model's messages (core/BCContactList.h). One at a time; it is
// registered in the owner's window registry and deletes itself when its
// window is gone.
#include <memory>

#include "platform/afx/AfxFrame.h"
#include "platform/menu/WinMenus.h"

class BCContact;
class BCListItem;
class BCPhoneDetailsView;
class BCPhoneTreeView;
class BCPtrVector;
class BCSplitterWnd;

// To the frame: lParam the record the details pane shows (0: none).
constexpr UINT WM_PHONEBOOK_SHOW_ENTRY = WM_USER + 0x1310;

class BCPhoneFrame : public CFrameWnd {
  DECLARE_DYNCREATE(BCPhoneFrame)

 public:
  BCPhoneFrame();
  ~BCPhoneFrame() override;

  BCPhoneTreeView* GetTree() const { return m_tree; }
  BCPhoneDetailsView* GetDetails() const { return m_details; }
  BCSplitterWnd* GetSplitter() const { return m_splitter.get(); }
  // The details pane drops the record when it shows it.
  void ForgetEntry(const BCListItem* record);
  // The file commands after their file dialogs: 1 done, 0 failed (the
  // failure's box shown).
  int ImportFrom(const char* path);
  int ExportTo(const char* path);
  // Grows the window until the details pane holds the whole of the user
  // information pages, the tree beside them.
  void FitDetails();

 protected:
  BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg BOOL OnHelpInfo(HELPINFO* info);
  afx_msg LRESULT OnSetTree(WPARAM, LPARAM node);
  afx_msg LRESULT OnRemoveNode(WPARAM, LPARAM node);
  afx_msg LRESULT OnShowEntry(WPARAM, LPARAM record);
  afx_msg LRESULT OnTreeUpdate(WPARAM, LPARAM node);
  afx_msg LRESULT OnCloseRequest(WPARAM, LPARAM);
  afx_msg void OnImport();
  afx_msg void OnExport();
  afx_msg void OnFileClose();
  afx_msg void OnNewFolder();
  afx_msg void OnSort();
  DECLARE_MESSAGE_MAP()

 private:
  void SavePlacement();
  void RestorePlacement();

  std::unique_ptr<BCSplitterWnd> m_splitter;
  // Views, which delete themselves.
  BCPhoneTreeView* m_tree = nullptr;
  BCPhoneDetailsView* m_details = nullptr;
  bool m_bookClosed = false;
};

// Opens the owner's address book over the listed contacts: the window at
// 10, 10, 625 by 360 with the large flag (else 500 by 300), filled and
// shown; null when it could not be made.
CWnd* OpenAddressBookWindow(BCPtrVector* contacts, int large);
