/*
 * Edits the sound settings of a contact record, one row per event kind. The constant tables tie
 * each row to its sound id and controls, so one set of methods serves both dialogs: LoadRow copies
 * the record into the controls, and OnOK writes them back row by row through SaveRow before it
 * saves the contact. m_mode decides whether a row is switched by a check box or by having a file.
 * The user dialog adds the User ID row, whose rules override the same-sound option, and can open
 * the defaults dialog on top of itself.
 */
#include "account/BCSoundConfigDialog.h"

#include <cstring>

#include "core/BCContactList.h"
#include "core/BCSharedIcons.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "platform/afx/AfxControls.h"
#include "platform/afx/AfxFileDialog.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/system/AudioOutput.h"
#include "platform/system/WinFiles.h"
#include "platform/system/WinSound.h"
#include "platform/wm/WinPaint.h"
#include "resources/ids.h"

namespace {

constexpr int kSoundDialogIcon = 95;
constexpr DWORD kUserSoundsHelpId = 535;
constexpr DWORD kGlobalSoundsHelpId = 534;
// Images for the row at kContactRow: DisableRows swaps in the second when that row stands for all
// events, and EnableRows puts the first back.
constexpr int kContactImage = 79;
constexpr int kGeneralImage = 34;
// The shared list has no picture of a user's name recording; the User ID
// row shows the contact's own picture.
constexpr int kUserIdImage = 33;
constexpr const char* kGlobalCaption = "General sound config";
// Pairs of description and pattern, separated by bars and ended by two bars, as CFileDialog
// expects.
constexpr const char* kWaveFilter = "Wav Files (*.wav)|*.wav||";
constexpr const char* kAfter = "After";
constexpr const char* kBefore = "Before";

// The rows in the order they are shown.
constexpr BCSoundRow kRows[kSoundRowCount] = {
    {SOUND_MESSAGE, "Message", IDC_SND_MESSAGE_CHECK, IDC_SND_MESSAGE_EDIT, IDC_SND_MESSAGE_SELECT,
     IDC_SND_MESSAGE_TEST, IDC_SND_MESSAGE_ICON, 1},
    {SOUND_CHAT, "Chat", IDC_SND_CHAT_CHECK, IDC_SND_CHAT_EDIT, IDC_SND_CHAT_SELECT, IDC_SND_CHAT_TEST,
     IDC_SND_CHAT_ICON, 0},
    {SOUND_FILE, "File", IDC_SND_FILE_CHECK, IDC_SND_FILE_EDIT, IDC_SND_FILE_SELECT, IDC_SND_FILE_TEST,
     IDC_SND_FILE_ICON, 2},
    {SOUND_URL, "URL", IDC_SND_URL_CHECK, IDC_SND_URL_EDIT, IDC_SND_URL_SELECT, IDC_SND_URL_TEST, IDC_SND_URL_ICON,
     3},
    {SOUND_EXTERNAL, "Voice/Video/Games", IDC_SND_EXT_CHECK, IDC_SND_EXT_EDIT, IDC_SND_EXT_SELECT, IDC_SND_EXT_TEST,
     IDC_SND_EXT_ICON, 4},
    {SOUND_CONTACTS, "Contact", IDC_SND_CONTACT_CHECK, IDC_SND_CONTACT_EDIT, IDC_SND_CONTACT_SELECT,
     IDC_SND_CONTACT_TEST, IDC_SND_CONTACT_ICON, kContactImage},
    {SOUND_PHONE, "Phone", IDC_SND_PHONE_CHECK, IDC_SND_PHONE_EDIT, IDC_SND_PHONE_SELECT, IDC_SND_PHONE_TEST,
     IDC_SND_PHONE_ICON, 84},
    {SOUND_ONLINE_ALERT, "Online Alert", IDC_SND_ALERT_CHECK, IDC_SND_ALERT_EDIT, IDC_SND_ALERT_SELECT,
     IDC_SND_ALERT_TEST, IDC_SND_ALERT_ICON, 7},
};
// The index of the Contact row in kRows; it must follow when rows are inserted or moved.
constexpr int kContactRow = 5;
// Kept out of kRows, so the loops over the event rows leave it alone and the user dialog must
// load, enable and save it itself.
constexpr BCSoundRow kUserIdRow = {SOUND_IDENTIFICATION, "User ID", IDC_SND_USERID_CHECK, IDC_SND_USERID_EDIT,
                                   IDC_SND_USERID_SELECT, IDC_SND_USERID_TEST, IDC_SND_USERID_ICON, kUserIdImage};
// The order in which OK stores the rows (and names the ones it cannot).
constexpr int kSaveOrder[kSoundRowCount] = {3, 1, kContactRow, 4, 6, 0, 2, 7};

// The flag picks the entry by index: nonzero selects 0, "After", and zero selects 1, "Before".
// ComboSaysAfter turns the choice back into the same flag.
void FillOrderCombo(HWND dialog, int id, int after) {
  HWND combo = ::GetDlgItem(dialog, id);
  if (!combo) return;
  ::SendMessage(combo, CB_RESETCONTENT, 0, 0);
  ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kAfter));
  ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kBefore));
  ::SendMessage(combo, CB_SETCURSEL, after ? 0 : 1, 0);
}

