#pragma once
// The sub-pages of the events preferences, one per request kind: three
// radio buttons (show the request's response window, accept it, decline
// it) whose choice is the kind's option word, and the kind's own check
// boxes. Each fills its controls when it is made and on WM_SUBPAGE_LOAD, and
// stores them on WM_SUBPAGE_SAVE.
#include "ui/BCDialogPage.h"

class BCOwner;

// From the events page to its sub-pages (no parameters, answer ignored).
enum : UINT {
  WM_SUBPAGE_LOAD = WM_USER + 0x1230,
  WM_SUBPAGE_SAVE = WM_USER + 0x1231,
};

// The option words ("Chat Options", "URL Options", "File Options", "EXT
// Options"): one choice, and for chat and files the minimize bit.
constexpr int OPTION_SHOW = 4;
constexpr int OPTION_ACCEPT = 2;
constexpr int OPTION_DECLINE = 1;
constexpr int OPTION_MINIMIZE = 0x08;

// The choice an option word asks for: a word with bits outside the four
// gives the default (show); with several choice bits show wins, then
// accept; 0 when no choice bit is set (nothing checked, saved as decline).
int OptionChoice(int stored);

constexpr int kEventKindCount = 4;

class BCEventsSubPage : public BCDialogPage {
 public:
  struct Radios {
    int show, accept, decline;
  };
  BCEventsSubPage(BCOwner* owner, UINT templateId, DWORD helpId, Radios radios);

  // The option word of the kind, and where it lives in the owner.
  virtual int& Option() const = 0;
  // Fills the controls from the owner, and stores them.
  void Load();
  void Save();

  BCOwner* m_owner;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Enter and Esc belong to the dialog the events page is in.
  void OnOK() override;
  void OnCancel() override;

  // The kind's own controls: filled after the radios, stored after the
  // option word, and told which radio the user chose.
  virtual void LoadExtras(int choice) = 0;
  virtual void SaveExtras(int choice) = 0;
  virtual void OnChoice(int choice) = 0;
  // The minimize bit's box (0: the kind has none).
  virtual int MinimizeBox() const { return 0; }

  bool Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
  void Check(int id, bool on) { CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }
  void Enable(int id, bool on);
  // The chosen radio's option value (show, then accept, else decline).
  int CheckedChoice() const;

  afx_msg LRESULT OnSubPageLoad(WPARAM, LPARAM);
  afx_msg LRESULT OnSubPageSave(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  Radios m_radios;
};

// Chat requests: auto accept may minimize the negotiation windows and join
// the chat session at once.
class BCChatEventsPage : public BCEventsSubPage {
 public:
  explicit BCChatEventsPage(BCOwner* owner);
  int& Option() const override;

 protected:
  void LoadExtras(int choice) override;
  void SaveExtras(int choice) override;
  void OnChoice(int choice) override;
  int MinimizeBox() const override;
};

// URLs: accepting adds them to the bookmarks; they may open in the browser
// unless declined.
class BCUrlEventsPage : public BCEventsSubPage {
 public:
  explicit BCUrlEventsPage(BCOwner* owner);
  int& Option() const override;

 protected:
  void LoadExtras(int choice) override;
  void SaveExtras(int choice) override;
  void OnChoice(int choice) override;
};

// File requests: auto receive may minimize its windows; files from users
// not listed may be declined, existing files overwritten.
class BCFileEventsPage : public BCEventsSubPage {
 public:
  explicit BCFileEventsPage(BCOwner* owner);
  int& Option() const override;

 protected:
  void LoadExtras(int choice) override;
  void SaveExtras(int choice) override;
  void OnChoice(int choice) override;
  int MinimizeBox() const override;
};

// External-application requests (telephony, games, chat programs).
class BCGamesEventsPage : public BCEventsSubPage {
 public:
  explicit BCGamesEventsPage(BCOwner* owner);
  int& Option() const override;

 protected:
  void LoadExtras(int) override {}
  void SaveExtras(int) override {}
  void OnChoice(int) override {}
};
