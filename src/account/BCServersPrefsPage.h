#pragma once
// The preferences' servers page (1537): the owner's servers in the order
// the client tries them when it logs in, with add, delete, move up and
// down, and whether the server that answered moves to the top. The page
// works on copies; its OK writes the owner's list only when it changed.
#include "account/BCAccountPage.h"
#include "data/BCNumberedRecords.h"
#include "ui/BCListBoxes.h"

class BCOwner;

class BCServersPrefsPage : public BCAccountPage {
 public:
  explicit BCServersPrefsPage(BCOwner* owner);
  ~BCServersPrefsPage() override;

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  LRESULT CommitPage() override;

  // A stored entry the page can show and the log-in can use: a host of 1
  // to 255 bytes and a port from 1 to 65535.
  static bool IsUsable(const BCServerEntry* entry);

  BCServerList m_servers;
  int m_changed = 0;
  BCPresetListBox m_list;

 protected:
  afx_msg LRESULT OnPageLoad(WPARAM, LPARAM);
  afx_msg LRESULT OnServerListChanged(WPARAM add, LPARAM entry);
  afx_msg void OnSelectionChange();
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnUp();
  afx_msg void OnDown();

  DECLARE_MESSAGE_MAP()

 private:
  void EnableMoves();
  // The rows' entries back into the page's list, in row order.
  void TakeRowOrder();
  void RemoveEntry(BCServerEntry* entry);
};