// Compares the selected text, not its index. A missing combo, no selection or a text too long for
// the buffer gives 0, the same as "Before".
int ComboSaysAfter(HWND dialog, int id) {
  HWND combo = ::GetDlgItem(dialog, id);
  const auto n = combo ? static_cast<int>(::SendMessage(combo, CB_GETCURSEL, 0, 0)) : -1;
  if (n < 0) return 0;
  char text[16] = "";
  // The length leaves out the final zero, so 15 characters are the most that fit in the 16 bytes.
  if (::SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(n), 0) >= static_cast<LRESULT>(sizeof text)) return 0;
  ::SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(text));
  return std::strcmp(text, kAfter) == 0 ? 1 : 0;
}

// A string that was never stored counts as empty, so clearing nothing does not cause a write.
bool SameText(const char* stored, const std::string& shown) { return shown == (stored ? stored : ""); }

}  // namespace

// Loads the whole wave to find out and drops the result; a null or empty path is refused before
// any file is touched.
bool IsPlayableSoundFile(const char* path) {
  return path && *path && platform::LoadWaveFile(platform::HostPath(path)) != nullptr;
}

// ---- the base ----------------------------------------------------------------

BCSoundConfigDialog::BCSoundConfigDialog(BCContact* record, UINT templateId, int mode, DWORD helpId, CWnd* parent)
    : BCDialog(record, templateId, GetSharedIcon(kSoundDialogIcon), nullptr, helpId, parent), m_mode(mode) {}

// The index must be from 0 to kSoundRowCount - 1.
const BCSoundRow& BCSoundConfigDialog::Row(int i) { return kRows[i]; }
const BCSoundRow& BCSoundConfigDialog::UserIdRow() { return kUserIdRow; }

// The two dialogs use different templates, so a control that is absent is skipped here and in
// Show.
void BCSoundConfigDialog::Enable(int id, bool on) {
  if (HWND control = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(control, on);
}

void BCSoundConfigDialog::Show(int id, bool on) {
  if (HWND control = ::GetDlgItem(m_hWnd, id)) ::ShowWindow(control, on ? SW_SHOW : SW_HIDE);
}

BOOL BCSoundConfigDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  for (int i = 0; i < kSoundRowCount; ++i) {
    m_icons[i].SubclassDlgItem(kRows[i].icon, this);
    m_icons[i].m_imageList = GetSharedImageList();
    m_icons[i].m_imageIndex = kRows[i].image;
    LoadRow(kRows[i]);
  }
  // Filled for both dialogs but hidden; only the defaults dialog shows this combo again and stores
  // its choice.
  FillOrderCombo(m_hWnd, IDC_SND_ALERT_ORDER, m_context->m_idSoundFirstForAlert);
  Show(IDC_SND_ALERT_ORDER, false);
  if (m_context->m_oneSoundForAll) {
    CheckDlgButton(IDC_SND_SAME_FOR_ALL, BST_CHECKED);
    // CheckDlgButton sends no click, so the rows have to be switched by hand. The call reaches the
    // virtual DisableRows, so a derived dialog's version runs already during this base
    // initialisation.
    ApplySameSound();
  }
  return TRUE;
}

