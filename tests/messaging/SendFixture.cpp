/*
 * Sets up a complete send-window environment for a test and gives it the means to act as user,
 * peer and server. SetUp layers the real window makers and send windows over the base fixture,
 * then puts an owner on line; TearDown unwinds that after closing the send windows still open.
 * Tests drive a window by clicks and keys through the headless desktop, or post it the core's
 * answers under its current request number. Message boxes and choice dialogs are answered from
 * what the test queued beforehand, so those answers must be set before the action that raises the
 * dialog.
 */
#include "SendFixture.h"

#include <cstdlib>

#include "core/BCContactList.h"
#include "core/BCCoreState.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCWindowRegistry.h"
#include "messaging/BCSendDialog.h"
#include "messaging/BCSendWindowsInstall.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCSharedGdi.h"
#include "ui/BCUiMakers.h"

namespace {

// The user interface's makers and window creation over the core fixture's
// boxes and modal dialogs, which stay the fixture's; no made window runs
// modal.
void InstallUiMakersOverFixture() {
  // The copy is taken before InstallUiDialogs replaces the installed table; read afterwards, it
  // would hold the real boxes and the fixture's answers would be lost.
  const BCUiDialogOps fixture = UiDialogOps();
  InstallUiDialogs();
  BCUiDialogOps ui = UiDialogOps();
  ui.RunPasswordDialog = fixture.RunPasswordDialog;
  ui.RunNetMonitorDialog = fixture.RunNetMonitorDialog;
  ui.RunLinkTextDialog = fixture.RunLinkTextDialog;
  ui.RunConnectionLostDialog = fixture.RunConnectionLostDialog;
  ui.RunWarningDialog = fixture.RunWarningDialog;
  ui.MessageBoxById = fixture.MessageBoxById;
  ui.OpenOnlineAlert = fixture.OpenOnlineAlert;
  ui.RunModal = nullptr;
  InstallUiDialogOps(ui);
}

}  // namespace

