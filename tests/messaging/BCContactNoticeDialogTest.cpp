// The contact notice: each code's caption, text and layout, what its
// buttons, Escape and the close box answer run modal, and what a modeless
// notice hands to the core (only a request leads anywhere).
#include <gtest/gtest.h>

#include <string>

#include "IncomingFixture.h"
#include "core/BCContactList.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "messaging/BCContactNoticeDialog.h"
#include "net/BCSessionCodes.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"

namespace {

using incomingtest::IncomingFixture;

// The modal tests register a handler with OnModal and then call DoModal, which runs it on the open
// dialog. The modeless ones call ShowContactNotice and find the window among the contact's
// m_windows under WK_USER_NOTICE. Real windows are used because Escape, Enter and the close box
// are tried with actual key and mouse input.
class ContactNotice : public IncomingFixture {
 protected:
  void SetUp() override {
    IncomingFixture::SetUp();
    UseRealWindows();
  }

  // Gives a screen point inside the caption's close box, measured from the window's top right
  // corner: a window with right 300 and top 100 is clicked at (290, 112).
  POINT CloseBoxOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return POINT{r.right - 10, r.top + 12};
  }
};

// One code with what its notice must show. The request flag picks between the layout with a reason
// edit, Request and Cancel, and the short one with OK alone.
struct NoticeRow {
  int code;
  const char* caption;
  const char* text;  // with the name "Ann"
  bool request;      // the request layout
};

// Only 11 and 16 ask for a reason. Code 40 shows that a code without texts still gets a working OK
// button.
const NoticeRow kNotices[] = {
    {10, "Add a User to the Contact List", "Ann was added to your contact list.", false},
    {11, "Privacy - User's authorization is required",
     "Ann cannot be added to your contact list yet: Ann must first authorize your request. Enter a reason for the "
     "request:",
     true},
    {12, "Add a User to the Contact List", "Ann is already on your contact list.", false},
    {13, "Add a User to the Contact List", "Ann cannot be added: Ann owns this contact list.", false},
    {15, "Add a User to the Address Book", "Ann was added to your address book.", false},
    {16, "Resend Request For Authorization From User",
     "Ann refused to be added to your contact list. Enter a reason to ask again:", true},
    {17, "Request For Authorization was sent",
     "Request sent for user's authorization to add him/her to your Contact List.\nYou will be notified of "
     "authorization.",
     false},
    {24, "User Added to the Ignore List", "The user was added to your ignore list: his or her messages will not be "
     "accepted.", false},
    {34, "User Removed From The Visible List", "The user was removed from your visible list.", false},
    {40, "", "", false},  // unknown: no texts, the short layout
};

TEST_F(ContactNotice, EachCodeHasItsTextsAndLayout) {
  BCContact* ann = User(4711, KIND_LISTED_OFFLINE, "Ann");
  for (const NoticeRow& row : kNotices) {
    SCOPED_TRACE(row.code);
    BCContactNoticeDialog notice(ann);
    notice.SetNotice(row.code, "Ann");
    // Registered before DoModal, which does not return until the dialog ends. The handler may
    // therefore use the row and the loop's locals by reference.
    m_desktop.OnModal(IDD_CONTACT_NOTICE, [&](HWND d) {
      EXPECT_EQ(Caption(d), row.caption);
      EXPECT_EQ(Text(d, IDC_NOTICE_TEXT), row.text);
      EXPECT_EQ(Visible(d, IDC_NOTICE_OK), !row.request);
      // The four request controls appear and vanish together, always the opposite of OK.
      for (int id : {IDC_NOTICE_REQUEST, IDC_NOTICE_CANCEL, IDC_NOTICE_REASON, IDC_NOTICE_REASON_BOX})
        EXPECT_EQ(Visible(d, id), row.request) << id;
      if (!row.request) {
        RECT ok{};
        RECT window{};
        GetWindowRect(GetDlgItem(d, IDC_NOTICE_OK), &ok);
        GetWindowRect(d, &window);
        // The short layout is cut off just under its button: with OK ending at 200, the window
        // ends at 207.
        EXPECT_EQ(window.bottom, ok.bottom + 7);
      }
      if (row.code == 11) Snapshot(d, "contact-notice-request");
      if (row.code == 10) Snapshot(d, "contact-notice-short");
      // The handler has to end the dialog itself, or DoModal would keep waiting. Each layout is
      // left by a button it shows.
      Click(d, row.request ? IDC_NOTICE_CANCEL : IDC_NOTICE_OK);
    });
    EXPECT_EQ(notice.DoModal(), row.request ? NOTICE_RESULT_CANCEL : NOTICE_RESULT_OK);
  }
}

