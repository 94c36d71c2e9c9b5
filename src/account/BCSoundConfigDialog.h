#pragma once
// The sound settings of a user record: one row per event kind (its file,
// Select, Test and, for a contact's own sounds, whether it is on), the
// choice of one sound for every event, and the User ID sound that a
// contact's name is played with. The dialogs only edit the record's sound
// settings and save the record; the sound-event player plays them.
//
// - BCSoundConfigDialog: the rows, the same-sound option, loading, saving.
// - BCUserSoundDialog (1642): a user's own sounds, rows with check boxes,
//   the User ID row and the button that opens the owner's defaults.
// - BCGlobalSoundDialog (1643): the owner's defaults, rows without check
//   boxes (a row is on when it has a file), and whether the user name
//   sound plays before or after each sound and the on-line alert.
#include <array>
#include <string>

#include "ui/BCButtons.h"
#include "ui/BCDialog.h"

// One row of the dialogs: the sound's id in the record's properties, its
// name in messages, and its controls.
struct BCSoundRow {
  int soundId;
  const char* name;
  int check, edit, select, test, icon;
  int image;
};

constexpr int kSoundRowCount = 8;  // the event rows, the User ID row apart

// Whether a file can be played as a sound: a wave file that can be read.
bool IsPlayableSoundFile(const char* path);

class BCSoundConfigDialog : public BCDialog {
 public:
  // mode 1: the per-user dialog (rows with check boxes); 0: the defaults.
  BCSoundConfigDialog(BCContact* record, UINT templateId, int mode, DWORD helpId, CWnd* parent);

  // Same sound for all events: every row but the Contact row off, which
  // becomes the General row; and back.
  virtual void EnableRows();
  virtual void DisableRows();

  static const BCSoundRow& Row(int i);
  static const BCSoundRow& UserIdRow();

  int m_mode;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;

  // The order choices the dialog keeps (the defaults dialog's combo boxes).
  virtual void SaveOrderFlags() {}
  // The rows this dialog saves before the event rows.
  virtual void SaveFirstRows() {}
  void EndWithOk();

  bool Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
  void Enable(int id, bool on);
  void Show(int id, bool on);
  // A row's edit, Select and Test; the row follows its check box (always
  // on without check boxes).
  void EnableRowControls(const BCSoundRow& row, bool on);
  void FollowCheck(const BCSoundRow& row);
  std::string FileOf(const BCSoundRow& row) const;
  void LoadRow(const BCSoundRow& row);
  // Stores the row unless it is on and its file cannot be played: then a
  // box names the row and its old settings stay.
  void SaveRow(const BCSoundRow& row);
  void SelectFile(const BCSoundRow& row);
  void TestFile(const BCSoundRow& row);
  void SetRowIcon(const BCSoundRow& row, int image);
  void ApplySameSound();
  // A row's command (its check box, Select, Test): handled when it is one.
  bool OnRowCommand(const BCSoundRow& row, int id);

  std::array<BCIconStatic, kSoundRowCount> m_icons;
};

class BCGlobalSoundDialog : public BCSoundConfigDialog {
 public:
  BCGlobalSoundDialog(BCContact* record, CWnd* parent);

  void EnableRows() override;
  void DisableRows() override;

 protected:
  BOOL OnInitDialog() override;
  void SaveOrderFlags() override;
};

class BCUserSoundDialog : public BCSoundConfigDialog {
 public:
  BCUserSoundDialog(BCContact* record, CWnd* parent);

  // With the defaults dialog open: asks it to close and answers 0.
  int CanClose() override;
  // The rules of the User ID row over the others.
  void ApplyUserIdRules();

  BCIconStatic m_userIdIcon;
  BCGlobalSoundDialog* m_defaults = nullptr;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void SaveFirstRows() override;

  void OpenDefaults();
};
