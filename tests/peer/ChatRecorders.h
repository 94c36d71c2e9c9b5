#pragma once
// Recorders for the chat's tests: a pane that notes what a participant asks
// of it, and a window that notes the chat messages it is sent or posted.
#include <string>
#include <vector>

#include "peer/BCChatCodes.h"
#include "peer/BCChatPaneLink.h"
#include "peer/BCChatParticipant.h"

namespace chattest {

class RecordingPane : public BCChatPaneLink {
 public:
  std::vector<std::string> log;
  std::string text;  // what the pane shows, characters and line breaks

  void PutChar(BCChatParticipant*, BYTE b) override {
    log.push_back("char:" + std::to_string(b));
    text.push_back(static_cast<char>(b));
  }
  void PutText(BCChatParticipant*, const char* t) override {
    log.push_back(std::string("text:") + t);
    text += t;
  }
  void SetTextColour(BCChatParticipant*, COLORREF c) override { log.push_back("colour:" + std::to_string(c)); }
  void SetFontHeight(BCChatParticipant*, int p) override { log.push_back("height:" + std::to_string(p)); }
  void SetEffects(BCChatParticipant*, DWORD e) override { log.push_back("effects:" + std::to_string(e)); }
  void SetFont(BCChatParticipant*, const char* face, BYTE cs, BYTE pitch) override {
    log.push_back(std::string("font:") + face + "/" + std::to_string(cs) + "/" + std::to_string(pitch));
  }
  void ApplyStyleAtCaret(BCChatParticipant*, const BCChatStyle&) override { log.push_back("style-at-caret"); }
  void SetBackColour(BCChatParticipant*, COLORREF c) override { log.push_back("back:" + std::to_string(c)); }
  void ApplyStyleToAll(BCChatParticipant*, const BCChatStyle& s) override {
    log.push_back("style:" + std::to_string(s.colour) + "/" + std::to_string(s.height) + "/" + s.face);
  }
  void ScrollToEnd(BCChatParticipant*) override {}
  void SetFocusOff(BCChatParticipant*) override { log.push_back("focus-off"); }
  void SetFocusOn(BCChatParticipant*) override { log.push_back("focus-on"); }
  void NewLine(BCChatParticipant*) override {
    log.push_back("nl");
    text += "\n";
  }
  void Backspace(BCChatParticipant*) override {
    log.push_back("bs");
    if (!text.empty()) text.pop_back();
  }
  void WriteName(const char* name) override { log.push_back(std::string("name:") + name); }
  void AppendText(const char* t) override { text += t; }
  void Clear(BCChatParticipant*) override {
    log.push_back("clear");
    text.clear();
  }
  void FocusText() override { log.push_back("focus-text"); }
};

struct ChatMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  BCChatVoteResult result;  // a copy of a posted vote result, which is freed
};

// A plain window on the calling thread that notes the chat's messages.
class ChatMessageWindow {
 public:
  ChatMessageWindow();
  ~ChatMessageWindow();
  HWND Handle() const { return m_hwnd; }
  // Serves the queue until nothing is ready.
  void Pump();
  static std::vector<ChatMessage>& Seen();

 private:
  HWND m_hwnd = nullptr;
};

}  // namespace chattest
