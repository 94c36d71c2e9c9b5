// The file request window on the headless desktop: the summary of what is
// offered, the Select that opens by itself when there is nothing yet, the
// send and its acceptance that hands the list to the transfer, the queued
// request that sends itself and the outbox's copy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/BCLoginFlow.h"
#include "core/BCResults.h"
#include "core/seams/BCLaunch.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCPeerSeam.h"
#include "data/BCConnectionSettings.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCFileList.h"
#include "data/BCOwnerStores.h"
#include "messaging/BCSendFileDialog.h"
#include "platform/dlg/WinFileDialogs.h"
#include "platform/system/WinClipboardDrop.h"
#include "resources/ids.h"
#include "At192.h"
#include "RequestWindowsFixture.h"
#include "support/ScopedOps.h"

namespace {

using sendtest::kBob;

// What the transfer window was handed.
int g_transfers = 0;
// -1 stands for no list at all, which keeps it apart from an empty list, counted as 0.
int g_transferEntries = -1;
// What the replaced transfer window returns. SetUp sets it back to 1, and the failure test changes
// it to -2 and 0.
int g_transferAnswer = 1;
int g_transferPort = 0;

// Replaces the transfer window with a recorder, so a test can follow an offer from the chosen
// paths to the hand-over without a real transfer. The helpers build files under the fixture's home
// folder and play the file dialog and the peer.
class SendFile : public sendtest::RequestWindowsFixture {
 protected:
  void SetUp() override {
    RequestWindowsFixture::SetUp();
    BCPeerOps peer;
    peer.OpenFileSendWindow = [](HWND, BCConnectionSettings* settings, BCPeerAddress* address, int,
                                 BCFileList* files, const char*) {
      // The callee owns the settings and the list and releases both whatever it answers; the
      // address is only read. Without this the failure test could not expect the window to have
      // given up its list.
      delete settings;
      g_transferPort = address ? address->m_connectPort : -1;
      ++g_transfers;
      // Counted before FreeFileList, after which the list must not be touched.
      g_transferEntries = files ? files->GetCount() : -1;
      FreeFileList(files);
      return g_transferAnswer;
    };
    m_peerOps = std::make_unique<ScopedOps<BCPeerOps, InstallPeerOps>>(peer);
    g_transfers = 0;
    g_transferEntries = -1;
    g_transferAnswer = 1;
  }
  // The base is torn down first, so the recorder is still installed while that happens. Only then
  // is the operations table released.
  void TearDown() override {
    RequestWindowsFixture::TearDown();
    m_peerOps.reset();
  }

