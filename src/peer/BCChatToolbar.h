#pragma once
// BCChatToolbar: the chat window's one-line toolbar with which the local
// user changes his style: font, size, bold, italic, underline, text and
// back colour from a 16-colour menu, the override switch, sleep and the
// layout choice. The colour menu is shared by every toolbar of the
// process, made with the first and freed with the last.
#include "peer/BCChatFontCombos.h"
#include "peer/BCChatNameBar.h"
#include "peer/BCChatSession.h"

class CMenu;

constexpr int CHAT_COLOUR_COUNT = 16;

class BCChatToolbar : public BCChatChildDialog, public BCChatStyleListener {
 public:
  BCChatToolbar(CWnd* chatWindow, BCChatSession* session);
  ~BCChatToolbar() override;

  BOOL OnInitDialog() override;
  void ShowFontHeight(int points) override;
  void ShowEffects(DWORD effects) override;
  void ShowOverrideFormat(int on) override;
  void ShowFont(const char* face, BYTE charset, BYTE pitch) override;

  // The colour menu the toolbars share, while one lives.
  static CMenu* SharedColourMenu();
  static int LiveToolbars();
  BCChatSizeCombo& SizeCombo() { return m_size; }
  BCChatFontCombo& FontCombo() { return m_font; }
  // A colour command of the menu for the target (1 back, 2 text).
  void ChooseColour(UINT command, int target);

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OpenColourMenu(UINT button, int target);
  void ChooseFont();
  void TakeSize();
  void StepSize(int delta);
  bool Pressed(UINT id) const;
  void Press(UINT id, bool on);

  CWnd* m_chatWindow;
  BCChatSession* m_session;
  BCChatSizeCombo m_size;
  BCChatFontCombo m_font;
};
