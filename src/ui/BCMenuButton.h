#pragma once
// BCMenuButton: the main window's status button. Its click opens the
// owner's window menu, or in simple mode the status menu, above the button
// (below it when there is no room above).
#include "ui/BCIconButton.h"

class BCMenuButton : public BCIconButton {
 public:
  explicit BCMenuButton(CImageList* images) : BCIconButton(images) {}

  void OnClick() override { OpenMenu(); }
  void OpenMenu();
  // Where the menu opens for the button's screen rectangle.
  static POINT MenuPoint(const RECT& button, int novice);
};
