// The invitation and pager-address dialogs on the headless desktop: the
// directory's question, mail by the owner's SMTP server and the requests
// to the network's server, the future user listed only once the server
// agreed, closing over the personal-message box, and their pictures at
// 96 and 192 dpi.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/CoreFixture.h"
#include "core/seams/BCIntegrationLaunchers.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "integration/BCIntegrationMessages.h"
#include "integration/BCInviteByMailDialog.h"
#include "integration/BCMailEntries.h"
#include "integration/BCMailSender.h"
#include "integration/BCSendPagerAddressDialog.h"
#include "net/BCSocketApi.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/gdi/WinGdi.h"
#include "platform/res/WinResources.h"
#include "resources/ids.h"
#include "support/RawPeer.h"
#include "ui/BCUiMakers.h"

namespace {

// Opens the dialogs on a headless desktop, clicks their buttons and plays the outside world by
// posting the answers they wait for. An invitation runs in a fixed order: OK starts a directory
// search, its end starts the mail or the server request, and the server's answer brings the
// closing question. The fixture records each message box in m_boxes and replies with m_answer,
// while sent commands are counted instead of answered. A listening socket stands in for the
// owner's mail server.
std::string Text(UINT id) {
  char text[1024] = "";
  LoadString(nullptr, id, text, sizeof text);
  return text;
}

class MailDialogs : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    // Has to come before the listening socket below, which needs the socket library.
    ASSERT_EQ(LoadSocketLibrary("WSock32.dll"), 1);
    m_owner = MakeOwner(1001);
    m_owner->SetNick("joe");
    m_owner->SetEmail("joe@home.test");
    SetConnected(true);
    // Starts from the installed hooks and changes one, so the others keep working while modeless
    // dialogs become real windows.
    BCUiDialogOps windows = UiDialogOps();
    windows.CreateModeless = &CreateMadeWindow;
    InstallUiDialogOps(windows);
    BCIntegrationSeamOps ops;
    FillMailEntries(ops);
    // The former hooks are kept so that TearDown can put them back.
    m_previousIntegration = InstallIntegrationSeamOps(ops);
    // A mail server that takes the connection and says nothing: the
    // results are posted by the test.
    m_smtp = peertest::RawSocket::Listen(&m_smtpPort);
    BCMailSender::SetPort(m_smtpPort);
    const std::string path = Home() + "/invite.txt";
    std::ofstream(path, std::ios::binary) << "Join me, %X.";
    // Both value names lead to the same text file.
    for (const char* name : {"ZELMailFile", "ZELFLKFile"})
      RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", name, path.c_str());
    RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", kPagerWebAddressValue, "https://pager.zel.test");
    // The handler captures the fixture, so TearDown must remove it before the fixture goes.
    platform::SetMessageBoxHandler([this](const char* text, const char*, UINT) {
      m_boxes.push_back(text);
      return m_answer;
    });
  }
  void TearDown() override {
    // Some tests end with the dialog already closed, so a handle may no longer be a window.
    for (HWND w : m_opened)
      if (IsWindow(w)) DestroyWindow(w);
    // Messages left by the closing windows are handled while the message box handler and the hooks
    // are still in place.
    m_desktop.Pump();
    platform::SetMessageBoxHandler(nullptr);
    platform::SetDisplayDpi(96);
    // The port is a static setting that outlives the fixture; 25 is the usual SMTP port.
    BCMailSender::SetPort(25);
    InstallIntegrationSeamOps(m_previousIntegration);
    FreeSocketLibrary();
    CoreFixture::TearDown();
  }
  // A null address means the owner has no mail server, which sends the dialogs to the network's
  // server instead.
  void UseSmtp(bool on) { ReplaceString(&m_owner->m_smtpAddress, StrDupOrNull(on ? "127.0.0.1" : nullptr)); }
  HWND OpenInvite(const char* address) {
    OpenSendProgram(m_owner, address);
    return Opened(WK_SEND_PROGRAM);
  }
  HWND OpenPager() {
    OpenSendPagerAddress();
    return Opened(WK_PAGER_ADDRESS);
  }
  // Pumps first so that the new window is ready, then finds it by its kind in the owner's list.
  // Gives null when there is none; a found handle is remembered for TearDown.
  HWND Opened(int kind) {
    m_desktop.Pump();
    CWnd* w = m_owner->m_windows.FindByKind(kind);
    if (!w) return nullptr;
    m_opened.push_back(w->m_hWnd);
    return w->m_hWnd;
  }
  // Clicks the middle of the control with the mouse instead of sending a command, so the control's
  // place and enabled state count as they do for a user.
  void Click(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    m_desktop.Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    m_desktop.Pump();
  }
  bool Enabled(HWND dialog, int id) { return m_desktop.Control(dialog, id).enabled; }
  // Goes through the queue and pumps it, so the dialog has handled the message on return.
  void Post(HWND dialog, UINT message, WPARAM w, LPARAM l = 0) {
    PostMessage(dialog, message, w, l);
    m_desktop.Pump();
  }
  // Writes to the folder named by the environment variable, or to the current one when it is not
  // set.
  void Snapshot(HWND window, const std::string& name) {
    m_desktop.Pump();
    const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
    EXPECT_TRUE(m_desktop.Snapshot(window, std::string(dir ? dir : ".") + "/" + name + ".png"));
  }
  int CommandCount(WORD command) { return static_cast<int>(Commands(command).size()); }

  platform::HeadlessDesktop m_desktop;
  BCOwner* m_owner = nullptr;
  BCIntegrationSeamOps m_previousIntegration;
  peertest::RawSocket m_smtp;
  int m_smtpPort = 0;
  std::vector<std::string> m_boxes;
  int m_answer = IDNO;
  std::vector<HWND> m_opened;
};