// Escape is the close box: OK after an addition or a note that the user is
// there already (modes 10, 12, 15), Cancel otherwise; Enter is the
// layout's default button.
TEST_F(ContactNotice, ButtonsEscapeAndTheCloseBoxAnswerByLayout) {
  BCContact* ann = User(4711, KIND_LISTED_OFFLINE, "Ann");
  enum Input { kOk, kRequest, kCancel, kEscape, kCloseBox, kEnter };
  struct Row {
    int code;
    Input input;
    int answer;
  };
  // The answers are 20 for OK, 21 for Cancel and 22 for Request. Code 13 shows only OK, yet Escape
  // answers 21, since nobody was added and the user was not there already.
  const Row rows[] = {
      {10, kOk, 20},      {10, kEscape, 20},    {10, kCloseBox, 20}, {10, kEnter, 20},  {12, kEscape, 20},
      {15, kCloseBox, 20}, {13, kEscape, 21},   {11, kRequest, 22},  {11, kCancel, 21}, {11, kEscape, 21},
      {11, kCloseBox, 21}, {16, kEnter, 22},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.code) + " input " + std::to_string(row.input));
    BCContactNoticeDialog notice(ann);
    notice.SetNotice(row.code, "Ann");
    m_desktop.OnModal(IDD_CONTACT_NOTICE, [&](HWND d) {
      // Only these two codes have a reason edit. The text is typed before every input, so Enter is
      // pressed with the focus in the edit and must still answer Request, while Cancel and Escape
      // must ignore what was typed.
      if (row.code == 11 || row.code == 16) {
        Click(d, IDC_NOTICE_REASON);
        m_desktop.Type("  please");
      }
      switch (row.input) {
        case kOk: Click(d, IDC_NOTICE_OK); break;
        case kRequest: Click(d, IDC_NOTICE_REQUEST); break;
        case kCancel: Click(d, IDC_NOTICE_CANCEL); break;
        case kEscape: m_desktop.Key(VK_ESCAPE); break;
        case kCloseBox: m_desktop.Click(CloseBoxOf(d)); break;
        case kEnter: m_desktop.Key(VK_RETURN); break;
      }
    });
    EXPECT_EQ(notice.DoModal(), row.answer);
    if (row.answer == NOTICE_RESULT_REQUEST) {
      // The leading blanks typed above are gone: the reason comes back trimmed.
      EXPECT_EQ(notice.GetReason(), "please");
    }
  }
}

TEST_F(ContactNotice, AReasonWithTheSeparatorByteIsRefusedAndTheNoticeStays) {
  BCContact* ann = User(4711, KIND_LISTED_OFFLINE, "Ann");
  BCContactNoticeDialog notice(ann);
  notice.SetNotice(NOTICE_AUTH_REQUIRED, "Ann");
  // A marker no box caption is expected to equal. If it is still there at the end, the refusal was
  // never shown.
  std::string refused = "none";
  AnswerBox(IDOK, &refused);
  m_desktop.OnModal(IDD_CONTACT_NOTICE, [&](HWND d) {
    // The byte cannot be typed as text: it stands in the edit as pasted.
    SetDlgItemText(d, IDC_NOTICE_REASON, "a\xFE" "b");
    // This click brings up the box answered above and leaves the dialog open. Only the second
    // click, with a clean reason, ends DoModal.
    Click(d, IDC_NOTICE_REQUEST);
    EXPECT_TRUE(IsWindow(d));
    SetDlgItemText(d, IDC_NOTICE_REASON, "ok now");
    Click(d, IDC_NOTICE_REQUEST);
  });
  EXPECT_EQ(notice.DoModal(), NOTICE_RESULT_REQUEST);
  EXPECT_NE(refused, "none");
  EXPECT_EQ(notice.GetReason(), "ok now");
}

