// The update download against a real web server (nginx on loopback) and a
// scripted one for what nginx will not send: the bytes that arrive, the
// signature check before anything runs, the failures and Retry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "integration/BCHttpDownload.h"
#include "integration/BCIntegrationMessages.h"
#include "integration/BCPatchDownloadDialog.h"
#include "integration/BCUpdateSignature.h"
#include "net/BCSocketApi.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/gdi/WinGdi.h"
#include "platform/res/WinResources.h"
#include "resources/ids.h"
#include "support/PeerServers.h"
#include "support/PrivateHome.h"
#include "support/RawPeer.h"
#include "support/SigningKey.h"

namespace {

namespace fs = std::filesystem;

// Drives the update dialog as a user would, with mouse clicks on a headless desktop, against nginx
// or a scripted socket. A case puts a file on the server, opens the dialog with an offer naming
// its path and size, clicks OK and reads the message boxes in the order they appeared. The update
// is a small script that writes a marker file, so whether it ran can be seen on disk. The server
// port, the signing key, the box handler and the display resolution are global and are put back
// after each case.
std::string Text(UINT id) {
  char text[1024] = "";
  LoadString(nullptr, id, text, sizeof text);
  return text;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

using testsupport::SigningKey;

class UpdateDownload : public testing::Test {
 protected:
  void SetUp() override {
    // The socket library is loaded before any window can connect and freed last in TearDown, after
    // the dialogs are gone.
    ASSERT_EQ(LoadSocketLibrary("WSock32.dll"), 1);
    web = testsupport::Nginx::Start();
    ASSERT_NE(web, nullptr);
    BCHttpDownloadWnd::SetPort(web->Port());
    marker = web->Folder() + "/ran";
    script = "#!/bin/sh\necho ran > " + marker + "\n";
    SetKey(key.PublicHex());
    // Boxes are collected rather than shown, and each is answered with Yes, so the dialog runs on
    // without waiting.
    platform::SetMessageBoxHandler([this](const char* text, const char*, UINT) {
      boxes.push_back(text);
      return IDYES;
    });
  }
  void TearDown() override {
    // Some cases destroy their dialogs themselves, so each handle is checked before it is
    // destroyed. This comes before the handler and the port are reset, since an open dialog may
    // still use them.
    for (HWND w : opened)
      if (IsWindow(w)) DestroyWindow(w);
    desktop.Pump();
    platform::SetMessageBoxHandler(nullptr);
    platform::SetDisplayDpi(96);
    BCHttpDownloadWnd::SetPort(80);
    SetKey("");
    FreeSocketLibrary();
  }
  // An empty string stands for no key being set, which the cases use to see that nothing is
  // started then.
  static void SetKey(const std::string& hex) {
    RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", kUpdateSigningKeyValue, hex.c_str());
  }
  BCPatchDownloadDialog* Open(const std::string& path, long size) {
    BCUpdateOffer offer;
    std::snprintf(offer.host, sizeof offer.host, "127.0.0.1");
    std::snprintf(offer.path, sizeof offer.path, "%s", path.c_str());
    std::snprintf(offer.newVersion, sizeof offer.newVersion, "ZEL 2.1");
    std::snprintf(offer.description, sizeof offer.description, "Faster log-in and a new chat window.");
    std::snprintf(offer.site, sizeof offer.site, "https://www.zel.test/download");
    // The offered size is the measure for the download: an answer with more or fewer bytes counts
    // as failed. A case that is about something else must therefore offer the exact size of what
    // it serves.
    offer.size = static_cast<int>(size);
    offer.version = "ZEL 2.0";
    auto* dialog = new BCPatchDownloadDialog(offer);
    EXPECT_TRUE(dialog->CreateModeless(IDD_PATCH_DOWNLOAD));
    opened.push_back(dialog->m_hWnd);
    ShowWindow(dialog->m_hWnd, SW_SHOW);
    SetActiveWindow(dialog->m_hWnd);
    desktop.Pump();
    return dialog;
  }
  void Click(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // The click goes to the middle of the control's rectangle on the desktop, so the dialog has to
    // be shown first, as Open does.
    desktop.Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    desktop.Pump();
  }
  // Pumps until a box was shown: its text.
  // The next box not looked at yet, once it was shown.
  std::string NextBox() {
    // Waits up to 1000 rounds of 5 ms, about five seconds. The index of boxes already read moves
    // on by one per call, so two boxes shown in a single pump are still returned one after the
    // other. An empty string means that no further box came.
    for (int i = 0; i < 1000 && boxes.size() <= read; ++i) {
      desktop.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return boxes.size() > read ? boxes[read++] : std::string();
  }
  bool MarkerAppears() {
    // The script runs as a process of its own and may write the marker after the box was shown,
    // hence up to 500 looks 10 ms apart.
    for (int i = 0; i < 500; ++i) {
      if (fs::exists(marker)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Snapshot(HWND window, const std::string& name) {
    desktop.Pump();
    const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
    EXPECT_TRUE(desktop.Snapshot(window, std::string(dir ? dir : ".") + "/" + name + ".png"));
  }

  platform::HeadlessDesktop desktop;
  std::unique_ptr<testsupport::Nginx> web;
  SigningKey key;
  std::string marker;
  std::string script;
  std::vector<std::string> boxes;
  size_t read = 0;
  std::vector<HWND> opened;
};

TEST_F(UpdateDownload, ASignedUpdateArrivesWholeAndRuns) {
  web->Put("files/zel update.sh", script);
  // The signature is looked for under the file's own name with .sig added. The space in the name
  // is there to see it escaped as %20 in the request.
  web->Put("files/zel update.sh.sig", key.Sign(script));
  BCPatchDownloadDialog* dialog = Open("files/zel update.sh", static_cast<long>(script.size()));
  Snapshot(dialog->m_hWnd, "mail-update-before");
  Click(dialog->m_hWnd, IDOK);
  EXPECT_EQ(NextBox(), Text(IDS_PATCH_DONE));
  EXPECT_TRUE(MarkerAppears()) << "the signed file was started";
  EXPECT_EQ(ReadFile(dialog->GetLocalPath()), script) << "the exact bytes";
  struct stat folder {};
  ASSERT_EQ(stat(fs::path(dialog->GetLocalPath()).parent_path().c_str(), &folder), 0);
  // The mask keeps the permission bits and drops the file type; 0700 lets nobody but the owner
  // read or replace the file.
  EXPECT_EQ(folder.st_mode & 0777, 0700u) << "a private folder";
  EXPECT_NE(web->AccessLog().find("\"GET /files/zel%20update.sh HTTP/1.0\" 200"), std::string::npos)
      << web->AccessLog();
  Snapshot(dialog->m_hWnd, "mail-update-after");
}

TEST_F(UpdateDownload, AnUpdateThatIsNotSignedByTheKeyIsDeletedAndNotRun) {
  SigningKey other;
  struct Case {
    const char* name;
    std::string served;       // the file on the server
    std::string signature;    // its .sig, empty: none there
    bool keySet;
  } cases[] = {
      {"unsigned", script, "", true},
      {"altered", script + "rm -rf /tmp/nothing\n", key.Sign(script), true},
      {"signed by another key", script, other.Sign(script), true},
      {"no key set", script, key.Sign(script), false},
  };
  for (const Case& c : cases) {
    SetKey(c.keySet ? key.PublicHex() : "");
    // The row's index makes the names u-0.sh to u-3.sh. With one shared name, the .sig of an
    // earlier row would still lie on the server for a later one.
    const std::string name = std::string("u-") + std::to_string(&c - cases) + ".sh";
    web->Put(name, c.served);
    if (!c.signature.empty()) web->Put(name + ".sig", c.signature);
    // The size offered is that of the bytes served, even for the altered file, so the download
    // itself succeeds and the signature check alone decides. That is why two boxes are expected:
    // done, then not started.
    BCPatchDownloadDialog* dialog = Open(name, static_cast<long>(c.served.size()));
    Click(dialog->m_hWnd, IDOK);
    EXPECT_EQ(NextBox(), Text(IDS_PATCH_DONE)) << c.name;
    EXPECT_EQ(NextBox(), Text(IDS_PATCH_NOT_STARTED)) << c.name;
    EXPECT_FALSE(fs::exists(dialog->GetLocalPath())) << c.name << ": deleted";
    EXPECT_FALSE(fs::exists(marker)) << c.name;
    DestroyWindow(dialog->m_hWnd);
  }
}

TEST_F(UpdateDownload, AMissingFileFailsAndRetryMakesANewConnection) {
  BCPatchDownloadDialog* dialog = Open("files/missing.sh", 100);
  Click(dialog->m_hWnd, IDOK);
  EXPECT_EQ(NextBox(), Text(IDS_PATCH_DOWNLOAD_ERROR));
  EXPECT_FALSE(fs::exists(dialog->GetLocalPath())) << "no partial file is left";
  EXPECT_EQ(desktop.Control(dialog->m_hWnd, IDOK).text, "Retry");
  EXPECT_TRUE(desktop.Control(dialog->m_hWnd, IDOK).enabled);
  Snapshot(dialog->m_hWnd, "mail-update-failed");
  // The file now has the 100 bytes that were offered, so the same dialog can finish on Retry.
  web->Put("files/missing.sh", std::string(100, 'x'));
  Click(dialog->m_hWnd, IDOK);
  // The new connection shows as the server's second request below (a new
  // download window may well take the freed one's address).
  EXPECT_NE(dialog->GetDownloadWindow(), nullptr);
  EXPECT_EQ(NextBox(), Text(IDS_PATCH_DONE));
  std::string log = web->AccessLog();
  size_t requests = 0;
  // The blank at the end of the search text keeps a request for missing.sh.sig out of the count.
  // Moving on by one after each hit is enough to find the next.
  for (size_t at = 0; (at = log.find("GET /files/missing.sh ", at)) != std::string::npos; ++at) ++requests;
  EXPECT_EQ(requests, 2u);
}

// A scripted server: it reads the request and answers the bytes given, then
// closes.
void Serve(const peertest::RawSocket& server, const std::string& answer) {
  peertest::RawSocket link = server.Accept(10000);
  ASSERT_TRUE(link.Valid());
  std::string request;
  // Reads byte by byte up to the blank line that ends the request. An empty read, from a timeout
  // or a close, ends the loop too, and the comparison below then shows what had come.
  while (request.find("\r\n\r\n") == std::string::npos) {
    auto b = link.Read(1, 5000);
    if (b.empty()) break;
    request.push_back(static_cast<char>(b[0]));
  }
  EXPECT_EQ(request.rfind("GET /f.sh HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n", 0), 0u) << request;
  // Sending in pieces of 3000 bytes with a short pause makes the client put the answer together
  // from several reads: the 5000 byte file goes out as 3000 and 2000.
  for (size_t at = 0; at < answer.size(); at += 3000) {
    link.SendBytes(std::vector<uint8_t>(answer.begin() + static_cast<long>(at),
                                        answer.begin() + static_cast<long>(std::min(answer.size(), at + 3000))));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

TEST_F(UpdateDownload, OddAndBadAnswersOfAServer) {
  SetKey("");
  // The offer is 5000 bytes in every row. A body of 4999 or 5001 fails, and so does a
  // Content-Length of 4999 even though its body matches it, because the offer counts. An answer
  // without any header is taken as the file itself, while 20000 bytes of header without a blank
  // line are given up.
  const std::string file(5000, 'z');
  struct Case {
    const char* name;
    std::string answer;
    UINT box;
  } cases[] = {
      {"the bare file", file, IDS_PATCH_DONE},
      {"a header in pieces", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n" + std::string(4000, ' ') + "X: y\r\n\r\n" + file,
       IDS_PATCH_DONE},
      {"closed one byte short", file.substr(1), IDS_PATCH_DOWNLOAD_ERROR},
      {"more bytes than offered", file + "z", IDS_PATCH_DOWNLOAD_ERROR},
      {"a Content-Length that is not a number", "HTTP/1.0 200 OK\r\nContent-Length: lots\r\n\r\n" + file,
       IDS_PATCH_DOWNLOAD_ERROR},
      {"a Content-Length other than the offer", "HTTP/1.0 200 OK\r\nContent-Length: 4999\r\n\r\n" + file.substr(1),
       IDS_PATCH_DOWNLOAD_ERROR},
      {"a header that never ends", "HTTP/1.0 200 OK\r\n" + std::string(20000, 'h'), IDS_PATCH_DOWNLOAD_ERROR},
      {"not found", "HTTP/1.0 404 Not Found\r\n\r\n" + file, IDS_PATCH_DOWNLOAD_ERROR},
  };
  for (const Case& c : cases) {
    int port = 0;
    peertest::RawSocket server = peertest::RawSocket::Listen(&port);
    BCHttpDownloadWnd::SetPort(port);
    BCPatchDownloadDialog* dialog = Open("f.sh", static_cast<long>(file.size()));
    std::thread serve([&] { Serve(server, c.answer); });
    Click(dialog->m_hWnd, IDOK);
    EXPECT_EQ(NextBox(), Text(c.box)) << c.name;
    // The thread uses this round's socket and row by reference, so it has to end before the round
    // does.
    serve.join();
    if (c.box == IDS_PATCH_DONE) {
      EXPECT_EQ(NextBox(), Text(IDS_PATCH_NOT_STARTED)) << c.name << ": no key, nothing runs";
    }
    // The file is gone in both outcomes: after a failed download, and after a whole one that could
    // not be checked for want of a key.
    EXPECT_FALSE(fs::exists(dialog->GetLocalPath())) << c.name;
    DestroyWindow(dialog->m_hWnd);
  }
}

TEST_F(UpdateDownload, PictureAt192Dpi) {
  // The resolution has to be set before the dialog is created, as its layout is made then. Nothing
  // is downloaded; TearDown goes back to 96.
  platform::SetDisplayDpi(192);
  BCPatchDownloadDialog* dialog = Open("files/big.exe", 0x280000);
  Snapshot(dialog->m_hWnd, "mail-update-192");
}

// Checks both sides of the unit limits. Kilobytes are cut, not rounded: 0xFFFFF is 1048575 bytes,
// a byte below 1024 Kb, and gives 1023. Megabytes carry two decimals: 0x180000 divided by 0x100000
// is 1.50.
TEST(UpdateSizeText, BytesKilobytesMegabytes) {
  EXPECT_EQ(UpdateSizeText(1023), "1023 Bytes");
  EXPECT_EQ(UpdateSizeText(1024), "1 Kb");
  EXPECT_EQ(UpdateSizeText(0xFFFFF), "1023 Kb");
  EXPECT_EQ(UpdateSizeText(0x100000 + 0x80000), "1.50 Mb");
}

}  // namespace
