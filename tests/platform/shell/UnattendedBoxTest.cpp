// A program that ends by a signal answers its message boxes unattended: an
// open box ends with its default button, and later boxes never wait.
#include <gtest/gtest.h>

#include <thread>

#include "platform/display/HeadlessDesktop.h"
#include "platform/dlg/WinMessageBox.h"

namespace {

TEST(UnattendedBoxes, AnOpenBoxEndsWithItsDefaultAndLaterOnesDoNotWait) {
  platform::HeadlessDesktop desktop;
  int shown = 0;
  desktop.OnModal(0, [&](HWND) {
    ++shown;
    // The signal thread's call, while the box waits for the user.
    std::thread([] { platform::SetBoxesUnattended(true); }).join();
  });
  EXPECT_EQ(MessageBox(nullptr, "Events are waiting. End anyway?", "ZEL", MB_OKCANCEL | MB_ICONQUESTION), IDOK);
  EXPECT_EQ(MessageBox(nullptr, "Keep the window?", "ZEL", MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(desktop.UnexpectedModals(), 0);
  platform::SetBoxesUnattended(false);
}

}  // namespace