  std::string At(const std::string& rel) const { return Home() + "/" + rel; }
  std::string Write(const std::string& rel, size_t n) {
    // The temporary stream is closed at the end of this statement, so the file has its full size
    // on disk before the path is returned. An existing file is overwritten.
    std::ofstream(At(rel), std::ios::binary) << std::string(n, 'x');
    return At(rel);
  }
  std::string Folder(const std::string& rel) {
    // mkdir fails on a name that exists, so a folder name can be used once within the same home.
    EXPECT_EQ(::mkdir(At(rel).c_str(), 0755), 0);
    return At(rel);
  }
  BCSendFileDialog* File(HWND window) { return dynamic_cast<BCSendFileDialog*>(Dialog(window)); }
  HWND OpenDropped(const std::vector<std::string>& paths) {
    HGLOBAL drop = platform::MakeDropFiles(paths, POINT{0, 0}, false);
    EXPECT_EQ(OpenFileSend(m_bob, static_cast<HDROP>(drop)), 1);
    // The drop is freed as soon as OpenFileSend returns, so the window must have taken its paths
    // by then and cannot read them later during Pump.
    GlobalFree(drop);
    m_desktop.Pump();
    return Window(m_bob, WK_FILE);
  }
  // The next open-file dialog answers with the path, or is cancelled.
  void ChooseInDialog(const std::string& path) {
    // Must be called before whatever opens the dialog. The path is captured by value, because the
    // callback runs after this function has returned. An empty path means Cancel.
    m_desktop.OnModal(0, [path](HWND dialog) {
      if (path.empty()) {
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
      }
      SetDlgItemText(dialog, edt1, path.c_str());
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
  }
  // Plays the peer's acceptance: result 0, the port to connect to, and the id of the request the
  // window is waiting on. Call it after the send has been acknowledged.
  void Accept(HWND window, int port) {
    auto* reply = new BCFileRequestEvent(kBob, "", "", nullptr);
    reply->m_result = 0;
    reply->m_port = port;
    reply->m_requestId = File(window)->RequestId();
    PostMessage(window, WM_PEER_REPLY, 0, reinterpret_cast<LPARAM>(reply));
    m_desktop.Pump();
  }
  std::unique_ptr<ScopedOps<BCPeerOps, InstallPeerOps>> m_peerOps;
};

// A list built on disk: n folders (each with one file inside) and m files.
TEST_F(SendFile, TheSummaryCountsFoldersAndFilesOrNamesTheOnlyFile) {
  // Files inside folders count as well: one folder with its one file plus two loose files gives "1
  // Directories ,3 Files". A single file without folders is shown by name instead of a count.
  struct Case {
    int folders;
    int files;
    const char* text;
  };
  // Numbers the root folders, so that no case finds the files of the one before.
  int made = 0;
  for (const Case c : {Case{0, 0, ""}, Case{0, 1, "only-0.txt"}, Case{0, 3, "3 Files"},
                       Case{2, 0, "2 Directories ,2 Files"}, Case{1, 2, "1 Directories ,3 Files"}}) {
    SCOPED_TRACE(c.text);
    BCFileList list;
    const std::string root = Folder("case" + std::to_string(made++));
    for (int i = 0; i < c.folders; ++i) {
      const std::string folder = root + "/dir" + std::to_string(i);
      ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
      std::ofstream(folder + "/inside.txt") << "abc";
      ASSERT_EQ(list.AddPath(folder.c_str()), 1);
    }
    for (int i = 0; i < c.files; ++i) {
      const std::string file = root + "/only-" + std::to_string(i) + ".txt";
      std::ofstream(file) << "abc";
      ASSERT_EQ(list.AddPath(file.c_str()), 1);
    }
    EXPECT_EQ(FileSummaryText(list), c.text);
  }
  // Folders alone, none with anything inside.
  BCFileList empties;
  // With no files anywhere the file part is left out altogether, rather than shown as "0 Files".
  ASSERT_EQ(empties.AddPath(Folder("e1").c_str()), 1);
  ASSERT_EQ(empties.AddPath(Folder("e2").c_str()), 1);
  EXPECT_EQ(FileSummaryText(empties), "2 Directories");
}

TEST_F(SendFile, DroppedFoldersAndFilesAreSummedUpInTheWindow) {
  const std::vector<std::string> paths{Folder("a"), Folder("b"), Write("one.txt", 1000), Write("two.txt", 200),
                                       Write("three.txt", 48)};
  HWND window = OpenDropped(paths);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ItemText(window, IDC_FILE_SEND_NAMES), "2 Directories ,3 Files");
  // 1000 + 200 + 48 is 1248 bytes, shown as whole kilobytes: 1. The two empty folders add nothing.
  EXPECT_EQ(ItemText(window, IDC_FILE_SEND_SIZE), "1 Kb");
  EXPECT_TRUE(Enabled(window, IDC_FILE_SEND_SELECT));
  EXPECT_EQ(DirectSends(), 0u) << "the owner sends";
  Snapshot(window, "file-request-window");
}

TEST_F(SendFile, OpenedWithoutFilesItAsksForThemAndSelectReplacesTheList) {
  const std::string first = Write("first.bin", 2048);
  // Prepared before the window is opened, since opening with no drop brings up the file dialog
  // without a click.
  ChooseInDialog(first);
  ASSERT_EQ(OpenFileSend(m_bob, nullptr), 1);
  m_desktop.Pump();
  HWND window = Window(m_bob, WK_FILE);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ItemText(window, IDC_FILE_SEND_NAMES), "first.bin");
  EXPECT_EQ(ItemText(window, IDC_FILE_SEND_SIZE), "2 Kb");
  // A second choice replaces the first; a cancelled one keeps it.
  ChooseInDialog(Write("second.bin", 5));
  Click(window, IDC_FILE_SEND_SELECT);
  EXPECT_EQ(ItemText(window, IDC_FILE_SEND_NAMES), "second.bin");
  // 5 bytes are below one kilobyte and keep the unit Bytes, while the 2048 above became "2 Kb".
  EXPECT_EQ(ItemText(window, IDC_FILE_SEND_SIZE), "5 Bytes");
  // Cancel must leave the list as it was: still second.bin and still one entry.
  ChooseInDialog("");
  Click(window, IDC_FILE_SEND_SELECT);
  EXPECT_EQ(ItemText(window, IDC_FILE_SEND_NAMES), "second.bin");
  ASSERT_NE(File(window)->Files(), nullptr);
  EXPECT_EQ(File(window)->Files()->GetCount(), 1);
}

TEST_F(SendFile, NothingChosenIsNotSent) {
  // The dialog that opens by itself is cancelled, which leaves the request window open with
  // nothing to offer.
  ChooseInDialog("");
  ASSERT_EQ(OpenFileSend(m_bob, nullptr), 1);
  m_desktop.Pump();
  HWND window = Window(m_bob, WK_FILE);
  ASSERT_NE(window, nullptr);
  // Emptied here so that the box found below can only come from the click on Send.
  s_boxes.clear();
  Click(window, IDC_SEND);
  ASSERT_FALSE(s_boxes.empty());
  EXPECT_EQ(s_boxes.back().text, "You didn't choose any files");
  EXPECT_EQ(DirectSends(), 0u);
  EXPECT_TRUE(IsWindow(window)) << "still composing";
}

TEST_F(SendFile, AnAcceptedOfferHandsTheListToTheTransfer) {
  HWND window = OpenDropped({Write("photo.jpg", 300), Write("notes.txt", 20)});
  TypeInto(window, IDC_SEND_TEXT, "  holiday");
  Click(window, IDC_SEND);
  EXPECT_EQ(DirectSends(), 1u);
  ASSERT_FALSE(m_peers.seen.empty());
  EXPECT_EQ(m_peers.seen.back().type, EVT_FILE_REQUEST);
  // Select is disabled once the offer is out, so the list handed over later is the one the peer
  // was asked about.
  EXPECT_FALSE(Enabled(window, IDC_FILE_SEND_SELECT));
  EXPECT_EQ(ItemText(window, IDC_SEND_STATUS), "Connecting...");
  Ack(window, RESULT_DONE);
  EXPECT_EQ(ItemText(window, IDC_SEND_STATUS), "Waiting for the reply...");
  // 0x9C41 is 40001, above 32767: a port passed through a signed 16-bit value would come out
  // negative and fail the check below.
  Accept(window, 0x9C41);
  EXPECT_EQ(g_transfers, 1);
  EXPECT_EQ(g_transferEntries, 2) << "the transfer got the whole list";
  EXPECT_EQ(g_transferPort, 0x9C41) << "it connects to the port the peer's receive window listens on";
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(SendFile, ATransferThatCannotOpenSaysWhy) {
  struct Case {
    int answer;
    const char* text;
  };
  // -2 and 0 are both failures, but each has its own text: -2 says that no local port was free, 0
  // that the window could not be opened.
  for (const Case c : {Case{-2, "No free local port could be opened for the connection."},
                       Case{0, "The file transfer window could not be opened."}}) {
    SCOPED_TRACE(c.answer);
    g_transferAnswer = c.answer;
    s_boxes.clear();
    HWND window = OpenDropped({Write("x.txt", 3)});
    Click(window, IDC_SEND);
    Ack(window, RESULT_DONE);
    Accept(window, 0x9C41);
    ASSERT_FALSE(s_boxes.empty());
    EXPECT_EQ(s_boxes.back().text, c.text);
    // The window may or may not survive the failure. If it does, it must hold no list, because the
    // transfer has already freed it. It is closed so that the next case finds its own window by
    // contact and kind.
    if (IsWindow(window)) {
      EXPECT_EQ(File(window)->Files(), nullptr) << "the transfer took the list";
      PostMessage(window, WM_CLOSE, 0, 0);
      m_desktop.Pump();
    }
  }
}

TEST_F(SendFile, AQueuedRequestSendsItselfWithItsOwnCopyOfTheList) {
  BCFileList list;
  ASSERT_EQ(list.AddPath(Write("queued.txt", 10).c_str()), 1);
  // The event and the list live on this test's stack, so the window needs a list of its own. The
  // pointer comparison at the end checks that it does not share the event's.
  BCFileRequestEvent queued(kBob, "from the outbox", "queued.txt", &list);
  ASSERT_EQ(OpenQueuedFileRequest(m_bob, &queued), 1);
  m_desktop.Pump();
  HWND window = Window(m_bob, WK_FILE);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(DirectSends(), 1u);
  EXPECT_EQ(ItemText(window, IDC_SEND_TEXT), "from the outbox");
  EXPECT_EQ(ItemText(window, IDC_FILE_SEND_NAMES), "queued.txt");
  EXPECT_FALSE(Enabled(window, IDC_FILE_SEND_SELECT));
  ASSERT_NE(File(window)->Files(), queued.m_fileList);
  EXPECT_EQ(File(window)->Files()->GetCount(), 1);
}

TEST_F(SendFile, SendLaterPutsTheOfferWithItsFilesInTheOutbox) {
  HWND window = OpenDropped({Write("later.txt", 1500), Folder("later-dir")});
  // The warning's answer is prepared before the clicks, because the modal window has to be
  // answered while a click is still being handled.
  AnswerModal(IDD_WARNING, IDOK);
  TypeInto(window, IDC_SEND_TEXT, "for later");
  Click(window, IDC_SEND_LATER);
  Click(window, IDC_SEND);
  m_desktop.Pump();
  EXPECT_EQ(DirectSends(), 0u);
  ASSERT_NE(g_SendLaterEvents, nullptr);
  ASSERT_EQ(g_SendLaterEvents->GetCount(), 1);
  // The stored pointer is first cast to the base record, and dynamic_cast then checks its real
  // type, giving null for another kind of event.
  auto* event = dynamic_cast<BCFileRequestEvent*>(static_cast<BCEventRecord*>(g_SendLaterEvents->GetAt(0)));
  ASSERT_NE(event, nullptr);
  EXPECT_STREQ(event->m_text, "for later");
  EXPECT_STREQ(event->m_fileNames, "1 Directories ,1 Files");
  ASSERT_NE(event->m_fileList, nullptr);
  EXPECT_EQ(event->m_fileList->GetCount(), 2);
  // The file's 1500 bytes plus nothing for the empty folder. The count above is 2 because the
  // folder is an entry too.
  EXPECT_EQ(event->m_totalSize, 1500);
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(SendFile, AnotherProgramsPathsOpenTheWindowWithThem) {
  // Goes by the contact's number instead of a contact object, and the window must still turn up
  // among Bob's windows.
  ASSERT_EQ(OpenFileSendByUin(kBob, {Write("p1.txt", 1), Write("p2.txt", 1)}), 1);
  m_desktop.Pump();
  HWND window = Window(m_bob, WK_FILE);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ItemText(window, IDC_FILE_SEND_NAMES), "2 Files");
  EXPECT_EQ(ItemText(window, IDC_FILE_SEND_SIZE), "2 Bytes");
}

TEST_F(SendFile, APathThatCannotBeOfferedIsNamedAndLeftOut) {
  const std::string big = At("big.iso");
  { std::ofstream create(big); }
  // Extends the empty file to exactly FILE_SIZE_LIMIT without writing any data. A size equal to
  // the limit is therefore already too large to offer.
  ASSERT_EQ(::truncate(big.c_str(), FILE_SIZE_LIMIT), 0);
  s_boxes.clear();
  ASSERT_EQ(OpenFileSendByUin(kBob, {Write("small.txt", 4), big}), 1);
  m_desktop.Pump();
  HWND window = Window(m_bob, WK_FILE);
  ASSERT_NE(window, nullptr);
  // One box for the one refused path. The small file goes through in silence, and the window opens
  // with it alone.
  ASSERT_EQ(s_boxes.size(), 1u);
  EXPECT_NE(s_boxes.back().text.find("big.iso"), std::string::npos) << s_boxes.back().text;
  EXPECT_NE(s_boxes.back().text.find("cannot be offered"), std::string::npos) << s_boxes.back().text;
  EXPECT_EQ(ItemText(window, IDC_FILE_SEND_NAMES), "small.txt");
  EXPECT_EQ(ItemText(window, IDC_FILE_SEND_SIZE), "4 Bytes");
}

// At 192 dpi the window is drawn twice as large, its texts whole.
class SendFileAt192 : public At192<SendFile> {};

TEST_F(SendFileAt192, TheWindowIsDrawnAtTheResolution) {
  HWND window = OpenDropped({Folder("a"), Write("one.txt", 1000), Write("two.txt", 2000000)});
  ASSERT_NE(window, nullptr);
  TypeInto(window, IDC_SEND_TEXT, "the holiday pictures");
  RECT r{};
  GetWindowRect(window, &r);
  // Width is the one measurement tested here, and anything above 600 pixels passes, so small
  // layout changes do not break it.
  EXPECT_GT(r.right - r.left, 600) << "twice the width at 96 dpi";
  Snapshot(window, "file-request-window-192");
}

}  // namespace