// The path is shown even when the row is off, so ticking the box later brings the old file back.
void BCSoundConfigDialog::LoadRow(const BCSoundRow& row) {
  const BCPropertyList& sounds = m_context->m_sounds;
  if (m_mode) CheckDlgButton(row.check, sounds.GetInt(row.soundId) ? BST_CHECKED : BST_UNCHECKED);
  const char* file = sounds.GetString(row.soundId);
  SetDlgItemText(row.edit, file ? file : "");
  FollowCheck(row);
}

void BCSoundConfigDialog::EnableRowControls(const BCSoundRow& row, bool on) {
  Enable(row.edit, on);
  Enable(row.select, on);
  Enable(row.test, on);
}

// In mode 0 the first half of the condition is true, and the check box, which that dialog lacks,
// is not asked.
void BCSoundConfigDialog::FollowCheck(const BCSoundRow& row) { EnableRowControls(row, !m_mode || Checked(row.check)); }

std::string BCSoundConfigDialog::FileOf(const BCSoundRow& row) const {
  CString text;
  GetDlgItemText(row.edit, text);
  return static_cast<const char*>(text);
}

// The row is found by its address, so it must be an element of kRows itself; a copy or the User ID
// row changes nothing.
void BCSoundConfigDialog::SetRowIcon(const BCSoundRow& row, int image) {
  for (int i = 0; i < kSoundRowCount; ++i)
    if (&kRows[i] == &row) {
      m_icons[i].m_imageIndex = image;
      if (m_icons[i].m_hWnd) ::InvalidateRect(m_icons[i].m_hWnd, nullptr, TRUE);
    }
}

// Only enabled states, the label and the icon change. The greyed rows keep their files and check
// marks, which OK still stores and EnableRows makes editable again.
void BCSoundConfigDialog::DisableRows() {
  for (int i = 0; i < kSoundRowCount; ++i) {
    if (i == kContactRow) continue;
    if (m_mode) Enable(kRows[i].check, false);
    EnableRowControls(kRows[i], false);
  }
  const BCSoundRow& general = kRows[kContactRow];
  if (m_mode) SetDlgItemText(general.check, "General");
  SetRowIcon(general, kGeneralImage);
  // The general row stays under its own check box: unticked, its file controls remain grey.
  FollowCheck(general);
}

// Undoes DisableRows: each row follows its own check box again, and the Contact row gets back its
// name and picture.
void BCSoundConfigDialog::EnableRows() {
  for (const BCSoundRow& row : kRows) {
    if (m_mode) Enable(row.check, true);
    FollowCheck(row);
  }
  const BCSoundRow& contact = kRows[kContactRow];
  if (m_mode) SetDlgItemText(contact.check, contact.name);
  SetRowIcon(contact, kContactImage);
}

void BCSoundConfigDialog::ApplySameSound() {
  if (Checked(IDC_SND_SAME_FOR_ALL)) DisableRows();
  else EnableRows();
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Cancel leaves the old path. OFN_NOCHANGEDIR keeps browsing from moving the program's current
// directory. Whether the file really is a wave is tested only in SaveRow.
void BCSoundConfigDialog::SelectFile(const BCSoundRow& row) {
  CFileDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                      kWaveFilter, this);
  if (chooser.DoModal() == IDOK) SetDlgItemText(row.edit, chooser.GetPathName());
}

// A file that is missing or no wave plays nothing (no default tone).
void BCSoundConfigDialog::TestFile(const BCSoundRow& row) {
  // Taken from the edit and not from the record, so a choice can be heard before OK stores it.
  const std::string file = FileOf(row);
  PlaySound(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}

// Returns false for an id that is not one of this row's, so the caller can try the next row. The
// check box counts only in mode 1.
bool BCSoundConfigDialog::OnRowCommand(const BCSoundRow& row, int id) {
  if (m_mode && id == row.check) FollowCheck(row);
  else if (id == row.select) SelectFile(row);
  else if (id == row.test) TestFile(row);
  else return false;
  return true;
}

// Clicks that belong to no row, such as OK and Cancel, go on to the base class.
BOOL BCSoundConfigDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    const int id = LOWORD(wParam);
    if (id == IDC_SND_SAME_FOR_ALL) {
      ApplySameSound();
      return TRUE;
    }
    for (const BCSoundRow& row : kRows)
      if (OnRowCommand(row, id)) return TRUE;
  }
  return BCDialog::OnCommand(wParam, lParam);
}

