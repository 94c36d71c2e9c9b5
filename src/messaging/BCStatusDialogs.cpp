/*
 * Lets the owner type the automatic reply of a status or pick it from a menu of presets. A row of
 * kStatusRows turns one dialog into its Away, Occupied, DND or N/A form, and m_reply picks the
 * matching reply and presets of the owner. A preset takes effect when picked, typed text only on
 * OK. The status dialog also opens a modal note, and a close asked for meanwhile must wait until
 * that has ended. g_CurrentOwner may be null, so the methods test it before using its fields.
 */
#include "messaging/BCStatusDialogs.h"

#include <string>

#include "core/BCDesktopStarts.h"
#include "core/BCLoginFlow.h"
#include "core/BCOwners.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCAccountLaunchers.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "messaging/BCIncomingMessages.h"
#include "platform/ctl/WinControls.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCWarningDialog.h"

namespace {

constexpr int kReplyLimit = 500;
constexpr int kPreferencesStatusPage = 2;

// icon serves the window and its note alike, reply indexes the owner's reply and preset lists, and
// warning is the entry of m_warnings that decides whether the note is shown.
struct StatusRow {
  int kind;
  int icon;
  DWORD help;
  UINT captionId;  // 0: the template's caption and label
  UINT labelId;
  int reply;
  int warning;
  UINT noteCaptionId;
  UINT noteTextId;
};

const StatusRow kStatusRows[] = {
    {WK_AWAY_MESSAGE, 24, 310, 0, 0, REPLY_AWAY, WARN_AWAY, IDS_AWAY_REPLY_CAPTION, IDS_AWAY_REPLY_PROMPT},
    {WK_OCCUPIED_MESSAGE, 59, 316, IDS_OCCUPIED_REPLY_CAPTION, IDS_OCCUPIED_REPLY_PROMPT, REPLY_OCCUPIED, WARN_BUSY,
     IDS_OCCUPIED_REPLY_TITLE, IDS_OCCUPIED_REPLY_NOTE},
    {WK_DND_MESSAGE, 87, 311, IDS_DND_REPLY_CAPTION, IDS_DND_REPLY_PROMPT, REPLY_DND, WARN_DND, IDS_DND_REPLY_TITLE,
     IDS_DND_REPLY_NOTE},
    {WK_NA_MESSAGE, 91, 315, IDS_NA_REPLY_CAPTION, IDS_NA_REPLY_PROMPT, REPLY_NA, WARN_OUT, IDS_NA_REPLY_TITLE,
     IDS_NA_REPLY_NOTE},
};

// An unknown kind gets the first row, Away, so there is a valid row for any argument. The
// constructor stores the row's kind rather than its own argument, so later lookups agree.
const StatusRow& RowOf(int kind) {
  for (const StatusRow& row : kStatusRows)
    if (row.kind == kind) return row;
  return kStatusRows[0];
}

const char* Text(const char* text) { return text ? text : ""; }

std::string WithoutLeadingBlanks(const CString& text) {
  std::string s = static_cast<const char*>(text);
  // For a text of blanks only, the search gives npos and erase clears it all; "  brb" loses two
  // characters and becomes "brb".
  s.erase(0, s.find_first_not_of(" \t"));
  return s;
}

// Occupied and DND let urgent messages through while the box is ticked.
bool OffersUrgent(int reply) { return reply == REPLY_OCCUPIED || reply == REPLY_DND; }

}  // namespace

void SetReplyInUse(BCPrefs& prefs, int reply, const char* text) {
  switch (reply) {
    case REPLY_AWAY: prefs.SetAwayReply(text); break;
    case REPLY_NA: prefs.SetOutReply(text); break;
    case REPLY_OCCUPIED: prefs.SetBusyReply(text); break;
    case REPLY_DND: prefs.SetDndReply(text); break;
    default: prefs.SetChatReply(text); break;
  }
}

// ---- BCPresetDialog ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCPresetDialog, BCDialog)
  ON_COMMAND_RANGE(ID_PRESET_FIRST, ID_PRESET_EDIT, OnPresetCommand)
END_MESSAGE_MAP()

BCPresetDialog::BCPresetDialog(UINT dialogId, int icon, const char* windowName, DWORD helpId, int reply,
                               int replyEdit, int presetButton, CWnd* parent)
    : BCDialog(g_CurrentOwner, dialogId, GetSharedIcon(icon), windowName, helpId, parent),
      m_reply(reply),
      m_replyEdit(replyEdit),
      m_presetButton(presetButton) {}

