#pragma once
// The windows in which the owner confirms or edits the text that is sent
// by itself to users who contact him in a status: BCStatusMessageDialog
// for Away, Occupied, Do Not Disturb and N/A, BCFreeChatDialog for free for
// chat (with his chat room's name). Both offer eight presets in a menu; the
// texts and the choice change the owner's preferences in memory at once.
#include "ui/BCDialog.h"

class BCPrefs;

// Indexes of a status in the preferences' reply and preset lists.
constexpr int REPLY_AWAY = 0;
constexpr int REPLY_NA = 1;
constexpr int REPLY_OCCUPIED = 2;
constexpr int REPLY_DND = 3;
constexpr int REPLY_CHAT = 4;

constexpr UINT ID_PRESET_FIRST = 32910;
constexpr UINT ID_PRESET_LAST = 32917;
constexpr UINT ID_PRESET_EDIT = 33135;

// The reply text in use for the status (the preferences' run-time copy).
void SetReplyInUse(BCPrefs& prefs, int reply, const char* text);

// The base of both: its preset button opens the menu of presets, whose
// commands put a preset's text into the reply edit and into use.
class BCPresetDialog : public BCDialog {
 public:
  BCPresetDialog(UINT dialogId, int icon, const char* windowName, DWORD helpId, int reply, int replyEdit,
                 int presetButton, CWnd* parent);

  int GetReply() const { return m_reply; }

 protected:
  afx_msg void OnPresetMenu();
  afx_msg void OnPresetCommand(UINT id);

  int m_reply;
  int m_replyEdit;
  int m_presetButton;

  DECLARE_MESSAGE_MAP()
};

class BCStatusMessageDialog : public BCPresetDialog {
 public:
  // kind: the status window kind (2019 away, 2026 occupied, 2027 DND, 2028
  // N/A).
  BCStatusMessageDialog(int kind, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  int CanClose() override;
  int GetKind() const { return m_kind; }

 protected:
  void OnOK() override;
  afx_msg LRESULT OnDeferredPrompt(WPARAM wParam, LPARAM lParam);

 private:
  int m_kind;
  BCDialog* m_note = nullptr;

  DECLARE_MESSAGE_MAP()
};

class BCFreeChatDialog : public BCPresetDialog {
 public:
  explicit BCFreeChatDialog(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

 protected:
  void OnOK() override;
  afx_msg void OnWebGuide();

  DECLARE_MESSAGE_MAP()
};
