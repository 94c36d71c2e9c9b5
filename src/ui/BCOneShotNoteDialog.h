#pragma once
// A note shown once: a warning with a do-not-show-again box and OK alone.
// Its OK keeps the opposite of the box in the preference of its notice kind.
#include "data/BCPrefs.h"
#include "ui/BCWarningDialog.h"

class BCOneShotNoteDialog : public BCWarningDialog {
 public:
  BCOneShotNoteDialog(BCContact* context, int noticeKind, UINT captionId, UINT textId, int iconIndex,
                      CWnd* parent = nullptr);
  void OnOK() override;

  int m_noticeKind;
};

// The preference that says whether the note of that kind is shown.
BCWarning NoticeWarning(int noticeKind);