TEST_F(MailDialogs, AnAddressOfARegisteredUserAsksFirstAndNoSendsNothing) {
  UseSmtp(true);
  HWND dialog = OpenInvite("ann@far.test");
  ASSERT_NE(dialog, nullptr);
  Click(dialog, IDOK);
  EXPECT_EQ(CommandCount(CMD_SEARCH_BY_NAME), 1);
  EXPECT_FALSE(Enabled(dialog, IDOK)) << "controls off while the directory answers";
  // The contact is handed over in the message; the test does not free it.
  Post(dialog, WM_SEARCH_RESULT, 1, reinterpret_cast<LPARAM>(new BCContact(KIND_FOUND, 5555)));
  Post(dialog, WM_REQUEST_DONE, RESULT_DONE);
  char question[512];
  // The expected text is built from the string resource, so a new wording does not break the test.
  std::snprintf(question, sizeof question, Text(IDS_INVITE_ALREADY_USER).c_str(), "ann@far.test");
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0], question);
  EXPECT_TRUE(Enabled(dialog, IDOK)) << "ready for another address";
  EXPECT_EQ(CommandCount(CMD_EMAIL_INVITATION), 0);
  // A short wait is enough to show that no connection was made.
  EXPECT_FALSE(m_smtp.Accept(100).Valid()) << "no mail either";
}

TEST_F(MailDialogs, MailBySmtpStillAsksTheServerToWatchAndListsTheFutureUserAfterItsAnswer) {
  UseSmtp(true);
  HWND dialog = OpenInvite("bob@far.test");
  Click(dialog, IDOK);
  // The search ends without a found contact, so the dialog goes on to the mail without a question.
  Post(dialog, WM_REQUEST_DONE, RESULT_DONE);
  // Kept in a local, the silent connection stays open during the test, so the sender sees no
  // hang-up and the posted result stands alone.
  peertest::RawSocket link = m_smtp.Accept(2000);
  EXPECT_TRUE(link.Valid()) << "the mail goes to the owner's server";
  Post(dialog, WM_MAIL_SEND_RESULT, RESULT_OK, 7);
  EXPECT_EQ(CommandCount(CMD_WATCH_FUTURE_USER), 1);
  EXPECT_EQ(CommandCount(CMD_EMAIL_INVITATION), 0) << "the invitation went by mail";
  EXPECT_FALSE(ContactNameExists("bob@far.test")) << "not before the server's answer";
  // Set before the post, because the box is answered while the message is being handled.
  m_answer = IDNO;
  Post(dialog, WM_SEND_RESULT, RESULT_DONE);
  EXPECT_TRUE(ContactNameExists("bob@far.test"));
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0], Text(IDS_INVITE_SENT));
  m_desktop.Pump();
  EXPECT_FALSE(IsWindow(dialog)) << "No closes the dialog";
}

TEST_F(MailDialogs, WithoutAnSmtpServerTheInvitationGoesThroughTheServerWithoutAQuestion) {
  UseSmtp(false);
  HWND dialog = OpenInvite("cy@far.test");
  Click(dialog, IDOK);
  Post(dialog, WM_REQUEST_DONE, RESULT_DONE);
  // Two requests are out, so two answers are due: the first brings no box, the second does.
  EXPECT_EQ(CommandCount(CMD_EMAIL_INVITATION), 1);
  EXPECT_EQ(CommandCount(CMD_WATCH_FUTURE_USER), 1);
  EXPECT_TRUE(m_boxes.empty());
  m_answer = IDYES;
  Post(dialog, WM_SEND_RESULT, RESULT_DONE);
  EXPECT_TRUE(m_boxes.empty()) << "one answer of two";
  Post(dialog, WM_SEND_RESULT, RESULT_DONE);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_desktop.Control(dialog, IDC_INVITE_ADDRESS).text, "") << "Yes: ready for the next address";
  EXPECT_TRUE(Enabled(dialog, IDC_INVITE_ADDRESS));
}

