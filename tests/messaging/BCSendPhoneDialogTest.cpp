// The phone request window on the headless desktop: the owner's locations,
// the request text byte for byte, and the replies it reads.
#include <gtest/gtest.h>

#include <string>

#include "core/BCLoginFlow.h"
#include "core/BCSessionEvents.h"
#include "core/seams/BCLaunch.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCNumberedRecords.h"
#include "data/BCOwner.h"
#include "messaging/BCRequestWindowsInstall.h"
#include "messaging/BCSendPhoneDialog.h"
#include "platform/dlg/WinDialogs.h"
#include "resources/ids.h"
#include "At192.h"
#include "RequestWindowsFixture.h"

namespace {

using sendtest::kBob;

// Makes a heap record whose owner is up to the caller: the text test holds it in a unique_ptr, the
// fixture adds it to the owner's list. Only the name, area, number and current flag vary. Of the
// fixed values, "49" shows up again in the request text.
BCPhoneLocation* Location(const char* name, const char* area, const char* number, int current) {
  return new BCPhoneLocation(name, area, number, "49", "0", "00", "+", current, 0, "");
}

// PhoneRequestText puts the message first and the location's fields after it, each behind a 0xFE
// byte. Without a location the separators stay, so an empty message gives five of them and then
// "0".
TEST(PhoneRequestTexts, AreTheFieldsAndTheKindByteForByte) {
  std::unique_ptr<BCPhoneLocation> home(Location("Home", "030", "1234", 1));
  EXPECT_EQ(PhoneRequestText("", nullptr, false), std::string("\xFE\xFE\xFE\xFE\xFE") + "0")
      << "no locations: empty fields and '0'";
  // The literals are split after each \xFE that a digit follows, because a hex escape takes in
  // every hex digit after it: "\xFE030" would be read as one escape, not as a separator and "030".
  EXPECT_EQ(PhoneRequestText("call?", home.get(), true), "call?\xFEHome\xFE" "030\xFE" "1234\xFE" "49\xFE" "1");
  // Only the separator followed by "3" counts as unanswered. A bare "3" has no separator, a full
  // location is an answer, and null text must be taken without a crash.
  struct Reply {
    const char* text;
    bool unanswered;
  };
  for (const Reply r : {Reply{"", false}, Reply{"3", false}, Reply{"x", false}, Reply{"\xFE" "3", true},
                        Reply{"Home\xFE" "030\xFE" "1234\xFE" "1", false}, Reply{nullptr, false}}) {
    SCOPED_TRACE(r.text ? r.text : "(none)");
    EXPECT_EQ(IsUnansweredPhoneReply(r.text), r.unanswered);
  }
}

class SendPhone : public sendtest::RequestWindowsFixture {
 protected:
  void SetUp() override {
    RequestWindowsFixture::SetUp();
    m_owner->m_phoneLocationList.Add(Location("Home", "030", "1234", 0));
    // The current location is the second one, so a window that merely showed the first entry would
    // fail the number check.
    m_owner->m_phoneLocationList.Add(Location("Office", "040", "5678", 1));
  }
  HWND Open() {
    // An EXPECT, since the fatal ASSERT forms cannot be used in a function that returns a value;
    // callers check the handle themselves.
    EXPECT_EQ(OpenPhoneRequest(m_bob), 1);
    m_desktop.Pump();
    return Window(m_bob, WK_PHONE_REQUEST);
  }
  BCSendPhoneDialog* Phone(HWND window) { return dynamic_cast<BCSendPhoneDialog*>(Dialog(window)); }
};

TEST_F(SendPhone, TheCurrentLocationIsShownAndTheChosenOneIsSent) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(SendDlgItemMessage(window, IDC_PHONE_LOCATION, CB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(ItemText(window, IDC_PHONE_NUMBER), "040-5678") << "the current location";
  EXPECT_EQ(IsDlgButtonChecked(window, IDC_PHONE_MAY_I), BST_CHECKED);
  EXPECT_EQ(ItemText(window, IDC_SEND_STATUS), "Ready");
  TypeInto(window, IDC_SEND_TEXT, "about tonight");
  Snapshot(window, "phone-request-window");
  SendDlgItemMessage(window, IDC_PHONE_LOCATION, CB_SETCURSEL, 0, 0);
  // CB_SETCURSEL changes the selection without notifying the parent, so the test sends the
  // notification that a user's choice would cause.
  SendMessage(window, WM_COMMAND, MAKEWPARAM(IDC_PHONE_LOCATION, CBN_SELENDOK), 0);
  EXPECT_EQ(ItemText(window, IDC_PHONE_NUMBER), "030-1234");
  EXPECT_STREQ(Phone(window)->ChosenLocation()->m_location, "Home");
  Click(window, IDC_SEND);
  EXPECT_EQ(DirectSends(), 1u);
  EXPECT_EQ(m_peers.seen.back().type, EVT_PHONE_REQUEST);
  EXPECT_EQ(Phone(window)->GetEventText(), "about tonight\xFEHome\xFE" "030\xFE" "1234\xFE" "49\xFE" "0");
  // The outbox's notice refills the locations.
  m_owner->m_phoneLocationList.Add(Location("Car", "0170", "42", 0));
  PostMessage(window, WM_EVENT_QUEUED, 0, 0);
  m_desktop.Pump();
  EXPECT_EQ(SendDlgItemMessage(window, IDC_PHONE_LOCATION, CB_GETCOUNT, 0, 0), 3);
}

TEST_F(SendPhone, AnUnansweredReplySaysSoAndCloses) {
  HWND window = Open();
  TypeInto(window, IDC_SEND_TEXT, "call me");
  Click(window, IDC_SEND);
  // The request is acknowledged first, so that the window is waiting for the answer when the reply
  // arrives.
  Ack(window, RESULT_DONE);
  auto* reply = new BCEventRecord(EVT_PHONE_REQUEST, kBob, "\xFE" "3");
  reply->m_result = 0;
  PostMessage(window, WM_PEER_REPLY, 0, reinterpret_cast<LPARAM>(reply));
  m_desktop.Pump();
  ASSERT_FALSE(s_boxes.empty());
  EXPECT_EQ(s_boxes.back().text, "No reason was given.");
  EXPECT_FALSE(IsWindow(window));
}

class SendPhoneAt192 : public At192<SendPhone> {};

TEST_F(SendPhoneAt192, TheWindowIsDrawnAtTheResolution) {
  HWND window = Open();
  ASSERT_NE(window, nullptr);
  TypeInto(window, IDC_SEND_TEXT, "about tonight");
  Snapshot(window, "phone-request-window-192");
}

}  // namespace
