// The transfer windows on the headless desktop: a real transfer between a
// sending and a receiving window of one process, the question about an
// existing file and the summary; and the window's texts for the status it
// is given.
#include <gtest/gtest.h>

#include <filesystem>

#include "TransferHarness.h"
#include "core/BCSharedIcons.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "peer/BCFileTransferConnection.h"
#include "peer/BCFileTransferDialog.h"
#include "peer/BCFileTransferDoneDialog.h"
#include "peer/BCFileTransferTexts.h"
#include "peer/BCFileTransferWindows.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/dlg/WinFileDialogs.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/ctl/WinCommonControls.h"
#include "platform/gdi/WinGdi.h"
#include "resources/ids.h"
#include "support/TempHome.h"

namespace transfertest {
namespace {

namespace fs = std::filesystem;

// The variable may be unset, and a std::string built from a null pointer is undefined, so the
// current directory stands in for it.
std::string SnapshotPath(const std::string& name) {
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/" + name;
}

// The test parameter is the display DPI, so each TEST_P body runs once per value given at the
// instantiation. SetUp and TearDown change state that outlives one test (the DPI, the shared image
// list, the message box handler), so whatever is added to one needs its counterpart in the other.
class TransferWindowsTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    // The DPI is set before the desktop and before any window is made. TearDown puts it back to 96
    // for the tests that follow.
    platform::SetDisplayDpi(GetParam());
    m_desktop = std::make_unique<platform::HeadlessDesktop>();
    SetOwnerKeyPath(1001);
    ASSERT_TRUE(CreateSharedImageList());
    ASSERT_EQ(LoadSocketLibrary("WSock32.dll"), 1);
    // Each box is recorded and answered at once, so no test has to serve one. A null text is
    // stored as an empty string, because push_back could not build a string from null. The handler
    // captures this and must be taken out before the fixture dies.
    platform::SetMessageBoxHandler([this](const char* text, const char*, UINT type) {
      m_boxes.push_back(text ? text : "");
      return platform::DefaultMessageBoxAnswer(type);
    });
  }
  void TearDown() override {
    // The order matters here: the windows are asked to close first, then pumped until they are
    // gone, and both steps need the desktop. Only afterwards do the image list and the desktop go.
    CloseAllFileTransfers();
    PumpWhile([] { return !TransferWindows().empty(); }, 5000);
    m_desktop->Pump();
    DeleteSharedImageList();
    m_desktop.reset();
    platform::SetMessageBoxHandler({});
    platform::SetDisplayDpi(96);
  }
  // Serves the desktop with real pauses (the workers run on real sockets).
  bool PumpWhile(const std::function<bool()>& busy, int ms = 30000) {
    // The condition is tested before the deadline, so a wait that is already over returns true
    // even if time has run out. False means that busy() still held after ms milliseconds. The
    // steady clock keeps changes of the system time out of it.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (busy()) {
      if (std::chrono::steady_clock::now() > until) return false;
      // Sleeps only when Pump returns false, so pending messages are served without delay while an
      // idle desktop leaves the processor to the workers.
      if (!m_desktop->Pump()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  std::string At(const std::string& rel) { return m_home.Path() + "/" + rel; }
  // The DPI is part of the name, so the two runs of a test do not overwrite each other's pictures:
  // "done" at 192 becomes transfer-done-192.png.
  std::string Shot(const char* what) { return SnapshotPath(std::string("transfer-") + what + "-" + std::to_string(GetParam()) + ".png"); }
  std::string Text(HWND w, int id) { return m_desktop->Control(w, id).text; }
  // A send window for the file (relative to the home) to the receiving
  // port (network order), as the core opens one for an accepted answer:
  // the answer's port in the address, the contact's own port elsewhere.
  bool SendFile(const std::string& rel, int port) {
    // The list is deleted here only when the path cannot be added. After that it is handed to
    // OpenTransferSendWindow, and this function does not touch it again.
    auto* list = new BCFileList;
    if (list->AddPath(At(rel).c_str()) != 1) {
      delete list;
      return false;
    }
    BCPeerAddress address;
    address.m_number = 2002;
    address.m_ip = address.m_realIp = Loopback();
    // The address wants host order. On a little-endian machine port 5000 (0x1388) reads as 34835
    // (0x8813) in network order, and ntohs turns it back into 5000.
    address.m_port = g_SocketApi.ntohs(static_cast<USHORT>(port));
    address.m_protocolVersion = 6;
    return OpenTransferSendWindow(nullptr, LoopbackSettings(1001, "Alice"), &address, 0, list, "") == 1;
  }
  bool Enabled(HWND w, int id) { return m_desktop->Control(w, id).enabled; }

  testsupport::TempHome m_home;
  std::unique_ptr<platform::HeadlessDesktop> m_desktop;
  std::vector<std::string> m_boxes;
};

TEST_P(TransferWindowsTest, AResumedFileShowsTheQuestionTheProgressAndTheSummary) {
  fs::create_directories(At("out"));
  fs::create_directories(At("in"));
  std::string bytes = Pattern(300000, 7);
  WriteFile(At("out/report.pdf"), bytes);
  // The partial file is an exact prefix of the one sent. A resume at 100000 must therefore give
  // the whole pattern, and a wrong offset would show in the final comparison.
  WriteFile(At("in/report.pdf"), bytes.substr(0, 100000));
  int port = OpenTransferReceiveWindow(nullptr, LoopbackSettings(2002, "Bob"), At("in").c_str(), 0, "", "Alice");
  ASSERT_GT(port, 0);
  std::vector<HWND> open = TransferWindows();
  ASSERT_EQ(open.size(), 1u);
  // Only the receiver is open at this point. Its handle is kept because later any other handle in
  // the list must be the sender.
  HWND receiving = open[0];
  // The receiver stays at the top, while the question and the sending window are moved to y = 760,
  // so that neither covers it in the progress picture. With SWP_NOSIZE the two zero sizes are
  // ignored.
  SetWindowPos(receiving, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(Text(receiving, IDC_XFER_STATUS), "Listening");

  bool asked = false;
  // Registered before the transfer starts, since the question comes up while messages are being
  // pumped. The handler runs with the dialog open and has to end it itself, which it does by
  // posting the Resume button as its last step.
  m_desktop->OnModal(IDD_FILE_EXISTS, [&](HWND dialog) {
    asked = true;
    EXPECT_EQ(Text(dialog, IDC_EXISTS_LOCAL_NAME), "report.pdf From Other Computer");
    // rfind with position 0 tests for a prefix. The modification time after it differs from run to
    // run and is left out.
    EXPECT_EQ(Text(dialog, IDC_EXISTS_LOCAL_INFO).rfind("100000 Bytes . Modified on ", 0), 0u);
    EXPECT_EQ(Text(dialog, IDC_EXISTS_OFFERED_INFO).rfind("300000 Bytes . Modified on ", 0), 0u);
    EXPECT_TRUE(Enabled(dialog, IDC_EXISTS_RESUME));
    EXPECT_EQ(Text(receiving, IDC_XFER_STATUS), "User Response");
    EXPECT_EQ(Text(receiving, IDC_XFER_NAME), "report.pdf");
    EXPECT_EQ(Text(receiving, IDC_XFER_NUMBER), " 1/1 ");
    m_desktop->Pump();
    EXPECT_TRUE(m_desktop->Snapshot(dialog, Shot("exists")));
    SetWindowPos(dialog, nullptr, 0, 760, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_desktop->Pump();
    EXPECT_TRUE(m_desktop->Snapshot(receiving, Shot("progress")));
    PostMessage(dialog, WM_COMMAND, IDC_EXISTS_RESUME, 0);
  });
  int summaries = 0;
  // Both sides show the same dialog and either may come first, so the title tells which one this
  // is. Open and Folder must be enabled on the receiver only.
  auto summary = [&](HWND dialog) {
    ++summaries;
    bool receiver = Text(dialog, IDC_DONE_TITLE) == "File(s) Received";
    EXPECT_EQ(Text(dialog, IDC_DONE_SUMMARY), "report.pdf");
    EXPECT_EQ(Enabled(dialog, IDC_DONE_OPEN), receiver);
    EXPECT_EQ(Enabled(dialog, IDC_DONE_FOLDER), receiver);
    if (receiver) {
      EXPECT_EQ(Text(dialog, IDC_DONE_FOLDER_TEXT), At("in"));
      m_desktop->Pump();
      EXPECT_TRUE(m_desktop->Snapshot(dialog, Shot("done")));
    } else {
      EXPECT_EQ(Text(dialog, IDC_DONE_TITLE), "    File(s) Sent");
    }
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  m_desktop->OnModal(IDD_FILE_TRANSFER_DONE, summary);  // each side's
  m_desktop->OnModal(IDD_FILE_TRANSFER_DONE, summary);

  ASSERT_TRUE(SendFile("out/report.pdf", port));
  for (HWND w : TransferWindows())
    if (w != receiving) SetWindowPos(w, nullptr, 0, 760, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_TRUE(PumpWhile([&] { return summaries < 2; }));
  EXPECT_TRUE(asked);
  // The second summary is counted while its dialog is still open, so the windows need more pumping
  // before they are gone.
  EXPECT_TRUE(PumpWhile([] { return !TransferWindows().empty(); }));
  EXPECT_EQ(FileText(At("in/report.pdf")), bytes);
  EXPECT_EQ(m_desktop->UnexpectedModals(), 0);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
}

// With the owner's "Overwrite ExistFile" the question never shows, and the
// file is replaced; a close asked during the question closes the question
// first, and then the window, which leaves the old file as it was.
TEST_P(TransferWindowsTest, TheQuestionYieldsToTheOwnersChoiceAndToAClose) {
  BCOwner owner(2002);
  // The global points at a local of this test and is set back to null at the end, before the owner
  // goes out of scope.
  g_CurrentOwner = &owner;
  for (bool overwrite : {true, false}) {
    SCOPED_TRACE(overwrite ? "overwrite" : "close");
    owner.m_overwriteExistFile = overwrite;
    // Each pass has its own receive folder, so the file replaced in the first cannot affect the
    // second.
    std::string in = At(overwrite ? "in-a" : "in-b");
    fs::create_directories(in);
    fs::create_directories(At("out"));
    WriteFile(At("out/f.bin"), Pattern(20000, 9));
    WriteFile(in + "/f.bin", "old");
    int port = OpenTransferReceiveWindow(nullptr, LoopbackSettings(2002, "Bob"), in.c_str(), 0, "", "Alice");
    ASSERT_GT(port, 0);
    HWND receiving = TransferWindows().back();
    bool asked = false;
    if (!overwrite) {
      m_desktop->OnModal(IDD_FILE_EXISTS, [&](HWND) {
        asked = true;
        // The close goes to the transfer window, not to the question. It is posted, so this
        // handler returns first and the message is handled while the question is still up.
        PostMessage(receiving, WM_TRANSFER_CLOSE, 0, 0);
      });
    }
    int summaries = 0;
    auto summary = [&](HWND dialog) {
      ++summaries;
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    m_desktop->OnModal(IDD_FILE_TRANSFER_DONE, summary);
    m_desktop->OnModal(IDD_FILE_TRANSFER_DONE, summary);
    ASSERT_TRUE(SendFile("out/f.bin", port));
    if (overwrite) {
      EXPECT_TRUE(PumpWhile([&] { return summaries < 2; }));
      EXPECT_EQ(FileText(in + "/f.bin"), Pattern(20000, 9));
    } else {
      // A closed transfer brings no summary, so this pass waits for the window itself to go. The
      // summary handlers stay registered only to prove, by the count of 0, that none came.
      EXPECT_TRUE(PumpWhile([&] { return IsWindow(receiving); }));
      EXPECT_TRUE(asked);
      EXPECT_EQ(FileText(in + "/f.bin"), "old");
      EXPECT_EQ(summaries, 0);
    }
    // After a close of the receiver the sender's window may still be open. Both passes end with no
    // window left, so back() finds the new receiver in the next one.
    CloseAllFileTransfers();
    EXPECT_TRUE(PumpWhile([] { return !TransferWindows().empty(); }));
    m_boxes.clear();  // the sender is told the other side closed
  }
  g_CurrentOwner = nullptr;
}

// Save as for the one file: it goes to the chosen name, the old file stays,
// and the summary offers Open on the chosen file, no Folder, and still says
// "File(s) Received".
TEST_P(TransferWindowsTest, SaveAsOfTheOneFileOffersItToOpen) {
  fs::create_directories(At("out"));
  fs::create_directories(At("in"));
  WriteFile(At("out/f.bin"), Pattern(30000, 11));
  WriteFile(At("in/f.bin"), "old");
  int port = OpenTransferReceiveWindow(nullptr, LoopbackSettings(2002, "Bob"), At("in").c_str(), 0, "", "Alice");
  ASSERT_GT(port, 0);
  m_desktop->OnModal(IDD_FILE_EXISTS, [&](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDC_EXISTS_SAVE_AS, 0); });
  // The file chooser is served under dialog id 0. It gets a full path in its name field edt1 and
  // is then confirmed with OK.
  m_desktop->OnModal(0, [&](HWND chooser) {
    SetDlgItemText(chooser, edt1, At("in/renamed.bin").c_str());
    PostMessage(chooser, WM_COMMAND, IDOK, 0);
  });
  // The checks on the receiver's summary sit inside a branch. Without this flag the test would
  // pass even if that summary had not come up.
  bool shown = false;
  auto summary = [&](HWND dialog) {
    if (Text(dialog, IDC_DONE_TITLE) == "File(s) Received") {
      shown = true;
      EXPECT_EQ(Text(dialog, IDC_DONE_SUMMARY), "renamed.bin");
      EXPECT_TRUE(Enabled(dialog, IDC_DONE_OPEN));
      EXPECT_FALSE(Enabled(dialog, IDC_DONE_FOLDER));
    }
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  m_desktop->OnModal(IDD_FILE_TRANSFER_DONE, summary);
  m_desktop->OnModal(IDD_FILE_TRANSFER_DONE, summary);
  ASSERT_TRUE(SendFile("out/f.bin", port));
  EXPECT_TRUE(PumpWhile([] { return !TransferWindows().empty(); }));
  EXPECT_TRUE(shown);
  EXPECT_EQ(FileText(At("in/renamed.bin")), Pattern(30000, 11));
  EXPECT_EQ(FileText(At("in/f.bin")), "old");
}

// A receiving window given its status straight, as its worker would.
TEST_P(TransferWindowsTest, TheWindowShowsBytesAndCaptionsBeyond2GiBAndKeepsUserResponse) {
  int port = OpenTransferReceiveWindow(nullptr, LoopbackSettings(2002, "Bob"), At("in").c_str(), 0, "", "Alice");
  ASSERT_GT(port, 0);
  HWND w = TransferWindows().at(0);
  // Sends a status in the form the window expects: the code in wParam and its value in lParam. No
  // sender is opened in this test.
  auto post = [&](int code, LPARAM value) { PostMessage(w, WM_TRANSFER_LINK_EVENT, code, value); };
  constexpr XferBytes kGiB = 1LL << 30;
  post(XFER_EVT_FILE_COUNT, 3);
  // 3 GiB is 3221225472, more than the 2147483647 a signed 32-bit value can hold, so the count has
  // to stay 64 bits wide on its way through the message.
  post(XFER_EVT_TOTAL_BYTES, static_cast<LPARAM>(3 * kGiB));
  // The nick travels as a pointer to a copy made for this one message. The test keeps no pointer
  // to it and does not free it.
  post(XFER_EVT_NICK, reinterpret_cast<LPARAM>(StrDupOrNull("Alice")));
  post(XFER_EVT_FILE_NUMBER, 2);
  // 5 * 2^30 / 2 is 2.5 GiB or 2560 MiB. Out of 3072 MiB that is 83.3 percent, shown as 83 in both
  // the bar and the minimized caption.
  post(XFER_EVT_BYTES_ALL, static_cast<LPARAM>(5 * kGiB / 2));
  m_desktop->Pump();
  EXPECT_EQ(Text(w, IDC_XFER_NUMBER), " 2/3 ");
  EXPECT_EQ(Text(w, IDC_XFER_ALL_BYTES), "2560.00M of 3072.00M");
  EXPECT_EQ(SendDlgItemMessage(w, IDC_XFER_ALL_BAR, PBM_GETPOS, 0, 0), 83);
  char caption[128];
  GetWindowText(w, caption, sizeof caption);
  EXPECT_STREQ(caption, "ZEL - Receiving files from Alice");
  ShowWindow(w, SW_MINIMIZE);
  m_desktop->Pump();
  GetWindowText(w, caption, sizeof caption);
  EXPECT_STREQ(caption, "83% Rcvd from Alice");
  ShowWindow(w, SW_RESTORE);
  // A speed of 0 would normally show "Paused", but not while the question is open. The status
  // stays "User Response" until the receive starts, and then the speed given earlier shows.
  post(XFER_EVT_AWAITING_ANSWER, 0);
  post(XFER_EVT_SPEED, 0);
  m_desktop->Pump();
  EXPECT_EQ(Text(w, IDC_XFER_STATUS), "User Response");
  post(XFER_EVT_RECEIVE_START, 0);
  m_desktop->Pump();
  EXPECT_EQ(Text(w, IDC_XFER_STATUS), "Paused");
  // 3723000 ms are 3723 seconds: 1 hour, 2 minutes and 3 seconds. Half a GiB is left, and
  // 536870912 / 2048 gives 262144 seconds, or 72:49:04.
  PostMessage(w, WM_TRANSFER_TIMES, 3723000, 2048);
  m_desktop->Pump();
  EXPECT_EQ(Text(w, IDC_XFER_ELAPSED), "01:02:03");
  EXPECT_EQ(Text(w, IDC_XFER_RATE), "2.0 K/Sec");
  EXPECT_EQ(Text(w, IDC_XFER_REMAINING), TransferTimeText(kGiB / 2 / 2048));
}

// 96 DPI is the normal scale and 192 is double.
INSTANTIATE_TEST_SUITE_P(Dpi, TransferWindowsTest, ::testing::Values(96, 192));

TEST(TransferTexts, SizesTimesRatesAndSummaries) {
  EXPECT_EQ(TransferByteText(0, 1023), "0 Bytes of 1023 Bytes");
  // Amounts are cut, not rounded: 1048575 / 1024 is just under 1024 and shows as 1023K. One byte
  // more changes the unit to M.
  EXPECT_EQ(TransferByteText(1024, 1048575), "1K of 1023K");
  // 3 << 31 is 6442450944, which does not fit in 32 bits even unsigned; divided by 1048576 it
  // gives 6144.
  EXPECT_EQ(TransferByteText(1048576, 3LL << 31), "1.00M of 6144.00M");
  EXPECT_EQ(TransferTimeText(59), "00:00:59");
  // 360000 seconds are exactly 100 hours; the hours grow to three digits instead of turning into
  // days.
  EXPECT_EQ(TransferTimeText(360000), "100:00:00");
  // Exactly 1024 still shows in bytes, unlike the byte counts above, where 1024 already shows as
  // 1K.
  EXPECT_EQ(TransferRateText(1024), "1024 B/Sec");
  EXPECT_EQ(TransferRateText(1536), "1.5 K/Sec");
  EXPECT_EQ(TransferPercent(20LL << 20, 40LL << 20), 50) << "no 32-bit overflow at 20 MiB";
  struct Row {
    int files, folders, completed;
    const char* expected;
  };
  // The skipped number is files minus completed, so 3 files with 2 completed give 1. The name
  // appears only for a single file; otherwise the counts stand in for it, with folders left out
  // when there are none.
  for (const Row& r : {Row{1, 0, 1, "a.txt"}, Row{1, 0, 0, "a.txt ( 1 File skipped )"},
                       Row{3, 2, 2, "2 directories, 3 files ( 1 Files skipped )"}, Row{3, 1, 3, "1 directory, 3 files"},
                       Row{4, 0, 4, "4 files"}}) {
    EXPECT_EQ(TransferSummary(r.files, r.folders, r.completed, "a.txt"), r.expected);
  }
}

TEST(ReceivedFiles, WhatCouldRunAsAProgramIsShownInItsFolderInstead) {
  testsupport::TempHome home;
  struct Row {
    const char* name;
    const char* bytes;
    bool runs;
  };
  // Either the name or the bytes can mark a program: setup.sh holds only "echo" and is caught by
  // its ending, while noext and binary are caught by how they begin. The ELF literal is split
  // because the E would otherwise be read as another hex digit of \x7f.
  for (const Row& r : {Row{"notes.txt", "hello", false}, Row{"report.PDF", "%PDF-1.4", false},
                       Row{"launcher.desktop", "[Desktop Entry]", true}, Row{"setup.sh", "echo", true},
                       Row{"noext", "#!/bin/sh\n", true}, Row{"binary", "\x7f" "ELF\x02", true},
                       Row{"Tool.EXE", "MZ", true}}) {
    std::string path = home.Path() + "/" + r.name;
    WriteFile(path, r.bytes);
    EXPECT_EQ(RunsAsProgram(path.c_str()), r.runs) << r.name;
  }
}

}  // namespace
}  // namespace transfertest