namespace sendtest {

std::vector<BoxSeen> SendFixture::s_boxes;
std::deque<int> SendFixture::m_boxAnswers;
std::function<void()> SendFixture::s_duringBox;

void SendFixture::SetUp() {
  RequestFixture::SetUp();
  CreateSharedImageList();
  CreateSharedGdi();
  InstallUiMakersOverFixture();
  BCMessagingOps send;
  FillSendWindows(&send);
  InstallMessagingOps(send);
  // These three are static and outlive a test, so leftovers of the one before are dropped here.
  s_boxes.clear();
  m_boxAnswers.clear();
  s_duringBox = nullptr;
  platform::SetMessageBoxHandler([](const char* text, const char* caption, UINT type) {
    s_boxes.push_back({text ? text : "", caption ? caption : ""});
    if (s_duringBox) {
      // The callback is moved out and the slot emptied before it runs, so a second box raised from
      // inside it does not run it again, and it may set a new one.
      std::function<void()> during = std::move(s_duringBox);
      s_duringBox = nullptr;
      during();
    }
    // With nothing queued the answer depends on the box's own set of buttons.
    if (m_boxAnswers.empty()) return platform::DefaultMessageBoxAnswer(type);
    int answer = m_boxAnswers.front();
    m_boxAnswers.pop_front();
    return answer;
  });
  StartOwner(1001);
  m_owner = g_CurrentOwner;
  m_owner->m_giveStats = 1;
  m_desktop.Pump();
}

void SendFixture::TearDown() {
  m_desktop.Pump();
  // Every send window still open goes, wherever it is registered.
  std::vector<HWND> open;
  // Handles are gathered first because destroying a window alters the sibling chain being walked.
  // IsWindow is asked again below, as closing one window may take another with it.
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (Dialog(w)) open.push_back(w);
  for (HWND w : open)
    if (IsWindow(w)) DestroyWindow(w);
  m_desktop.Pump();
  platform::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(m_desktop.UnexpectedModals(), 0);
  DeleteSharedGdi();
  DeleteSharedImageList();
  RequestFixture::TearDown();
}

BCContact* SendFixture::Listed(DWORD uin, int kind, const char* nick) {
  BCContact* c = AddListed(uin, kind, nick);
  c->SetNick(nick);
  c->m_port = 4000;
  c->m_ip = c->m_realIp = 0x0100007F;
  c->m_protocolVersion = 6;
  return c;
}

HWND SendFixture::Window(BCContact* record, int kind) const {
  CWnd* window = record ? record->m_windows.FindByKind(kind) : nullptr;
  return window ? window->m_hWnd : nullptr;
}

// Gives null for a handle that is no send window, which TearDown uses as its filter.
BCSendDialog* SendFixture::Dialog(HWND window) const {
  return dynamic_cast<BCSendDialog*>(CWnd::FromHandlePermanent(window));
}

void SendFixture::Click(HWND dialog, int id) {
  RECT r{};
  GetWindowRect(GetDlgItem(dialog, id), &r);
  m_desktop.Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

void SendFixture::TypeInto(HWND dialog, int id, const std::string& text) {
  Click(dialog, id);
  m_desktop.Type(text);
}

void SendFixture::CtrlEnter() { m_desktop.Key(VK_RETURN, {VK_CONTROL}); }

// The result carries the dialog's current request number, so call this once the send has started.
// A failed ASSERT leaves this helper only; the test itself goes on.
void SendFixture::Ack(HWND window, int code) {
  BCSendDialog* dialog = Dialog(window);
  ASSERT_NE(dialog, nullptr);
  PostMessage(window, WM_SEND_RESULT, static_cast<WPARAM>(code), static_cast<LPARAM>(dialog->RequestId()));
  m_desktop.Pump();
}

void SendFixture::Reply(HWND window, int status, const char* text) {
  BCSendDialog* dialog = Dialog(window);
  ASSERT_NE(dialog, nullptr);
  // The record is handed over through lParam and is not freed here.
  auto* reply = new BCEventRecord(dialog->EventType(), 0, text);
  reply->m_result = status;
  reply->m_requestId = dialog->RequestId();
  PostMessage(window, WM_PEER_REPLY, 0, reinterpret_cast<LPARAM>(reply));
  m_desktop.Pump();
}

void SendFixture::AnswerChoice(int button) {
  // The handler runs later, when the choice opens. It notes caption, text and buttons before
  // clicking, since the click may close the window. Button 2 means ids[1], IDC_CHOICE_2; if that
  // button is hidden, Escape answers instead.
  m_desktop.OnModal(IDD_CHOICE, [this, button](HWND choice) {
    ChoiceSeen seen;
    char text[512] = {};
    GetWindowText(choice, text, sizeof text);
    seen.caption = text;
    seen.text = ItemText(choice, IDC_CHOICE_TEXT);
    for (int id : {IDC_CHOICE_1, IDC_CHOICE_2, IDC_CHOICE_3, IDC_CHOICE_4}) {
      platform::ControlInfo info = m_desktop.Control(choice, id);
      seen.buttons.push_back(info.visible ? info.text : "");
    }
    m_choices.push_back(seen);
    const int ids[] = {IDC_CHOICE_1, IDC_CHOICE_2, IDC_CHOICE_3, IDC_CHOICE_4};
    if (m_desktop.Control(choice, ids[button - 1]).visible)
      Click(choice, ids[button - 1]);
    else
      m_desktop.Key(VK_ESCAPE);
  });
}

void SendFixture::AnswerModal(UINT templateId, int buttonId, int tickId) {
  m_desktop.OnModal(templateId, [this, buttonId, tickId](HWND dialog) {
    if (tickId) Click(dialog, tickId);
    Click(dialog, buttonId);
  });
}

std::vector<ServerEvent> SendFixture::ServerEvents() {
  Pump();
  std::vector<ServerEvent> out;
  // The list is rebuilt from the sink on each call, so events returned earlier come back as long
  // as the sink holds their commands.
  for (const coretest::CommandSeen& c : m_sink.commands) {
    if (c.command != CMD_SEND_THROUGH_SERVER && c.command != CMD_USER_EVENT) continue;
    BCPacket p(c.command, 0);
    p.WriteBytes(c.data.data(), static_cast<int>(c.data.size()));
    p.Seek(0);
    // The braces fix the order of the reads, left to right: four bytes of receiver, then two of
    // type. The text is read after them.
    ServerEvent e{c.command, static_cast<DWORD>(p.ReadInt()), static_cast<WORD>(p.ReadShort()), {}};
    char* text = p.ReadString(-1);
    e.text = text ? text : "";
    std::free(text);
    out.push_back(e);
  }
  return out;
}

void SendFixture::Snapshot(HWND window, const std::string& name) {
  m_desktop.Pump();
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  EXPECT_TRUE(m_desktop.Snapshot(window, std::string(dir ? dir : ".") + "/" + name + ".png"));
}

std::string SendFixture::Caption(HWND window) const {
  char text[512] = {};
  GetWindowText(window, text, sizeof text);
  return text;
}

std::string SendFixture::ItemText(HWND dialog, int id) const {
  char text[2048] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

bool SendFixture::Enabled(HWND dialog, int id) const { return IsWindowEnabled(GetDlgItem(dialog, id)) != 0; }

}  // namespace sendtest
