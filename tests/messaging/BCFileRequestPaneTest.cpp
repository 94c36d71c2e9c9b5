// The file request pane in the incoming-event window: what it shows, the
// folder it receives into (the sender's own below the receive folder, the
// owner's "Default File Dir" never changed), the folder and free-space
// checks, the virus warning and the answers the sender gets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/BCIncomingEvents.h"
#include "core/BCPeerSide.h"
#include "core/seams/BCPeerSeam.h"
#include "data/BCConnectionSettings.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "messaging/BCFileRequestPane.h"
#include "net/BCPeerConnections.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/system/WinFiles.h"
#include "resources/ids.h"
#include "At192.h"
#include "IncomingFixture.h"
#include "ReplySink.h"
#include "support/ScopedOps.h"

namespace {

using incomingtest::IncomingFixture;

constexpr DWORD kBob = 2002;
constexpr DWORD kCarol = 2003;

std::vector<std::string> g_receivedInto;
int g_receiveAnswer = 0x0D10;

class FilePane : public IncomingFixture {
 protected:
  void SetUp() override {
    IncomingFixture::SetUp();
    g_PeerConnections = new BCPeerConnections;
    g_PeerConnections->SetWindow(m_sink.m_hWnd);
    BCPeerOps peer;
    // Takes the place of the real receive window. The settings are handed over with the call, so
    // they are deleted here; a null folder is recorded as an empty string.
    peer.OpenFileReceiveWindow = [](HWND, BCConnectionSettings* settings, const char* folder, int, const char*,
                                    const char*) {
      delete settings;
      g_receivedInto.push_back(folder ? folder : "");
      return g_receiveAnswer;
    };
    // Held by pointer so that TearDown can end it at a chosen moment, after the base has finished
    // with its windows.
    m_peer = std::make_unique<ScopedOps<BCPeerOps, InstallPeerOps>>(peer);
    g_receivedInto.clear();
    g_receiveAnswer = 0x0D10;
    m_receive = Home() + "/receive";
    CreateDirectory(m_receive.c_str(), nullptr);
    ReplaceString(&m_owner->m_defaultFileDir, StrDupOrNull(m_receive.c_str()));
    m_owner->m_saveUserFile = 1;
    // Switched off for the tests, since the warning is a modal dialog that would otherwise come up
    // with each offer.
    m_owner->m_warnings[WARN_FT] = 0;
    m_bob = User(kBob, KIND_LISTED_ONLINE, "Bob");
  }
  void TearDown() override {
    SetFreeSpaceReader(nullptr);
    IncomingFixture::TearDown();
    m_peer.reset();
    delete g_PeerConnections;
    g_PeerConnections = nullptr;
  }
  // Queues a file request from the given contact and opens its window. A further call overwrites
  // m_windowHandle, m_pane and m_event, so a test with two offers must keep the first ones itself.
  // m_event only points to the event; the queue was given it.
  HWND Offer(BCContact* from, int size = 1000) {
    auto* event = new BCFileRequestEvent;
    event->m_number = from->m_number;
    ReplaceString(&event->m_text, StrDupOrNull("holiday photos"));
    event->m_fileNames = StrDupOrNull("2 Files");
    event->m_totalSize = size;
    event->m_requestId = -3;
    event->m_time.SetSeconds(m_nextTime++);
    QueueIncomingEvent(from, event);
    m_desktop.Pump();
    BCIncomingEventDialog* window = Open(from);
    m_windowHandle = window ? window->m_hWnd : nullptr;
    m_pane = window ? dynamic_cast<BCFileRequestPane*>(window->GetPane()) : nullptr;
    m_event = event;
    return window ? Pane(window) : nullptr;
  }
  std::vector<requesttest::Sent> Replies() {
    m_desktop.Pump();
    return m_sink.sent;
  }
  requesttest::ReplySink m_sink;
  std::unique_ptr<ScopedOps<BCPeerOps, InstallPeerOps>> m_peer;
  std::string m_receive;
  BCContact* m_bob = nullptr;
  BCFileRequestPane* m_pane = nullptr;
  BCFileRequestEvent* m_event = nullptr;
  HWND m_windowHandle = nullptr;
};

TEST_F(FilePane, SaveReceivesIntoTheSendersOwnFolder) {
  HWND pane = Offer(m_bob);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(Text(pane, IDC_FILE_PANE_DESCRIPTION), "holiday photos");
  EXPECT_EQ(Text(pane, IDC_FILE_PANE_NAMES), "2 Files");
  EXPECT_EQ(Text(pane, IDC_FILE_PANE_SIZE), "1000 Bytes");
  // The sender's name is joined with a backslash even though the folder before it is written with
  // slashes, so the comparison has to do the same.
  const std::string folder = m_receive + "\\Bob";
  EXPECT_EQ(m_pane->SavePath(), folder);
  EXPECT_EQ(m_pane->SaveTip(), SavePathTip(folder));
  Snapshot(m_windowHandle, "file-request-pane");
  Click(pane, IDC_FILE_PANE_SAVE);
  ASSERT_EQ(g_receivedInto.size(), 1u);
  EXPECT_EQ(g_receivedInto[0], folder);
  EXPECT_NE(GetFileAttributes(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "made";
  auto replies = Replies();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].status, PEER_STATUS_ACCEPTED);
  EXPECT_STREQ(m_event->m_saveFolder, folder.c_str());
  EXPECT_STREQ(m_owner->m_defaultFileDir, m_receive.c_str()) << "Default File Dir is never changed";
}

TEST_F(FilePane, TwoPanesAtOnceLeaveTheReceiveFolderAsItWas) {
  BCContact* carol = User(kCarol, KIND_LISTED_ONLINE, "Carol");
  Offer(m_bob);
  // Kept before the second offer replaces the members.
  const HWND first = m_windowHandle;
  BCFileRequestPane* bobs = m_pane;
  Offer(carol);
  EXPECT_EQ(bobs->SavePath(), m_receive + "\\Bob");
  EXPECT_EQ(m_pane->SavePath(), m_receive + "\\Carol");
  // Checked while both panes are open and again after both have closed, so neither opening nor
  // closing may touch the setting.
  EXPECT_STREQ(m_owner->m_defaultFileDir, m_receive.c_str());
  Close(first);
  Close(m_windowHandle);
  EXPECT_STREQ(m_owner->m_defaultFileDir, m_receive.c_str());
}

TEST_F(FilePane, AnOfferTheFolderCannotHoldIsNotAccepted) {
  // Reports 5 MB free, 5242880 bytes, whatever the path. The offer below is twice that, 10485760
  // bytes, so saving has to stop before the receive window or an answer.
  SetFreeSpaceReader([](const char*, std::uint64_t* bytes) {
    *bytes = 5u << 20;
    return true;
  });
  AnswerBox(IDOK);
  HWND pane = Offer(m_bob, 10 << 20);
  Click(pane, IDC_FILE_PANE_SAVE);
  EXPECT_TRUE(g_receivedInto.empty());
  EXPECT_TRUE(Replies().empty());
  EXPECT_TRUE(Enabled(pane, IDC_FILE_PANE_SAVE_AS)) << "Save As can still be used";
  EXPECT_TRUE(HasRoomFor("/", 1)) << "the reader is the test's";
}

TEST_F(FilePane, AnUnusableReceiveFolderSaysSoAndDisablesSave) {
  // The parent folder does not exist either, and CreateDirectory makes only the last level of a
  // path, so the receive folder cannot simply be created.
  ReplaceString(&m_owner->m_defaultFileDir, StrDupOrNull((Home() + "/missing/deeper").c_str()));
  std::string caption;
  AnswerBox(IDOK, &caption);
  HWND pane = Offer(m_bob);
  Click(pane, IDC_FILE_PANE_SAVE);
  EXPECT_EQ(caption, "No Folder for Incoming Files");
  EXPECT_FALSE(Enabled(pane, IDC_FILE_PANE_SAVE));
  EXPECT_TRUE(g_receivedInto.empty());
  EXPECT_TRUE(Replies().empty());
}

TEST_F(FilePane, TheVirusWarningCanBeSwitchedOff) {
  m_owner->m_warnings[WARN_FT] = 1;
  // Registered before the offer, because the warning comes up with it. The box is ticked before
  // IDOK is sent, as the dialog is gone afterwards.
  m_desktop.OnModal(IDD_WARNING, [](HWND warning) {
    CheckDlgButton(warning, IDC_DONT_SHOW, BST_CHECKED);
    SendMessage(warning, WM_COMMAND, IDOK, 0);
  });
  Offer(m_bob);
  m_desktop.Pump();
  EXPECT_EQ(m_owner->m_warnings[WARN_FT], 0);
}

TEST_F(FilePane, ALocalWindowThatCannotOpenRefuses) {
  struct Case {
    int answer;
    UINT text;
  };
  for (const Case c : {Case{-2, IDS_NO_FREE_PORT}, Case{-1, IDS_FILES_NOT_OPENED}}) {
    SCOPED_TRACE(c.answer);
    g_receiveAnswer = c.answer;
    // Drops the answer of the round before, so that exactly one reply is expected in each.
    m_sink.sent.clear();
    AnswerBox(IDOK);
    HWND pane = Offer(m_bob);
    Click(pane, IDC_FILE_PANE_SAVE);
    auto replies = Replies();
    ASSERT_EQ(replies.size(), 1u);
    // The owner did choose to save, yet without a window to receive into the sender must be told
    // no, once, instead of being left with an acceptance.
    EXPECT_EQ(replies[0].status, PEER_STATUS_REFUSED);
    Close(m_windowHandle);
  }
}

TEST_F(FilePane, SaveTipsAreCutTo79) {
  EXPECT_EQ(SavePathTip("C:\\in"), "Save Path: C:\\in");
  // "Save Path: " takes 11 characters, so the uncut tip would have 211; the cut counts the whole
  // tip and not just the folder.
  EXPECT_EQ(SavePathTip(std::string(200, 'x')).size(), 79u);
}

class FilePaneAt192 : public At192<FilePane> {};

TEST_F(FilePaneAt192, ThePaneIsDrawnAtTheResolution) {
  ASSERT_NE(Offer(m_bob), nullptr);
  Snapshot(m_windowHandle, "file-request-pane-192");
}

}  // namespace
