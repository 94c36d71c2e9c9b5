/*
 * Runs the incoming event window on the headless desktop, with an owner, contacts and queued
 * events that tests build through it. SetUp keeps the core fixture's recording makers and puts
 * only the real incoming window among them; UseRealWindows goes further and brings in the notice,
 * status, chat and confirmation windows. A test adds a contact, queues an event for it and opens
 * the pending event. The helpers pump the desktop after they act, so posted messages are handled
 * before a test looks at the result.
 */
#include "IncomingFixture.h"

#include <cstdlib>

#include "core/BCEventQueues.h"
#include "core/BCRequests.h"
#include "core/BCSessionEvents.h"
#include "messaging/BCMessagingInstall.h"
#include "messaging/BCIncomingPane.h"
#include "platform/wm/WinWindowManager.h"
#include "ui/BCSharedGdi.h"
#include "ui/BCUiMakers.h"
#include "support/PrivateHome.h"

namespace incomingtest {

std::string WithBasicInfo(const char* nick, const char* email, const std::string& rest) {
  // Builds nick, "First", "Last", email, "1" and the rest, with a 0xFE byte between them. The
  // literals are split because the F of "First" and the digit 1 are hex digits and would be read
  // as part of the escape.
  std::string text = nick;
  text += "\xFE" "First\xFE" "Last\xFE";
  text += email;
  text += "\xFE" "1\xFE";
  return text + rest;
}

namespace {

// The messaging windows' own table, as the program installs it; the
// installed one stays.
BCMessagingOps RealMessaging() {
  // Installing returns the table that was there before. The first call puts in the real windows
  // and yields the old table; the second puts the old one back and yields the real one.
  const BCMessagingOps installed = InstallMessagingWindows();
  return InstallMessagingOps(installed);
}

// The table given, with the real incoming event window in it.
BCMessagingOps WithRealIncomingWindow(BCMessagingOps ops, const BCMessagingOps& real) {
  ops.OpenIncomingEventWindow = real.OpenIncomingEventWindow;
  ops.ShowIncomingEvent = real.ShowIncomingEvent;
  return ops;
}

}  // namespace

void IncomingFixture::SetUp() {
  // Help and addresses find no opener to start.
  const char* path = std::getenv("PATH");
  // Copied into a string, because the pointer from getenv may no longer hold once setenv changes
  // the variable.
  m_oldPath = path ? path : "";
  setenv("PATH", (testsupport::PrivateHomePath() + "/no-programs").c_str(), 1);
  CoreFixture::SetUp();
  // A fatal failure in SetUp keeps the test's body from running.
  ASSERT_TRUE(CreateSharedGdi());
  m_owner = MakeOwner(1001);
  m_owner->m_allOptions = 0;
  m_owner->m_warnings[WARN_MORE_EVENTS] = 0;
  // The real incoming window; the notices, fetches and send windows stay
  // the core fixture's recording makers.
  m_fakes = MessagingOps();
  const BCMessagingOps real = RealMessaging();
  InstallMessagingOps(WithRealIncomingWindow(m_fakes, real));
  m_desktop.Pump();
}

void IncomingFixture::TearDown() {
  // Handles what is still posted before the count, so a modal that comes up late is counted too.
  m_desktop.Pump();
  EXPECT_EQ(m_desktop.UnexpectedModals(), 0);
  // The windows go before the shared drawing objects they may still be using, and the core fixture
  // is taken down after both.
  for (HWND window : m_opened) Close(window);
  DeleteSharedGdi();
  CoreFixture::TearDown();
  setenv("PATH", m_oldPath.c_str(), 1);
}

void IncomingFixture::UseRealWindows() {
  // InstallUiDialogs replaces the whole table, so the current one is saved first. Only the real
  // RunModal is taken over from the new table; the saved makers then go back in with it.
  BCUiDialogOps makers = UiDialogOps();
  InstallUiDialogs();
  makers.RunModal = UiDialogOps().RunModal;
  makers.CreateModeless = &CreateMadeWindow;
  InstallUiDialogOps(makers);
  // The incoming side's windows; the send windows stay the fixture's.
  const BCMessagingOps real = RealMessaging();
  // Starts from the table in place, so entries not named here keep their current makers.
  BCMessagingOps ops = WithRealIncomingWindow(MessagingOps(), real);
  ops.MakeContactNoticeDialog = real.MakeContactNoticeDialog;
  ops.MakeStatusMessageDialog = real.MakeStatusMessageDialog;
  ops.MakeFreeChatDialog = real.MakeFreeChatDialog;
  ops.MakeConfirmRemoveDialog = real.MakeConfirmRemoveDialog;
  ops.RunNoticeModal = real.RunNoticeModal;
  InstallMessagingOps(ops);
}

BCContact* IncomingFixture::User(DWORD uin, int kind, const char* nick, const char* email) {
  BCContact* user = AddListed(uin, kind, nick);
  user->SetNick(nick);
  if (email) user->SetEmail(email);
  return user;
}

BCEventRecord* IncomingFixture::Queue(BCContact* queue, int type, DWORD from, const char* text) {
  auto* event = new BCEventRecord(type, from, text);
  // Each event gets a time one second after the one before, so their order by time is the order of
  // queueing.
  event->m_time.SetSeconds(m_nextTime++);
  QueueIncomingEvent(queue, event);
  m_desktop.Pump();
  return event;
}

BCIncomingEventDialog* IncomingFixture::WindowOf(BCContact* queue) {
  return dynamic_cast<BCIncomingEventDialog*>(queue->m_windows.FindByKind(WK_INCOMING_EVENT));
}

BCIncomingEventDialog* IncomingFixture::Open(BCContact* queue) {
  OpenPendingEvent(queue);
  m_desktop.Pump();
  BCIncomingEventDialog* window = WindowOf(queue);
  // Opening the same queue twice may list a handle twice, which does no harm because Close returns
  // at once for a window that is gone.
  if (window) m_opened.push_back(window->m_hWnd);
  return window;
}

void IncomingFixture::Close(HWND window) {
  if (!IsWindow(window)) return;
  auto* dialog = dynamic_cast<BCDialog*>(CWnd::FromHandlePermanent(window));
  // Closes through the record's window registry where the dialog has one, as the program would; a
  // window still there after the pump is destroyed directly.
  if (dialog && dialog->GetContext()) dialog->GetContext()->m_windows.CloseWindowEntry(dialog);
  m_desktop.Pump();
  if (IsWindow(window)) DestroyWindow(window);
}

void IncomingFixture::Click(HWND parent, int id) {
  RECT r{};
  // GetWindowRect gives screen coordinates, which is what the desktop's click takes, so nothing is
  // converted.
  GetWindowRect(GetDlgItem(parent, id), &r);
  m_desktop.Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  m_desktop.Pump();
}

HWND IncomingFixture::Pane(BCIncomingEventDialog* window) {
  return window && window->GetPane() ? window->GetPane()->m_hWnd : nullptr;
}

std::string IncomingFixture::Text(HWND parent, int id) { return m_desktop.Control(parent, id).text; }
bool IncomingFixture::Enabled(HWND parent, int id) { return m_desktop.Control(parent, id).enabled; }
bool IncomingFixture::Visible(HWND parent, int id) { return m_desktop.Control(parent, id).visible; }

void IncomingFixture::Snapshot(HWND window, const std::string& name) {
  m_desktop.Pump();
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  EXPECT_TRUE(m_desktop.Snapshot(window, std::string(dir ? dir : ".") + "/" + name + ".png"));
}

std::string IncomingFixture::Caption(HWND window) {
  char caption[256] = "";
  GetWindowText(window, caption, sizeof caption);
  return caption;
}

void IncomingFixture::AnswerBox(int button, std::string* caption) {
  // The handler runs later, when the box opens, so the caption string must still exist then. The
  // button becomes the box's result, as if it had been pressed.
  m_desktop.OnModal(0, [this, button, caption](HWND box) {
    if (caption) *caption = Caption(box);
    EndDialog(box, button);
  });
}

}  // namespace incomingtest