// The request of a modeless notice lists the user as waiting, asks him and
// shows notice 17, whose OK sends nothing more.
TEST_F(ContactNotice, AModelessRequestListsTheUserAndNotice17SendsNothing) {
  SetConnected(true);
  auto* found = new BCContact(KIND_FOUND, 5005, "Bob");
  ASSERT_TRUE(ShowContactNotice(found, NOTICE_AUTH_REQUIRED, 0));
  // The handle is kept, not the window object, because it is tested with IsWindow after the notice
  // has closed.
  HWND first = found->m_windows.FindByKind(WK_USER_NOTICE)->m_hWnd;
  Click(first, IDC_NOTICE_REASON);
  m_desktop.Type("hello");
  Click(first, IDC_NOTICE_REQUEST);
  EXPECT_FALSE(IsWindow(first));
  BCContact* bob = FindListedContact(5005);
  ASSERT_NE(bob, nullptr);
  // The list may hold this very object or another one for the same number. Deleting it is right
  // only in the second case; in the first it would free the listed contact.
  if (bob != found) delete found;
  EXPECT_EQ(bob->GetListKind(), KIND_AWAITING_AUTH);
  // The request may leave as a user event or through the server, so both are added up. Only the
  // total matters: at least one now, and the same number after notice 17 is closed.
  const size_t sent = Commands(CMD_USER_EVENT).size() + Commands(CMD_SEND_THROUGH_SERVER).size();
  EXPECT_GE(sent, 1u);
  // Notice 17 is filed under the same window kind as the first one, but on the listed contact.
  CWnd* second = bob->m_windows.FindByKind(WK_USER_NOTICE);
  ASSERT_NE(second, nullptr);
  HWND seventeen = second->m_hWnd;
  EXPECT_EQ(Caption(seventeen), "Request For Authorization was sent");
  Click(seventeen, IDC_NOTICE_OK);
  EXPECT_FALSE(IsWindow(seventeen));
  EXPECT_EQ(Commands(CMD_USER_EVENT).size() + Commands(CMD_SEND_THROUGH_SERVER).size(), sent);
  EXPECT_EQ(bob->GetListKind(), KIND_AWAITING_AUTH);
  EXPECT_FALSE(bob->m_windows.HasKind(WK_USER_NOTICE));
}

// Run modal over a found user who needs authorization, the reason typed
// into the notice goes with his request; notice 17 follows.
TEST_F(ContactNotice, AModalRequestSendsTheReasonTypedIntoIt) {
  SetConnected(true);
  BCContact found(KIND_FOUND, 5008, "Cid");
  // This makes the add ask for authorization first, which brings up the request notice.
  found.m_authorization = AUTH_REQUIRED;
  std::string followed;
  m_desktop.OnModal(IDD_CONTACT_NOTICE, [&](HWND d) {
    // Both notices use the same dialog template, so the handler for notice 17 is registered from
    // within the first one, before the Request click that leads to it. The caption goes into a
    // variable of the test body, which outlives both handlers.
    m_desktop.OnModal(IDD_CONTACT_NOTICE, [&](HWND sent) {
      followed = Caption(sent);
      Click(sent, IDC_NOTICE_OK);
    });
    Click(d, IDC_NOTICE_REASON);
    m_desktop.Type("from the club");
    Click(d, IDC_NOTICE_REQUEST);
  });
  EXPECT_TRUE(AddUserFromSearch(&found, nullptr, nullptr, 0));
  EXPECT_EQ(followed, "Request For Authorization was sent");
  const auto events = Commands(CMD_USER_EVENT);
  ASSERT_EQ(events.size(), 1u);
  const std::string text(events[0].data.begin() + 8, events[0].data.end());
  // The reason must follow a separator byte directly. The literal is split because the f of "from"
  // is a hex digit and would otherwise be read as part of the escape.
  EXPECT_NE(text.find("\xFE" "from the club"), std::string::npos) << text;
  ASSERT_NE(FindListedContact(5008), nullptr);
  EXPECT_EQ(FindListedContact(5008)->GetListKind(), KIND_AWAITING_AUTH);
}

TEST_F(ContactNotice, AModelessCancelOrEscapeDoesNothingFurther) {
  SetConnected(true);
  // Each pass has its own user, so a window left by the first could not be mistaken for the
  // second's.
  for (bool escape : {false, true}) {
    BCContact* bob = User(escape ? 5006 : 5007, KIND_LISTED_OFFLINE, "Bob");
    ASSERT_TRUE(ShowContactNotice(bob, NOTICE_AUTH_REQUIRED, 0));
    HWND notice = bob->m_windows.FindByKind(WK_USER_NOTICE)->m_hWnd;
    if (escape) {
      // The key goes to the window in front, so the notice is brought there first; the Cancel
      // click names its window.
      SetForegroundWindow(notice);
      m_desktop.Key(VK_ESCAPE);
      m_desktop.Pump();
    } else {
      Click(notice, IDC_NOTICE_CANCEL);
    }
    EXPECT_FALSE(IsWindow(notice));
    EXPECT_EQ(bob->GetListKind(), KIND_LISTED_OFFLINE);
    EXPECT_FALSE(bob->m_windows.HasKind(WK_USER_NOTICE));
  }
  // Checked after the loop, so it covers both ways of leaving.
  EXPECT_TRUE(Commands(CMD_USER_EVENT).empty());
}

}  // namespace
