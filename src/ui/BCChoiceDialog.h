#pragma once
// A message with up to four buttons, first to fourth from the left; a button
// without a text is hidden, and without a fourth the dialog narrows. Modal,
// it ends with the number of the button pressed (1 to 4); modeless, a button
// closes it.
#include "ui/BCDialog.h"

class BCChoiceDialog : public BCDialog {
 public:
  // Every text may be null.
  BCChoiceDialog(BCContact* context, const char* caption, const char* text, const char* button1, const char* button2,
                 const char* button3, const char* button4, CWnd* parent = nullptr);
  ~BCChoiceDialog() override;
  BCChoiceDialog(const BCChoiceDialog&) = delete;
  BCChoiceDialog& operator=(const BCChoiceDialog&) = delete;

  BOOL OnInitDialog() override;

 protected:
  afx_msg void OnChoice(UINT id);
  void ShowButton(int id, const char* text, bool shown);
  void NarrowToThreeButtons();

  char* m_buttons[4];
  char* m_caption;
  char* m_text;

  DECLARE_MESSAGE_MAP()
};
