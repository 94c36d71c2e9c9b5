#pragma once
// What a participant asks of the pane that shows it. The pane windows
// (BCChatPane and its variants) implement it; each call names the
// participant, so that one shared pane can show several.
#include "peer/BCChatStyle.h"

class BCChatParticipant;

class BCChatPaneLink {
 public:
  virtual ~BCChatPaneLink() = default;
  virtual void PutChar(BCChatParticipant* who, BYTE byte) = 0;
  virtual void PutText(BCChatParticipant* who, const char* text) = 0;
  virtual void SetTextColour(BCChatParticipant* who, COLORREF colour) = 0;
  virtual void SetFontHeight(BCChatParticipant* who, int points) = 0;
  virtual void SetEffects(BCChatParticipant* who, DWORD effects) = 0;
  virtual void SetFont(BCChatParticipant* who, const char* face, BYTE charset, BYTE pitch) = 0;
  virtual void ApplyStyleAtCaret(BCChatParticipant* who, const BCChatStyle& style) = 0;
  virtual void SetBackColour(BCChatParticipant* who, COLORREF colour) = 0;
  virtual void ApplyStyleToAll(BCChatParticipant* who, const BCChatStyle& style) = 0;
  virtual void ScrollToEnd(BCChatParticipant* who) = 0;
  virtual void SetFocusOff(BCChatParticipant* who) = 0;
  virtual void SetFocusOn(BCChatParticipant* who) = 0;
  virtual void NewLine(BCChatParticipant* who) = 0;
  virtual void Backspace(BCChatParticipant* who) = 0;
  virtual void WriteName(const char* name) = 0;
  virtual void AppendText(const char* text) = 0;
  virtual void Clear(BCChatParticipant* who) = 0;
  virtual void FocusText() = 0;
};
