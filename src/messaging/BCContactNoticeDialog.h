#pragma once
// BCContactNoticeDialog: the notice shown after an operation on a contact
// (added, already listed, authorization needed, put on a security list,
// ...), chosen by its code. The authorization notices ask for a reason and
// offer Request and Cancel; every other notice shows its text with OK. Run
// modal it answers 20 (OK), 21 (cancelled) or 22 (request, with the
// reason); modeless it hands the answer to the core, where only a request
// leads anywhere.
#include <string>

#include "ui/BCDialog.h"

constexpr int NOTICE_RESULT_OK = 20;
constexpr int NOTICE_RESULT_CANCEL = 21;
constexpr int NOTICE_RESULT_REQUEST = 22;
constexpr int NOTICE_MODE_REQUEST = 11;

struct BCNoticeTexts {
  UINT captionId;
  UINT textId;
  int mode;
};
// The caption and text ids and the layout mode of a notice code; an
// unknown code has no texts and is its own mode.
BCNoticeTexts NoticeTexts(int code);

// The text with the name in place of every "%s" (the texts hold up to
// two); the name is never read as a format.
std::string WithName(const char* format, const char* name);

class BCContactNoticeDialog : public BCDialog {
 public:
  BCContactNoticeDialog(BCContact* contact, CWnd* parent = nullptr);

  // Loads the code's caption and text, the name in place of each "%s".
  void SetNotice(int code, const char* displayName);
  const std::string& GetReason() const { return m_reason; }
  int GetMode() const { return m_mode; }

  BOOL OnInitDialog() override;

 protected:
  void OnOK() override {}
  // Escape: as the close box.
  void OnCancel() override;

  afx_msg void OnClose();
  afx_msg void OnNoticeOk();
  afx_msg void OnRequest();
  afx_msg void OnCancelButton();

 private:
  void Finish(int code, const char* reason);
  void ApplyLayout();

  std::string m_caption;
  std::string m_text;
  std::string m_reason;
  int m_mode = 0;

  DECLARE_MESSAGE_MAP()
};
