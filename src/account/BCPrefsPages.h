#pragma once
// The preferences dialog's pages, in tab order: the one list of what each
// tab shows (MakePrefsPage), and what the general pages share.
#include "account/BCAccountPage.h"

class BCOwner;

constexpr int kPrefsTabCount = 11;
enum : int {
  PREFS_TAB_LIST = 0,
  PREFS_TAB_EVENTS = 1,
  PREFS_TAB_STATUS = 2,
  PREFS_TAB_FILES = 3,
  PREFS_TAB_EMAIL = 4,
  PREFS_TAB_MAIL_CHECK = 5,
  PREFS_TAB_EXTERNAL_APPS = 6,
  PREFS_TAB_SERVERS = 7,
  PREFS_TAB_CONNECTION = 8,
  PREFS_TAB_RANDOM_CHAT = 9,
  PREFS_TAB_PHONE = 10,
};

// The tab's caption ("" outside the tabs).
const char* PrefsTabCaption(int tab);
// A new page object for the tab over the owner, not yet created: the dialog
// creates it from the page's own template (m_nIDTemplate) and owns it.
// Null outside the tabs.
BCDialogPage* MakePrefsPage(int tab, BCOwner* owner);

// A tab whose page is not there: it shows nothing, is always valid and
// writes nothing. What the messages relayed to it hand over (a server
// entry or an external application removed from the owner's lists) it
// deletes, as the page it stands for would.
class BCBlankPrefsPage : public BCDialogPage {
 public:
  explicit BCBlankPrefsPage(BCOwner* owner);

 protected:
  afx_msg LRESULT OnServerListChanged(WPARAM add, LPARAM entry);
  afx_msg LRESULT OnExternalAppChanged(WPARAM add, LPARAM app);

  DECLARE_MESSAGE_MAP()
};

// The numbers the pages' spins step: minutes and seconds within 2..1000.
constexpr int kPrefsMinNumber = 2;
constexpr int kPrefsMaxNumber = 1000;
// The spins' rule: the text's integer (2..1000) minus the arrows' delta,
// kept within 2..1000; for any other text 2, with *valid false.
int PrefsSpinValue(const char* text, int delta, bool* valid);

// The base of the general pages: the owner they edit, WM_PAGE_LOAD (the
// page refills itself from the owner) and the spins.
class BCPrefsPage : public BCAccountPage {
 public:
  BCPrefsPage(BCOwner* owner, UINT templateId, DWORD helpId);

  BCOwner* m_owner;

 protected:
  virtual void LoadPage() = 0;
  // Steps the spin's edit by the rule above; the spin's own change is
  // refused only when the text was valid.
  void StepSpin(int editId, NMHDR* header, LRESULT* result);
  // A number field of a checked box: an integer 2..1000 (said when not).
  bool CheckNumber(int editId, const char* fieldName);
  // The edit's integer (the caller has checked it).
  int Number(int editId) const;

  afx_msg LRESULT OnPageLoad(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()
};
