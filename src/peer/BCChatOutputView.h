#pragma once
// The chat's rich-edit text controls. BCChatOutputView shows a
// participant's text and knows whom it shows; the read-only view serves the
// member panes and the IRC output; the input editor is the local user's
// own typing, and the line editor the IRC input line that empties after
// each Enter and asks for the height it needs.
#include "peer/BCChatStyle.h"
#include "platform/afx/AfxCommonControls.h"
#include "platform/ctl/WinRichEdit.h"

class BCChatParticipant;
class BCChatSession;

constexpr UINT IDC_CHAT_TEXT = 112;
constexpr UINT ID_CHAT_COPY = 57634;
constexpr UINT ID_CHAT_PASTE = 57637;
constexpr int CHAT_DEFAULT_POINTS = 8;

// A rich-edit format of the style, the height in twips.
CHARFORMAT ChatFormat(const BCChatStyle& style, LONG points);

class BCChatOutputView : public CRichEditCtrl {
 public:
  explicit BCChatOutputView(BCChatParticipant* participant) : m_participant(participant) {}

  BOOL CreateView(DWORD style, CWnd* parent);

  virtual void Backspace();
  virtual void NewLine();
  virtual void PutChar(BYTE byte);
  virtual void AppendText(const char* text);
  virtual void Clear();
  virtual BOOL CanPasteText() const { return FALSE; }

  // The format given to what comes next at the end.
  void SetFormatAtEnd(const CHARFORMAT& format);
  void MoveToEnd();
  long TextEnd();
  BCChatParticipant* GetParticipant() const { return m_participant; }
  void SetParticipant(BCChatParticipant* p) { m_participant = p; }

 protected:
  virtual bool IsReadOnlyView() const { return false; }
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void ShowContextMenu();
  void ScrollCaret();

  BCChatParticipant* m_participant;
};

class BCChatReadOnlyView : public BCChatOutputView {
 public:
  using BCChatOutputView::BCChatOutputView;

 protected:
  bool IsReadOnlyView() const override { return true; }
};

class BCChatInputEdit : public BCChatOutputView {
 public:
  explicit BCChatInputEdit(BCChatSession* session);
  BOOL CanPasteText() const override;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  virtual void AfterEnter() {}
  // True when the key was handled (nothing more is done with it).
  bool OnKeyDown(UINT key);
  bool IsShortcutKey(UINT key) const;
  void OnCharacter(UINT character, int repeat);
  void AdoptFormatAtCaret();
  void PasteClipboard(int repeat);

  BCChatSession* m_session;
};

class BCChatLineEdit : public BCChatInputEdit {
 public:
  using BCChatInputEdit::BCChatInputEdit;
  void AppendText(const char* text) override;
  void Clear() override;

 protected:
  void AfterEnter() override { Clear(); }
};