// In mode 1 an unticked row stores its path unchecked, with 0. In mode 0 the path decides: an
// empty one stores 0, any other counts as on and must be playable. For example, a missing file in
// an unticked row is stored silently, while the same path in the defaults dialog brings up the
// message.
void BCSoundConfigDialog::SaveRow(const BCSoundRow& row) {
  const std::string file = FileOf(row);
  const int on = m_mode ? (Checked(row.check) ? 1 : 0) : (file.empty() ? 0 : 1);
  if (on && !IsPlayableSoundFile(file.c_str())) {
    CString text, format;
    format.LoadString(IDS_SOUND_FILE_MISSING);
    text.Format(format, row.name);
    ::MessageBox(m_hWnd, text, nullptr, MB_OK | MB_ICONERROR);
    // Leaves before both writes, so the on flag and the path in the record still match each other.
    return;
  }
  BCPropertyList& sounds = m_context->m_sounds;
  // Values that are already the same are not written again.
  if (sounds.GetInt(row.soundId) != on) sounds.SetInt(row.soundId, on);
  if (!SameText(sounds.GetString(row.soundId), file)) sounds.SetString(row.soundId, file.c_str());
}

// A row that SaveRow refuses does not keep the dialog open: the other rows are still stored and
// the dialog ends. SaveContact comes after all changes to the record, so that it sees them.
void BCSoundConfigDialog::OnOK() {
  SaveOrderFlags();
  SaveFirstRows();
  for (int i : kSaveOrder) SaveRow(kRows[i]);
  m_context->m_oneSoundForAll = Checked(IDC_SND_SAME_FOR_ALL) ? 1 : 0;
  SaveContact(m_context, 1);
  EndWithOk();
}

// EndDialog works only for a dialog run by DoModal; one that was created modeless goes through
// OnClose.
void BCSoundConfigDialog::EndWithOk() {
  if (m_modal) EndDialog(IDOK);
  else OnClose();
}

// ---- the owner's defaults ------------------------------------------------------

BCGlobalSoundDialog::BCGlobalSoundDialog(BCContact* record, CWnd* parent)
    : BCSoundConfigDialog(record, IDD_GLOBAL_SOUNDS, 0, kGlobalSoundsHelpId, parent) {}

// The base class has filled the alert combo and hidden it, so here it is only shown; the name
// combo is filled here.
BOOL BCGlobalSoundDialog::OnInitDialog() {
  BCSoundConfigDialog::OnInitDialog();
  SetWindowText(kGlobalCaption);
  Show(IDC_SND_ALERT_ORDER, true);
  FillOrderCombo(m_hWnd, IDC_SND_NAME_ORDER, m_context->m_idSoundFirst);
  return TRUE;
}

// Without check boxes there is no button text to change, so two labels take turns: the general one
// here, the contact one in EnableRows.
void BCGlobalSoundDialog::DisableRows() {
  BCSoundConfigDialog::DisableRows();
  Show(IDC_SND_CONTACT_LABEL, false);
  Show(IDC_SND_GENERAL_LABEL, true);
}

void BCGlobalSoundDialog::EnableRows() {
  BCSoundConfigDialog::EnableRows();
  Show(IDC_SND_GENERAL_LABEL, false);
  Show(IDC_SND_CONTACT_LABEL, true);
}

void BCGlobalSoundDialog::SaveOrderFlags() {
  m_context->m_idSoundFirst = ComboSaysAfter(m_hWnd, IDC_SND_NAME_ORDER);
  m_context->m_idSoundFirstForAlert = ComboSaysAfter(m_hWnd, IDC_SND_ALERT_ORDER);
}

