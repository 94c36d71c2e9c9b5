// The window that waits for a contact's status text or details, on the
// headless desktop: each reply the routing posts to it, a failure, and a
// close while its status-text notice is up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/CoreFixture.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCPacket.h"
#include "data/BCWindowRegistry.h"
#include "net/BCServerSession.h"
#include "net/BCSessionCodes.h"
#include "platform/ctl/WinAnimate.h"
#include "resources/ids.h"
#include "ui/BCFetchUserDialog.h"
#include "AppDialogsFixture.h"

namespace {

using appdialogstest::Fixture;

// Text ids of the boxes shown so far. It is global because the lambda that fills it captures
// nothing.
std::vector<int> g_boxes;

class FetchUserDialog : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    g_boxes.clear();
    // Starts from the operations that the base SetUp left in force and replaces just one, so the
    // other dialogs open as before. The replacement answers OK at once, so no box holds up the
    // pump.
    BCUiDialogOps windows = UiDialogOps();
    windows.MessageBoxById = [](int text, int, UINT) {
      g_boxes.push_back(text);
      return static_cast<int>(IDOK);
    };
    InstallUiDialogOps(windows);
    // A listed contact: the contact list owns him.
    m_contact = new BCContact(KIND_LISTED_ONLINE, 4242, "Carol");
    m_contact->m_protocolVersion = 7;
    m_contact->SetNick("Carol");
    InsertContact(m_contact, 0, 1);
  }
  void TearDown() override {
    // The windows were opened for this contact, so they go first, and the pump lets whatever is
    // still queued for them run before the base takes down the rest.
    m_contact->m_windows.DestroyAll();
    m_desktop->Pump();
    Fixture::TearDown();
  }
  // The window as its launcher opens it; a second launch brings it forward.
  HWND Open(int kind) {
    // The details have a launcher of their own; the status-text kinds share the other. Both answer
    // 1 whether they open a window or bring one forward, so only the registry's count can show
    // that no second window was made.
    auto launch = [&] {
      return kind == FETCH_USER_DETAILS ? OpenFetchUserDialog(m_contact) : OpenFetchWindow(kind, m_contact);
    };
    EXPECT_EQ(launch(), 1);
    m_desktop->Pump();
    CWnd* window = m_contact->m_windows.FindByKind(kind);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(launch(), 1);
    EXPECT_EQ(m_contact->m_windows.GetCount(), 1) << "one window of the kind";
    return window ? window->m_hWnd : nullptr;
  }
  static bool Animating(HWND dialog) {
    return platform::ctl::AnimationState(GetDlgItem(dialog, IDC_ANIMATION)).playing;
  }
  BCContact* m_contact = nullptr;
};

// A user-information reply as the routing hands it over: number, nick,
// first and last name, e-mail, authorization.
BCPacket* DetailsReply(const std::string& nick, const std::string& first = "Caro", BYTE authorization = 1) {
  // Made with new and not deleted by the tests: they pass the pointer on in a message and leave
  // the packet to the receiving side.
  auto* packet = new BCPacket;
  packet->WriteInt(4242);
  packet->WriteString(nick.c_str());
  packet->WriteString(first.c_str());
  packet->WriteString("Lynn");
  packet->WriteString("carol@example.org");
  packet->WriteByte(authorization);
  // Back to the first byte, so that reading begins with the number.
  packet->Seek(0);
  return packet;
}

