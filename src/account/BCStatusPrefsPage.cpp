/*
 * Edits an owner's status replies, their presets and the automatic Away and N/A settings.
 * CopyFromOwner fills the page's copies, and m_mode with m_numbers[m_mode] selects the one preset
 * text shown in the edit. ShowMode refreshes the controls from that selection, and TakeEditedText
 * carries the edit back into the copies, so it has to run before the selection changes. QueryPage
 * checks the delays, and CommitPage writes the copies and check boxes to the owner.
 */
#include "account/BCStatusPrefsPage.h"

#include "core/BCSharedIcons.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/ctl/WinControls.h"
#include "resources/ids.h"
#include "ui/BCRenameDialog.h"

namespace {

constexpr DWORD kHelpId = 7;
constexpr int kReplyLimit = 500;
// These values index kModeNames, kModeIcons, the page's copies and the owner's arrays, and are
// also the rows of the mode combo, so the order must agree everywhere.
enum : int { MODE_AWAY, MODE_NA, MODE_OCCUPIED, MODE_DND, MODE_FREE_FOR_CHAT };
constexpr const char* kModeNames[PREF_MODES] = {"Away", "N/A", "Occupied", "DND", "Free For Chat"};
constexpr int kModeIcons[PREF_MODES] = {ICON_AWAY, ICON_NA, ICON_OCCUPIED, ICON_DND, ICON_FREE_FOR_CHAT};

// The saved reply of a mode.
void SetSavedReply(BCPrefs& prefs, int mode, const char* text) {
  switch (mode) {
    case MODE_AWAY: prefs.SetAwayMessage(text); break;
    case MODE_NA: prefs.SetOutMessage(text); break;
    case MODE_OCCUPIED: prefs.SetBusyMessage(text); break;
    case MODE_DND: prefs.SetDndMessage(text); break;
    // Takes MODE_FREE_FOR_CHAT, the one mode without a case of its own.
    default: prefs.SetChatMessage(text); break;
  }
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

// The combo lists the stored presets only.
int UsablePresetNumber(int number) { return number >= 0 && number < PREF_STORED_PRESETS ? number : 0; }

}  // namespace

BEGIN_MESSAGE_MAP(BCStatusPrefsPage, BCPrefsPage)
  ON_CONTROL(CBN_SELCHANGE, IDC_SP_MODE, OnModeChanged)
  ON_CONTROL(CBN_SELCHANGE, IDC_SP_PRESET, OnPresetChanged)
  ON_CONTROL(EN_KILLFOCUS, IDC_SP_TEXT, OnTextLeft)
  ON_COMMAND(IDC_SP_RENAME, OnRename)
  ON_COMMAND(IDC_SP_MOVE_NA, OnMoveToNa)
  ON_COMMAND(IDC_SP_MOVE_AWAY, OnMoveToAway)
  ON_NOTIFY(UDN_DELTAPOS, IDC_SP_NA_SPIN, OnNaSpin)
  ON_NOTIFY(UDN_DELTAPOS, IDC_SP_AWAY_SPIN, OnAwaySpin)
END_MESSAGE_MAP()

BCStatusPrefsPage::BCStatusPrefsPage(BCOwner* owner)
    : BCPrefsPage(owner, IDD_PREFS_STATUS, kHelpId), m_mode(ModeOfStatus(owner->m_statusFlags)) {
  CopyFromOwner();
}

// The first match wins when several flags are set: STATUS_NA together with STATUS_DND gives
// MODE_NA. With none of the four set the answer is MODE_AWAY, also for an owner who is not away.
int BCStatusPrefsPage::ModeOfStatus(DWORD statusFlags) {
  if (statusFlags & STATUS_NA) return MODE_NA;
  if (statusFlags & STATUS_OCCUPIED) return MODE_OCCUPIED;
  if (statusFlags & STATUS_DND) return MODE_DND;
  if (statusFlags & STATUS_FREE_FOR_CHAT) return MODE_FREE_FOR_CHAT;
  return MODE_AWAY;
}

void BCStatusPrefsPage::CopyFromOwner() {
  const BCOwner& o = *m_owner;
  for (int mode = 0; mode < PREF_MODES; ++mode) {
    m_replies[mode] = OrEmpty(o.m_savedReply[mode]);
    // All PREF_PRESETS texts are copied and later written back, though the combo offers only the
    // first PREF_STORED_PRESETS. A null text becomes empty, since a std::string cannot be built
    // from null.
    for (int i = 0; i < PREF_PRESETS; ++i) m_presets[mode][i] = OrEmpty(o.m_presetMessages[mode][i]);
    m_numbers[mode] = UsablePresetNumber(o.m_presetNumber[mode]);
  }
}

BOOL BCStatusPrefsPage::OnInitDialog() {
  BCPrefsPage::OnInitDialog();
  m_icon.SubclassDlgItem(IDC_SP_ICON, this);
  m_icon.m_imageList = GetSharedImageList();
  // Added in mode order, because OnModeChanged takes the selected row as the mode.
  for (const char* name : kModeNames) SendDlgItemMessage(IDC_SP_MODE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
  Limit(IDC_SP_TEXT, kReplyLimit);
  ShowMode();
  LoadChecks();
  return TRUE;
}

void BCStatusPrefsPage::LoadChecks() {
  const BCOwner& o = *m_owner;
  Check(IDC_SP_AUTO_AWAY, o.m_autoAway != 0);
  Check(IDC_SP_NO_ALERT, o.m_disableOnlineAlert != 0);
  Check(IDC_SP_URGENT, o.m_acceptUrgentInBusy != 0);
  Check(IDC_SP_TRAY, o.m_blinkTrayInAwayBusy != 0);
  Check(IDC_SP_MOVE_NA, o.m_moveToNa != 0);
  SetNumber(IDC_SP_NA_DELAY, o.m_naDelay);
  Check(IDC_SP_MOVE_AWAY, o.m_moveToAway != 0);
  SetNumber(IDC_SP_AWAY_DELAY, o.m_awayDelay);
  // The two handlers are called directly so that the delay fields start out enabled or grey to
  // match the boxes just set.
  OnMoveToNa();
  OnMoveToAway();
}

// After the defaults were restored: everything again from the owner, the
// Away mode shown with its first preset.
void BCStatusPrefsPage::LoadPage() {
  CopyFromOwner();
  m_mode = MODE_AWAY;
  m_numbers[MODE_AWAY] = 0;
  // Keeps the reply in step with the preset that is now shown.
  m_replies[MODE_AWAY] = m_presets[MODE_AWAY][0];
  ShowMode();
  LoadChecks();
}

// Needs a valid m_mode. Setting the combo's selection from code sends no CBN_SELCHANGE, so this
// does not come back into OnModeChanged.
void BCStatusPrefsPage::ShowMode() {
  SendDlgItemMessage(IDC_SP_MODE, CB_SETCURSEL, static_cast<WPARAM>(m_mode), 0);
  m_icon.m_imageIndex = kModeIcons[m_mode];
  if (m_icon.m_hWnd) ::InvalidateRect(m_icon.m_hWnd, nullptr, TRUE);
  FillPresetNames();
  ShowPreset();
}

// The captions are read from the owner and not from a copy, so a rename shows as soon as the list
// is refilled.
void BCStatusPrefsPage::FillPresetNames() {
  SendDlgItemMessage(IDC_SP_PRESET, CB_RESETCONTENT);
  for (int i = 0; i < PREF_STORED_PRESETS; ++i)
    SendDlgItemMessage(IDC_SP_PRESET, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(OrEmpty(m_owner->m_presetCaptions[m_mode][i])));
  SendDlgItemMessage(IDC_SP_PRESET, CB_SETCURSEL, static_cast<WPARAM>(m_numbers[m_mode]), 0);
}

void BCStatusPrefsPage::ShowPreset() { SetDlgItemText(IDC_SP_TEXT, m_presets[m_mode][m_numbers[m_mode]].c_str()); }

// One edit serves two values: the text replaces both the selected preset and the reply of the
// mode.
void BCStatusPrefsPage::TakeEditedText() {
  const CString text = Text(IDC_SP_TEXT);
  m_presets[m_mode][m_numbers[m_mode]] = static_cast<const char*>(text);
  m_replies[m_mode] = static_cast<const char*>(text);
}

// Merely choosing a mode makes its selected preset the reply, even where the owner's saved reply
// differed. With no selection the combo answers -1 and nothing changes.
void BCStatusPrefsPage::OnModeChanged() {
  const auto chosen = static_cast<int>(SendDlgItemMessage(IDC_SP_MODE, CB_GETCURSEL));
  if (chosen < 0 || chosen >= PREF_MODES) return;
  m_mode = chosen;
  m_replies[m_mode] = m_presets[m_mode][m_numbers[m_mode]];
  ShowMode();
}

void BCStatusPrefsPage::OnPresetChanged() {
  const auto chosen = static_cast<int>(SendDlgItemMessage(IDC_SP_PRESET, CB_GETCURSEL));
  if (chosen < 0 || chosen >= PREF_STORED_PRESETS) return;
  m_numbers[m_mode] = chosen;
  m_replies[m_mode] = m_presets[m_mode][chosen];
  ShowPreset();
}

// The edit loses the focus before the user can pick from a combo, so the text is stored under the
// old mode and preset.
void BCStatusPrefsPage::OnTextLeft() { TakeEditedText(); }

void BCStatusPrefsPage::OnRename() {
  const int number = m_numbers[m_mode];
  BCRenameDialog rename(OrEmpty(m_owner->m_presetCaptions[m_mode][number]), RENAME_STATUS_TEXT, this);
  // Points to a dialog on this stack frame, so it is cleared as soon as DoModal returns.
  m_subDialog = &rename;
  const INT_PTR answer = rename.DoModal();
  m_subDialog = nullptr;
  if (answer != IDOK) return;
  // The new caption has to be in the owner first, because SavePresetCaption is given only the mode
  // and the number. This does not wait for CommitPage.
  m_owner->SetPresetText(m_mode, rename.m_newName.c_str(), number);
  m_owner->SavePresetCaption(m_mode, number);
  FillPresetNames();
}

void BCStatusPrefsPage::OnMoveToNa() {
  const bool on = Checked(IDC_SP_MOVE_NA);
  Enable(IDC_SP_NA_DELAY, on);
  Enable(IDC_SP_NA_SPIN, on);
}

void BCStatusPrefsPage::OnMoveToAway() {
  const bool on = Checked(IDC_SP_MOVE_AWAY);
  Enable(IDC_SP_AWAY_DELAY, on);
  Enable(IDC_SP_AWAY_SPIN, on);
}

void BCStatusPrefsPage::OnNaSpin(NMHDR* header, LRESULT* result) { StepSpin(IDC_SP_NA_DELAY, header, result); }
void BCStatusPrefsPage::OnAwaySpin(NMHDR* header, LRESULT* result) { StepSpin(IDC_SP_AWAY_DELAY, header, result); }

// Answers 1 when a delay fails its check and 0 when the page may be committed. The delay of an
// unticked box is not tested, as CommitPage does not store it either.
LRESULT BCStatusPrefsPage::QueryPage() {
  if (Checked(IDC_SP_MOVE_NA) && !CheckNumber(IDC_SP_NA_DELAY, "")) return 1;
  if (Checked(IDC_SP_MOVE_AWAY) && !CheckNumber(IDC_SP_AWAY_DELAY, "")) return 1;
  return 0;
}

LRESULT BCStatusPrefsPage::CommitPage() {
  // OK by the keyboard leaves the focus in the edit: its text counts too.
  TakeEditedText();
  BCOwner& o = *m_owner;
  o.m_autoAway = Checked(IDC_SP_AUTO_AWAY);
  // The loop covers all modes, not just the one shown, since the user may have edited several
  // before OK.
  for (int mode = 0; mode < PREF_MODES; ++mode) SetSavedReply(o, mode, m_replies[mode].c_str());
  for (int mode = 0; mode < PREF_MODES; ++mode)
    for (int i = 0; i < PREF_PRESETS; ++i) o.SetPreset(mode, m_presets[mode][i].c_str(), i);
  for (int mode = 0; mode < PREF_MODES; ++mode) o.m_presetNumber[mode] = m_numbers[mode];
  o.m_disableOnlineAlert = Checked(IDC_SP_NO_ALERT);
  o.m_acceptUrgentInBusy = Checked(IDC_SP_URGENT);
  o.m_blinkTrayInAwayBusy = Checked(IDC_SP_TRAY);
  o.m_moveToNa = Checked(IDC_SP_MOVE_NA);
  // An unticked box leaves the owner's old delay as it was, so it is still there when the option
  // is turned on again.
  if (o.m_moveToNa) o.m_naDelay = Number(IDC_SP_NA_DELAY);
  o.m_moveToAway = Checked(IDC_SP_MOVE_AWAY);
  if (o.m_moveToAway) o.m_awayDelay = Number(IDC_SP_AWAY_DELAY);
  return 0;
}
