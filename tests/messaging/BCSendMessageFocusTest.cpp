// The message window opens ready for the text: active, with the focus in
// its text control, so that what the owner types at once goes there.
#include <gtest/gtest.h>

#include "core/BCContactList.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCListItem.h"
#include "messaging/BCSendMessages.h"
#include "platform/ctl/WinControls.h"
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

// The URL window opens with the focus in its URL field; a click there
// keeps the caret there and drops no list, and Tab goes on to the
// description, so that a URL and a description typed at once land where
// they belong.
TEST_F(SendMessageFocus, TheUrlWindowTakesTheUrlThenTheDescription) {
  BCContact* carol = Listed(3003, KIND_LISTED_ONLINE, "Carol");
  ASSERT_EQ(OpenUrlSend(carol, nullptr), 1);
  m_desktop.Pump();
  HWND window = Window(carol, WK_URL_SEND);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetActiveWindow(), window);
  HWND url = GetDlgItem(window, IDC_SEND_URL);
  EXPECT_EQ(GetFocus(), url);
  m_desktop.Type("http://a.example/");
  Click(window, IDC_SEND_URL);
  EXPECT_EQ(SendMessage(url, CB_GETDROPPEDSTATE, 0, 0), FALSE) << "a click in the field drops no list";
  EXPECT_EQ(GetFocus(), url);
  m_desktop.Key(VK_F4);
  ASSERT_EQ(SendMessage(url, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  m_desktop.Key(VK_TAB);
  EXPECT_EQ(SendMessage(url, CB_GETDROPPEDSTATE, 0, 0), FALSE) << "Tab closes the list";
  EXPECT_EQ(GetFocus(), GetDlgItem(window, IDC_SEND_TEXT)) << "and leaves the field";
  m_desktop.Type("a page");
  EXPECT_EQ(ItemText(window, IDC_SEND_URL), "http://a.example/");
  EXPECT_EQ(ItemText(window, IDC_SEND_TEXT), "a page");
}

}  // namespace
