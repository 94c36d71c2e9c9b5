#pragma once
// The pages of the account wizards: a wizard page with the small control
// helpers they all use.
#include <string>

#include "platform/afx/AfxString.h"
#include "ui/BCDialogPage.h"

class BCOwner;
class BCWizardDialog;

class BCAccountPage : public BCDialogPage {
 public:
  BCAccountPage(BCContact* context, UINT dialogId, DWORD helpId) : BCDialogPage(context, dialogId, helpId) {}

  BCOwner* Owner() const;
  // The control's text; trimmed at the left, or at both ends.
  CString Text(int id) const;
  CString TextTrimmedLeft(int id) const;
  CString TextTrimmed(int id) const;
  bool Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }
  void Check(int id, bool on) { CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }
  void Enable(int id, bool on);
  void Show(int id, bool on);
  void Limit(int id, int characters);
  void SetNumber(int id, int value);
  // A message box over the page with the text and caption of the ids.
  int Ask(UINT textId, UINT captionId, UINT flags);
  // A message box over the page with the literal text and no caption.
  void Say(const char* text, UINT flags);
  // The animation control plays (all frames, repeating) or stops.
  void Play(int id);
  void Stop(int id);
  HWND Wizard() const;
};

// Gives a wizard's page its id as its control id, so that it is found by
// it like any control.
void NamePage(BCWizardDialog* wizard, int pageId);
