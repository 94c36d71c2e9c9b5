// The message window opens ready for the text: active, with the focus in
// its text control, so that what the owner types at once goes there.
#include <gtest/gtest.h>

#include "core/BCContactList.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCListItem.h"
#include "messaging/BCSendMessages.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "SendFixture.h"

namespace {

using SendMessageFocus = sendtest::SendFixture;

TEST_F(SendMessageFocus, TheMessageWindowOpensWithTheFocusInItsText) {
  BCContact* carol = Listed(3003, KIND_LISTED_ONLINE, "Carol");
  ASSERT_EQ(OpenMessageSend(carol), 1);
  m_desktop.Pump();
  HWND window = Window(carol, WK_MESSAGE_SEND);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetActiveWindow(), window);
  EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_SEND_TEXT));
  m_desktop.Type("hi");
  EXPECT_EQ(ItemText(window, IDC_SEND_TEXT), "hi");
}

}  // namespace