TEST_F(FetchUserDialog, TheDetailsArriveIntoTheContactAndTheWindowCloses) {
  HWND hwnd = Open(FETCH_USER_DETAILS);
  EXPECT_TRUE(Animating(hwnd));
  Snapshot(hwnd, "fetch-user");
  // RESULT_DONE here says only that the request was sent; the same code with WM_USER_INFO_REPLY
  // brings the data and closes the window.
  PostMessage(hwnd, WM_SEND_RESULT, RESULT_DONE, 0);
  m_desktop->Pump();
  EXPECT_TRUE(IsWindowVisible(hwnd)) << "an acknowledgement keeps it waiting";
  EXPECT_TRUE(Animating(hwnd));
  PostMessage(hwnd, WM_USER_INFO_REPLY, RESULT_DONE, reinterpret_cast<LPARAM>(DetailsReply("Caz")));
  m_desktop->Pump();
  EXPECT_STREQ(m_contact->m_nick, "Caz");
  EXPECT_STREQ(m_contact->m_firstName, "Caro");
  EXPECT_STREQ(m_contact->m_lastName, "Lynn");
  EXPECT_STREQ(m_contact->m_email, "carol@example.org");
  EXPECT_EQ(m_contact->m_authorization, 1);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(m_contact->m_windows.HasKind(FETCH_USER_DETAILS));
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(FetchUserDialog, TheRequestGoesOutAsTheWindowOpensAndTheServersReplyReachesIt) {
  coretest::SessionSink sink;
  // The session has to be open before the window is, because the request goes out as the window
  // opens.
  ASSERT_TRUE(coretest::OpenSinkSession(sink));
  HWND hwnd = Open(FETCH_USER_DETAILS);
  m_desktop->Pump();
  ASSERT_EQ(sink.commands.size(), 1u);
  EXPECT_EQ(sink.commands[0].command, 1120) << "the user's details asked for";
  EXPECT_EQ(sink.commands[0].Dword(0), 4242u);
  ASSERT_EQ(g_PendingRequests.GetCount(), 1);
  EXPECT_EQ(g_PendingRequests.GetEntry(0)->m_window, CWnd::FromHandlePermanent(hwnd));
  // The server's reply 280 under the request's number, through the routing.
  BCPacket* reply = DetailsReply("Routed");
  reply->m_command = 280;
  // The reply carries the key of the pending entry, which ties it to the waiting window. Once it
  // is delivered the entry is gone, as the count of 0 below checks.
  reply->m_requestId = static_cast<WORD>(g_PendingRequests.GetEntry(0)->m_key);
  OnServerEvent(SESSION_EVT_PACKET, reinterpret_cast<LPARAM>(reply));
  m_desktop->Pump();
  EXPECT_STREQ(m_contact->m_nick, "Routed");
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(g_PendingRequests.GetCount(), 0);
  // The session is deleted and its global cleared before the sink's window goes; the pump in
  // between runs what is still queued while the sink exists.
  delete g_Session;
  g_Session = nullptr;
  m_desktop->Pump();
  sink.DestroyWindow();
}

// At most 255 bytes of a text are kept. In the second row 254 letters are followed by a two-byte
// letter at bytes 255 and 256; cutting after 255 would leave half of it, so 254 remain. Each text
// is sent as nick and as first name, so both fields are checked.
TEST_F(FetchUserDialog, LongDetailsAreCutAtACharacterBoundary) {
  struct Row {
    const char* name;
    std::string nick;
    std::string kept;
  };
  std::string plain(300, 'n');
  std::string split(254, 'n');
  split += "\xC3\xA9tail";  // the two-byte letter would straddle the cut
  const Row rows[] = {
      {"300 plain bytes keep 255", plain, plain.substr(0, 255)},
      {"a letter across the limit goes whole", split, std::string(254, 'n')},
      {"a short one stays", "ñandú", "ñandú"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HWND hwnd = Open(FETCH_USER_DETAILS);
    PostMessage(hwnd, WM_USER_INFO_REPLY, RESULT_DONE, reinterpret_cast<LPARAM>(DetailsReply(row.nick, row.nick)));
    m_desktop->Pump();
    EXPECT_EQ(std::string(m_contact->m_nick ? m_contact->m_nick : ""), row.kept);
    EXPECT_EQ(std::string(m_contact->m_firstName ? m_contact->m_firstName : ""), row.kept);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_FALSE(IsWindow(hwnd));
  }
}

// The length promises 2000 bytes but none follow, so the nick cannot be read. The contact must
// keep the old one, and the failure is told in a single box before the window closes.
TEST_F(FetchUserDialog, ADamagedReplyLeavesTheContactAsItWas) {
  HWND hwnd = Open(FETCH_USER_DETAILS);
  auto* packet = new BCPacket;
  packet->WriteInt(4242);
  packet->WriteShort(2000);  // a text longer than the packet
  packet->Seek(0);
  PostMessage(hwnd, WM_USER_INFO_REPLY, RESULT_DONE, reinterpret_cast<LPARAM>(packet));
  m_desktop->Pump();
  EXPECT_STREQ(m_contact->m_nick, "Carol");
  EXPECT_EQ(g_boxes.size(), 1u);
  EXPECT_FALSE(IsWindow(hwnd));
}

struct FailureRow {
  const char* name;
  UINT message;
  int code;
};

const FailureRow kFailureRows[] = {
    {"no such user", WM_USER_INFO_REPLY, RESULT_NO_SUCH_USER},
    {"the request failed", WM_REQUEST_FAILED, RESULT_TIMEOUT},
    {"the send failed", WM_SEND_RESULT, RESULT_OFFLINE},
};

TEST_F(FetchUserDialog, AFailureIsShownAndTheWindowCloses) {
  for (const FailureRow& row : kFailureRows) {
    SCOPED_TRACE(row.name);
    g_boxes.clear();
    HWND hwnd = Open(FETCH_USER_DETAILS);
    // In a reply that succeeds the last parameter is a packet's address; here it is just 7. The
    // window must therefore go by the code before it uses that parameter as a pointer.
    PostMessage(hwnd, row.message, static_cast<WPARAM>(row.code), 7);
    m_desktop->Pump();
    EXPECT_EQ(g_boxes.size(), 1u) << "ShowErrorBox";
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(m_contact->m_windows.HasKind(FETCH_USER_DETAILS));
  }
}

TEST_F(FetchUserDialog, RunModallyTheDetailsEndItWithOk) {
  BCFetchUserDialog dialog(m_contact, FETCH_USER_DETAILS);
  m_desktop->OnModal(IDD_FETCH_USER, [&](HWND d) {
    PostMessage(d, WM_USER_INFO_REPLY, RESULT_DONE, reinterpret_cast<LPARAM>(DetailsReply("Modal")));
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_STREQ(m_contact->m_nick, "Modal");
  // The same dialog object is run a second time, with a handler registered anew for that run; Esc
  // gives 0 here, not IDCANCEL.
  m_desktop->OnModal(IDD_FETCH_USER, [&](HWND) { m_desktop->Key(VK_ESCAPE); });
  EXPECT_EQ(dialog.DoModal(), 0) << "Esc is a cancel";
}

// One kind of status text and what must be seen in two windows: the fetch window that waits and
// the notice that shows the text. A null caption leaves the fetch window's caption unchecked.
struct StatusRow {
  const char* name;
  int kind;
  const char* caption;    // the fetch window's
  const char* noticeCaption;
  const char* button1;
  bool button3;
};

const StatusRow kStatusRows[] = {
    {"away", FETCH_AWAY, "Away Message", "User Carol is Away", "Leave a Message", false},
    {"occupied", FETCH_OCCUPIED, "Occupied Message", "User Carol is Occupied", "Send To Contact List", true},
    {"not available", FETCH_NA, nullptr, "User Carol is Not Available", "Leave a Message", false},
    {"do not disturb", FETCH_DND, nullptr, "User Carol does not want to be Disturbed", "Send To Contact List", true},
    {"free for chat", FETCH_FREE_FOR_CHAT, nullptr, "User Carol is Free For Chat", "Send To Contact List", true},
};

TEST_F(FetchUserDialog, AStatusTextIsShownInItsNoticeAndTheWindowThenClosesByItself) {
  for (const StatusRow& row : kStatusRows) {
    SCOPED_TRACE(row.name);
    HWND hwnd = Open(row.kind);
    if (row.caption) {
      char caption[64] = "";
      GetWindowText(hwnd, caption, sizeof caption);
      EXPECT_STREQ(caption, row.caption);
    }
    PostMessage(hwnd, WM_SEND_RESULT, RESULT_DONE, 0);
    m_desktop->Pump();
    EXPECT_TRUE(Animating(hwnd)) << "acknowledged only: still waiting";
    bool hidden = false, stopped = false;
    // Registered before the reply is posted, since the notice opens during the pump and this runs
    // while it is up. The fetch window is gone when the pump returns, so its state is noted in
    // flags; they start as false, so a notice that never opened fails the test too.
    m_desktop->OnModal(IDD_STATUS_NOTICE, [&](HWND notice) {
      hidden = !IsWindowVisible(hwnd);
      stopped = !Animating(hwnd);
      char caption[128] = "";
      GetWindowText(notice, caption, sizeof caption);
      EXPECT_STREQ(caption, row.noticeCaption);
      EXPECT_EQ(m_desktop->Control(notice, IDC_STATUS_TEXT).text, "Back at five");
      EXPECT_EQ(m_desktop->Control(notice, IDOK).text, row.button1);
      EXPECT_FALSE(m_desktop->Control(notice, IDOK).enabled);
      EXPECT_EQ(m_desktop->Control(notice, IDC_STATUS_THIRD).visible, row.button3);
      if (row.button3) {
        EXPECT_FALSE(m_desktop->Control(notice, IDC_STATUS_THIRD).enabled);
      }
      ClickControl(notice, IDCANCEL);
    });
    PostMessage(hwnd, WM_PEER_REPLY, 0,
                reinterpret_cast<LPARAM>(new BCMessageEvent(row.kind, 4242, "Back at five")));
    m_desktop->Pump();
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(m_contact->m_windows.HasKind(row.kind));
  }
}

// Two endings overlap here: the fetch window is still waiting for its notice to end when the
// request to close it comes. It has to stay until the notice is gone, because the code that opened
// the notice has yet to return.
TEST_F(FetchUserDialog, ClosingItWhileItsNoticeIsUpClosesTheNoticeFirst) {
  HWND hwnd = Open(FETCH_AWAY);
  bool stillThere = false;
  m_desktop->OnModal(IDD_STATUS_NOTICE, [&](HWND) {
    // The owner closes the window (as its registry does): the notice goes
    // first, the window waits for it.
    CloseUserWindow(m_contact, CWnd::FromHandlePermanent(hwnd));
    m_desktop->Pump();
    stillThere = IsWindow(hwnd) != FALSE;
  });
  PostMessage(hwnd, WM_PEER_REPLY, 0, reinterpret_cast<LPARAM>(new BCMessageEvent(FETCH_AWAY, 4242, "Out")));
  m_desktop->Pump();
  EXPECT_TRUE(stillThere);
  EXPECT_FALSE(IsWindow(hwnd)) << "then it closed by itself";
  EXPECT_EQ(m_contact->m_windows.GetCount(), 0);
}

// Here the window is destroyed outright beneath its notice, without waiting. When the notice ends,
// the code that opened it returns to a window that is gone and must not use it again.
TEST_F(FetchUserDialog, AWindowDestroyedWhileItsNoticeIsUpIsNotTouchedAfterwards) {
  HWND hwnd = Open(FETCH_AWAY);
  m_desktop->OnModal(IDD_STATUS_NOTICE, [&](HWND) {
    // The window goes with its notice up (the program ends).
    DestroyWindow(hwnd);
  });
  PostMessage(hwnd, WM_PEER_REPLY, 0, reinterpret_cast<LPARAM>(new BCMessageEvent(FETCH_AWAY, 4242, "Out")));
  m_desktop->Pump();
  EXPECT_FALSE(IsWindow(hwnd));
  // Nothing was posted for a window that is gone.
  MSG msg;
  // PostMessage with a null window handle puts the message in the thread's own queue, where it
  // comes out with a null hwnd. A WM_CLOSE of that kind would be the trace of a close posted after
  // the window had lost its handle.
  bool stray = false;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) stray = stray || (msg.hwnd == nullptr && msg.message == WM_CLOSE);
  EXPECT_FALSE(stray);
}

}  // namespace
