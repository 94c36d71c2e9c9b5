#pragma once
// The account wizards on the headless desktop: an owner of the test's own,
// the program-wide connection settings put back after each test, message
// boxes answered by the test and recorded, and helpers that fill a page's
// controls and press the wizard's buttons as a user does.
#include <string>
#include <vector>

#include "data/BCOwner.h"
#include "ui/BCWizardDialog.h"
#include "ui/DialogFixture.h"

namespace accounttest {

class WizardFixture : public uitest::DialogFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The page of the id inside the wizard (the page's window).
  static HWND Page(HWND wizard, int pageId);
  // Clicks a control of the wizard, or of one of its pages.
  void Press(HWND wizard, int id);
  void PressOnPage(HWND wizard, int pageId, int id);
  void SetText(HWND wizard, int pageId, int id, const std::string& text);
  void Choose(HWND wizard, int pageId, int id);
  static std::string TextOf(HWND wizard, int pageId, int id);
  static bool Checked(HWND wizard, int pageId, int id);
  static bool Enabled(HWND wizard, int id);
  // The page the wizard shows.
  static int CurrentPage(HWND wizard);
  // The next message boxes answer this (IDYES, IDNO, IDOK ...).
  static void AnswerBoxes(int answer);

  // The texts of the message boxes shown, in order.
  static std::vector<std::string> s_boxes;
  BCOwner m_owner{1001};
};

}  // namespace accounttest
