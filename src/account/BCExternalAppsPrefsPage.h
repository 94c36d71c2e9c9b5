#pragma once
// BCExternalAppsPrefsPage: the preferences' page of the owner's external
// applications. It works on copies of his definitions; they replace his
// own only when the page is committed after a change. The server's
// additions and removals reach it while it is open (the preferences pass
// WM_EXTERNAL_APP_CHANGED on). A definition the server removes while it is
// being edited goes once its dialog, and every dialog over it, has ended.
#include "data/BCExternalApp.h"
#include "ui/BCDialogPage.h"
#include "ui/BCListBoxes.h"

class BCOwner;

class BCExternalAppsPrefsPage : public BCDialogPage {
 public:
  explicit BCExternalAppsPrefsPage(BCOwner* owner);
  ~BCExternalAppsPrefsPage() override;

  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT QueryPage() override { return 0; }

  const BCExternalAppList& Definitions() const { return m_apps; }
  bool IsChanged() const { return m_changed; }

 protected:
  afx_msg void OnSelChange();
  afx_msg void OnAdd();
  afx_msg void OnChange();
  afx_msg void OnDelete();
  afx_msg void OnUpdate();
  afx_msg LRESULT OnExternalAppChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnLoad(WPARAM wParam, LPARAM lParam);

 private:
  void CopyOwnersDefinitions();
  void FillRows();
  void AddRow(BCExternalApp* app);
  void Remove(BCExternalApp* app);
  void EnableButtons();
  // Runs a definition's dialog as the page's open one; its answer.
  INT_PTR RunDialog(CDialog& dialog, BCExternalApp* edited);
  // Another listed definition than the one replaced has the name.
  bool NameTaken(const BCExternalApp* app, const BCExternalApp* replaced) const;
  void Say(const char* text);

  BCOwner* m_owner;
  BCExternalAppList m_apps;
  bool m_changed = false;
  // The definition an open dialog edits, and whether the server removed it
  // meanwhile.
  BCExternalApp* m_editing = nullptr;
  bool m_removedWhileEditing = false;
  BCIconListBox m_list;

  DECLARE_MESSAGE_MAP()
};