TEST_F(MailDialogs, AFailedMailIsOfferedToTheServerUnlessTheAddressWasRefused) {
  UseSmtp(true);
  struct {
    int value;
    int invites;
    UINT box;
  } cases[] = {{4, 0, IDS_MAIL_ADDRESS_FAILED}, {2, 1, IDS_MAIL_NO_SERVER}};
  for (const auto& c : cases) {
    HWND dialog = OpenInvite("dee@far.test");
    m_boxes.clear();
    Click(dialog, IDOK);
    Post(dialog, WM_REQUEST_DONE, RESULT_DONE);
    // Zero in both passes only because the case that sends no invitation comes first; swapping the
    // rows would make it 1 in the second pass.
    const int before = CommandCount(CMD_EMAIL_INVITATION);
    EXPECT_EQ(before, 0) << "the mail went by SMTP";
    Post(dialog, WM_MAIL_SEND_RESULT, RESULT_NETWORK_ERROR, c.value);
    EXPECT_EQ(CommandCount(CMD_EMAIL_INVITATION) - before, c.invites) << c.value;
    ASSERT_FALSE(m_boxes.empty());
    EXPECT_EQ(m_boxes[0], Text(c.box));
    EXPECT_EQ(Enabled(dialog, IDOK), c.invites == 0) << c.value;
    // The next pass looks its dialog up by kind, so this one must be gone by then.
    DestroyWindow(dialog);
    m_desktop.Pump();
  }
}

TEST_F(MailDialogs, AnIncorrectAddressIsToldAndNothingAsked) {
  HWND dialog = OpenInvite("not an address");
  Click(dialog, IDOK);
  ASSERT_EQ(m_boxes.size(), 1u);
  EXPECT_EQ(m_boxes[0], Text(IDS_MAIL_ADDRESS_INCORRECT));
  EXPECT_EQ(CommandCount(CMD_SEARCH_BY_NAME), 0);
}

TEST_F(MailDialogs, ClosingOverThePersonalMessageClosesTheBoxFirst) {
  HWND dialog = OpenInvite("");
  bool boxWasOpen = false;
  // Registered before the click, since the click does not return until the modal box has ended.
  // The close request is posted, so it is handled inside the box's own message loop.
  m_desktop.OnModal(IDD_TEXT, [&](HWND box) {
    boxWasOpen = true;
    // The core's close request, as the registry sends it.
    PostMessage(dialog, WM_CLOSE_DIALOG, 0, 0);
    (void)box;
  });
  Click(dialog, IDC_INVITE_MESSAGE);
  m_desktop.Pump();
  EXPECT_TRUE(boxWasOpen);
  EXPECT_FALSE(IsWindow(dialog));
}

TEST_F(MailDialogs, ThePagerAddressGoesThroughTheServerAndItsAnswerAsksOnce) {
  UseSmtp(false);
  HWND dialog = OpenPager();
  ASSERT_NE(dialog, nullptr);
  // The stored web address, a slash and the owner's number 1001.
  EXPECT_EQ(m_desktop.Control(dialog, IDC_PAGER_PAGE).text, "https://pager.zel.test/1001");
  SetDlgItemText(dialog, IDC_PAGER_ADDRESS, "eve@far.test");
  Click(dialog, IDOK);
  EXPECT_EQ(CommandCount(CMD_PAGER_ADDRESS_MAIL), 1);
  EXPECT_FALSE(Enabled(dialog, IDOK));
  m_answer = IDYES;
  Post(dialog, WM_SEND_RESULT, RESULT_DONE);
  // A repeated answer to the single request must not bring a second box.
  Post(dialog, WM_SEND_RESULT, RESULT_DONE);
  EXPECT_EQ(m_boxes, (std::vector<std::string>{Text(IDS_PAGER_SENT)}));
  EXPECT_TRUE(Enabled(dialog, IDOK));
}

TEST_F(MailDialogs, APagerRequestWithoutAnAnswerEnablesTheControlsAgain) {
  UseSmtp(false);
  HWND dialog = OpenPager();
  SetDlgItemText(dialog, IDC_PAGER_ADDRESS, "eve@far.test");
  Click(dialog, IDOK);
  ASSERT_FALSE(Enabled(dialog, IDOK));
  Post(dialog, WM_REQUEST_FAILED, RESULT_TIMEOUT);
  EXPECT_TRUE(Enabled(dialog, IDOK));
  EXPECT_TRUE(Enabled(dialog, IDC_PAGER_ADDRESS));
}

TEST_F(MailDialogs, PicturesAt96And192Dpi) {
  for (int dpi : {96, 192}) {
    // Set before the dialogs open, so they are laid out for this resolution; both are destroyed
    // before the next one is set.
    platform::SetDisplayDpi(dpi);
    HWND invite = OpenInvite("ann@far.test");
    ASSERT_NE(invite, nullptr);
    Snapshot(invite, "mail-invite-" + std::to_string(dpi));
    HWND pager = OpenPager();
    ASSERT_NE(pager, nullptr);
    Snapshot(pager, "mail-pager-address-" + std::to_string(dpi));
    DestroyWindow(invite);
    DestroyWindow(pager);
    m_desktop.Pump();
  }
}

}  // namespace
