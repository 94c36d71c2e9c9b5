#pragma once
// A one-line input under a prompt. OK takes the text without its leading
// blanks, and only when it is a valid file name (a rejection is explained
// and the dialog stays).
#include "platform/afx/AfxString.h"
#include "ui/BCDialog.h"

class BCInputDialog : public BCDialog {
 public:
  // Every text may be null.
  BCInputDialog(const char* text, const char* caption, const char* prompt, CWnd* parent = nullptr);
  ~BCInputDialog() override;
  BCInputDialog(const BCInputDialog&) = delete;
  BCInputDialog& operator=(const BCInputDialog&) = delete;

  BOOL OnInitDialog() override;

  char* m_caption;
  char* m_prompt;
  // After OK: the entered text without its leading blanks.
  CString m_text;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
};