// The menu opens below the button, or above it when it would reach the
// screen's bottom; its own items make way for the status's eight presets.
void BCPresetDialog::OnPresetMenu() {
  const BCOwner* owner = g_CurrentOwner;
  CMenu menu;
  if (!owner || !menu.LoadMenu(IDR_PRESET_MENU)) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  const int height = static_cast<int>(popup->GetMenuItemCount()) * GetSystemMetrics(SM_CYMENUSIZE);
  const int frames = 2 * GetSystemMetrics(SM_CYDLGFRAME);
  RECT button{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, m_presetButton), &button);
  // y is the menu's top edge. With a button from 556 to 580, a height of 190, frames of 6 and a
  // screen of 600, 580 + 196 passes the bottom, so the menu starts at 556 - 196 = 360; on a screen
  // of 1024 it starts at 580.
  const int y = button.bottom + height + frames >= GetSystemMetrics(SM_CYSCREEN) ? button.top - height - frames
                                                                                  : button.bottom;
  // Going from the last item down keeps the remaining positions valid while items disappear.
  for (int position = static_cast<int>(popup->GetMenuItemCount()) - 1; position >= 0; --position)
    popup->RemoveMenu(static_cast<UINT>(position), MF_BYPOSITION);
  // The id carries the preset's index: OnPresetCommand subtracts ID_PRESET_FIRST to get it back,
  // so 32912 is preset 2.
  for (int i = 0; i < PREF_STORED_PRESETS; ++i)
    popup->AppendMenu(MF_STRING, ID_PRESET_FIRST + i, Text(owner->m_presetCaptions[m_reply][i]));
  popup->AppendMenu(MF_SEPARATOR);
  popup->AppendMenu(MF_STRING, ID_PRESET_EDIT, ResourceText(IDS_EDIT_PRESETS));
  popup->TrackPopupMenu(TPM_CENTERALIGN | TPM_RIGHTBUTTON, (button.left + button.right) / 2, y, this);
  SendDlgItemMessage(m_presetButton, BM_SETSTATE, 0, 0);
}

void BCPresetDialog::OnPresetCommand(UINT id) {
  if (id == ID_PRESET_EDIT) {
    OpenPreferences(kPreferencesStatusPage);
    return;
  }
  BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  // Ids above ID_PRESET_LAST also lie in the mapped range; they fall to preset 0, which keeps the
  // index inside the lists.
  const int index = id <= ID_PRESET_LAST ? static_cast<int>(id - ID_PRESET_FIRST) : 0;
  const char* text = Text(owner->m_presetMessages[m_reply][index]);
  SetDlgItemText(m_replyEdit, text);
  SetReplyInUse(*owner, m_reply, text);
  owner->m_presetNumber[m_reply] = index;
}

// ---- BCStatusMessageDialog ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCStatusMessageDialog, BCPresetDialog)
  ON_COMMAND(IDC_STATUS_PRESETS, OnPresetMenu)
  ON_MESSAGE(WM_DEFERRED_PROMPT, OnDeferredPrompt)
END_MESSAGE_MAP()

BCStatusMessageDialog::BCStatusMessageDialog(int kind, CWnd* parent)
    : BCPresetDialog(IDD_STATUS_MESSAGE, RowOf(kind).icon, "Away", RowOf(kind).help, RowOf(kind).reply,
                     IDC_STATUS_REPLY, IDC_STATUS_PRESETS, parent),
      m_kind(RowOf(kind).kind) {}

BOOL BCStatusMessageDialog::OnInitDialog() {
  BCPresetDialog::OnInitDialog();
  const StatusRow& row = RowOf(m_kind);
  // The limit holds for typing only; a longer stored reply is still shown whole.
  SendDlgItemMessage(IDC_STATUS_REPLY, EM_LIMITTEXT, kReplyLimit, 0);
  const BCOwner* owner = g_CurrentOwner;
  SetDlgItemText(IDC_STATUS_REPLY, owner ? Text(owner->m_replyInUse[m_reply]) : "");
  if (row.captionId) {
    SetWindowText(ResourceText(row.captionId));
    SetDlgItemText(IDC_STATUS_LABEL, ResourceText(row.labelId));
  }
  // Urgent messages in Occupied and DND: the box starts at the preference.
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_ACCEPT_URGENT), OffersUrgent(m_reply) ? SW_SHOW : SW_HIDE);
  CheckDlgButton(IDC_ACCEPT_URGENT, owner && owner->m_acceptUrgentInBusy ? BST_CHECKED : BST_UNCHECKED);
  // Posted rather than called, so OnInitDialog returns before the modal note opens over the
  // window.
  PostMessage(WM_DEFERRED_PROMPT);
  return TRUE;
}