// ---- a user's own sounds ---------------------------------------------------------

BCUserSoundDialog::BCUserSoundDialog(BCContact* record, CWnd* parent)
    : BCSoundConfigDialog(record, IDD_USER_SOUNDS, 1, kUserSoundsHelpId, parent) {}

// The base class loads only the event rows, so the User ID row is set up here. ApplyUserIdRules
// comes after that, because it reads the row's check box and overrides the states set by the base
// class.
BOOL BCUserSoundDialog::OnInitDialog() {
  BCSoundConfigDialog::OnInitDialog();
  m_userIdIcon.SubclassDlgItem(kUserIdRow.icon, this);
  m_userIdIcon.m_imageList = GetSharedImageList();
  m_userIdIcon.m_imageIndex = kUserIdRow.image;
  LoadRow(kUserIdRow);
  CString caption, format;
  format.LoadString(IDS_SOUND_SETTINGS_CAPTION);
  const char* name = m_context->GetDisplayName();
  caption.Format(format, name ? name : "");
  SetWindowText(caption);
  ApplyUserIdRules();
  return TRUE;
}

// ApplySameSound runs first and sets the rows by the same-sound option; a ticked User ID box then
// greys all of them on top of that. In the other order EnableRows would switch rows on again.
void BCUserSoundDialog::ApplyUserIdRules() {
  const bool userId = Checked(kUserIdRow.check);
  FollowCheck(kUserIdRow);
  Enable(IDC_SND_DEFAULTS, userId);
  ApplySameSound();
  Enable(IDC_SND_SAME_FOR_ALL, !userId);
  // DisableRows leaves this box alone, so without this line it would stay grey when User ID is
  // unticked while one sound is used for all events.
  Enable(kRows[kContactRow].check, !userId);
  if (!userId) return;
  for (const BCSoundRow& row : kRows) {
    Enable(row.check, false);
    EnableRowControls(row, false);
  }
}

BOOL BCUserSoundDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    const int id = LOWORD(wParam);
    // Must come before OnRowCommand, which would also accept this id but update only the User ID
    // row itself.
    if (id == kUserIdRow.check) {
      ApplyUserIdRules();
      return TRUE;
    }
    if (id == IDC_SND_DEFAULTS) {
      OpenDefaults();
      return TRUE;
    }
    if (OnRowCommand(kUserIdRow, id)) return TRUE;
  }
  return BCSoundConfigDialog::OnCommand(wParam, lParam);
}

// Stored ahead of the event rows, so a message about its file also comes first.
void BCUserSoundDialog::SaveFirstRows() { SaveRow(kUserIdRow); }

// The defaults dialog lives on this stack frame, so m_defaults points to it only while DoModal
// runs. Without a current owner there is nothing to edit and the call does nothing.
void BCUserSoundDialog::OpenDefaults() {
  if (!g_CurrentOwner) return;
  BCGlobalSoundDialog defaults(g_CurrentOwner, this);
  m_defaults = &defaults;
  const INT_PTR answer = defaults.DoModal();
  m_defaults = nullptr;
  // CanClose turned the close request away while the defaults were open; now it is posted again.
  if (m_closing) {
    PostMessage(WM_CLOSE_DIALOG);
    return;
  }
  // The owner's own sounds shown here were just changed there.
  if (answer == IDOK && m_context == g_CurrentOwner) {
    // Reloading drops edits made to the event rows here but not stored. The User ID row is not
    // reloaded.
    for (const BCSoundRow& row : kRows) LoadRow(row);
    CheckDlgButton(IDC_SND_SAME_FOR_ALL, m_context->m_oneSoundForAll ? BST_CHECKED : BST_UNCHECKED);
    ApplyUserIdRules();
  }
}

// This dialog must outlive the modal loop running inside OpenDefaults, so it passes the request on
// and refuses; OpenDefaults takes it up once that loop has ended.
int BCUserSoundDialog::CanClose() {
  if (!m_defaults) return 1;
  m_defaults->PostMessage(WM_CLOSE_DIALOG);
  return 0;
}