LRESULT BCStatusMessageDialog::OnDeferredPrompt(WPARAM, LPARAM) {
  const StatusRow& row = RowOf(m_kind);
  BCOwner* owner = g_CurrentOwner;
  if (owner && owner->m_warnings[row.warning]) {
    BCWarningDialog note(m_context, row.noteCaptionId, row.noteTextId, row.icon, 0, FALSE, FALSE, this);
    // m_note points at a local object, so it is set only around DoModal; CanClose reads it to find
    // an open note.
    m_note = &note;
    const INT_PTR answer = note.DoModal();
    m_note = nullptr;
    // The owner is read again because he may have changed while the note was open. Only OK saves:
    // 0 when the owner asked not to see the note again, else 1.
    if (answer == IDOK && g_CurrentOwner) g_CurrentOwner->SaveWarning(static_cast<BCWarning>(row.warning),
                                                                       note.m_dontShowAgain ? 0 : 1);
  }
  // Takes up the close that CanClose put off while the note was open.
  if (m_closing) PostMessage(WM_CLOSE_DIALOG);
  return 0;
}

// Refusing keeps this window alive while the note's DoModal still runs inside OnDeferredPrompt,
// which would otherwise return into a window already closed.
int BCStatusMessageDialog::CanClose() {
  if (!m_note) return 1;
  m_note->PostMessage(WM_CLOSE_DIALOG);
  return 0;
}

void BCStatusMessageDialog::OnOK() {
  BCOwner* owner = g_CurrentOwner;
  if (owner) {
    CString text;
    GetDlgItemText(IDC_STATUS_REPLY, text);
    SetReplyInUse(*owner, m_reply, WithoutLeadingBlanks(text).c_str());
    // The tick goes to the in-use copy, not to m_acceptUrgentInBusy, from which the box starts; in
    // Away and N/A the hidden box is ignored.
    if (OffersUrgent(m_reply)) owner->m_acceptUrgentInBusyInUse = IsDlgButtonChecked(IDC_ACCEPT_URGENT) ? 1 : 0;
  }
  PostMessage(WM_CLOSE);
}

// ---- BCFreeChatDialog ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCFreeChatDialog, BCPresetDialog)
  ON_COMMAND(IDC_CHAT_PRESETS, OnPresetMenu)
  ON_COMMAND(IDC_CHAT_GUIDE, OnWebGuide)
END_MESSAGE_MAP()

BCFreeChatDialog::BCFreeChatDialog(CWnd* parent)
    : BCPresetDialog(IDD_FREE_CHAT, 81, "Chat", 314, REPLY_CHAT, IDC_CHAT_REPLY, IDC_CHAT_PRESETS, parent) {}

BOOL BCFreeChatDialog::OnInitDialog() {
  BCPresetDialog::OnInitDialog();
  SendDlgItemMessage(IDC_CHAT_REPLY, EM_LIMITTEXT, kReplyLimit, 0);
  SetWindowText(ResourceText(IDS_CHAT_REPLY_CAPTION));
  SetDlgItemText(IDC_CHAT_LABEL, ResourceText(IDS_CHAT_REPLY_PROMPT));
  const BCOwner* owner = g_CurrentOwner;
  if (owner) {
    SetDlgItemText(IDC_CHAT_ROOM, Text(owner->m_chatRoomName));
    SetDlgItemText(IDC_CHAT_REPLY, Text(owner->m_replyInUse[REPLY_CHAT]));
    CheckDlgButton(IDC_CHAT_AUTO_JOIN, owner->m_autoJoinChatRoom ? BST_CHECKED : BST_UNCHECKED);
  }
  return TRUE;
}

void BCFreeChatDialog::OnOK() {
  BCOwner* owner = g_CurrentOwner;
  if (owner) {
    CString reply;
    CString room;
    GetDlgItemText(IDC_CHAT_REPLY, reply);
    GetDlgItemText(IDC_CHAT_ROOM, room);
    // Leading blanks are dropped from the reply, while the room name is taken as typed.
    owner->SetChatReply(WithoutLeadingBlanks(reply).c_str());
    owner->SetChatRoomName(room);
    owner->m_autoJoinChatRoom = IsDlgButtonChecked(IDC_CHAT_AUTO_JOIN) ? 1 : 0;
    // Saving comes last, so that the owner already holds the new room name and auto-join choice.
    SaveOwnerPart(PART_CHAT_ROOM);
  }
  PostMessage(WM_CLOSE);
}

void BCFreeChatDialog::OnWebGuide() { OpenHelpTopic("About Chat"); }
