// The private folder: where it is, what is refused, long paths.
#include "platform/ipc/IpcFolder.h"
#include "platform/ipc/IpcFrame.h"
#include "platform/ipc/WinDde.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using platform::ipc::IpcFolder;

namespace {

struct UnsafeCase {
  // Used by the name generator at the end of the suite, so it must be unique and made only of
  // letters, digits and underscores, as GoogleTest demands.
  const char* name;
  void (*make)(const std::string& folder);
  // A piece of the error text, found with a substring search. Rewording the message in IpcFolder
  // breaks the case unless this piece stays in it.
  const char* reason;
};

class UnsafeFolderTest : public ::testing::TestWithParam<UnsafeCase> {};

// The bad folder has to be in place before IpcFolder is called, since that call makes a private
// one itself when none is there. A refusal is an empty path plus a reason, and DdeInitialize must
// then return a system error.
TEST_P(UnsafeFolderTest, IsRefusedClearlyAndDdeCannotStart) {
  testsupport::TempHome home;
  std::string folder = home.Path() + "/ipc";
  GetParam().make(folder);
  std::string error;
  EXPECT_EQ(IpcFolder(&error), "");
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  DWORD instance = 0;
  EXPECT_EQ(DdeInitialize(&instance, nullptr, APPCMD_CLIENTONLY, 0), static_cast<UINT>(DMLERR_SYS_ERROR));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnsafeFolderTest,
    ::testing::Values(UnsafeCase{"SymbolicLink",
                                 [](const std::string& f) {
                                   // The link's target is a proper 0700 folder, so the link itself
                                   // is the only ground for refusal.
                                   mkdir((f + "-real").c_str(), 0700);
                                   ASSERT_EQ(symlink((f + "-real").c_str(), f.c_str()), 0);
                                 },
                                 "symbolic link"},
                      UnsafeCase{"OpenToTheGroup",
                                 [](const std::string& f) {
                                   mkdir(f.c_str(), 0700);
                                   // mkdir's mode is cut down by the umask, so chmod sets the
                                   // exact bits: with a umask of 077, mkdir alone could never open
                                   // the folder to the group.
                                   chmod(f.c_str(), 0750);
                                 },
                                 "open to other users"},
                      UnsafeCase{"OpenToEveryone",
                                 [](const std::string& f) {
                                   mkdir(f.c_str(), 0700);
                                   chmod(f.c_str(), 0777);
                                 },
                                 "open to other users"},
                      UnsafeCase{"AFile",
                                 [](const std::string& f) {
                                   FILE* file = std::fopen(f.c_str(), "w");
                                   std::fclose(file);
                                 },
                                 "is not a folder"}),
    [](const ::testing::TestParamInfo<UnsafeCase>& info) { return std::string(info.param.name); });

TEST(IpcFolderTest, AnotherOwnersFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the folder away";
  testsupport::TempHome home;
  std::string folder = home.Path() + "/ipc";
  mkdir(folder.c_str(), 0700);
  // The mode is already 0700, so only the owner is wrong here. Giving a folder to another user id
  // needs root, hence the skip above.
  ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
  std::string error;
  EXPECT_EQ(IpcFolder(&error), "");
  EXPECT_NE(error.find("another user"), std::string::npos) << error;
}

TEST(IpcFolderTest, IsMadePrivateInTheHome) {
  testsupport::TempHome home;
  std::string error;
  EXPECT_EQ(IpcFolder(&error), home.Path() + "/ipc");
  struct stat st;
  // lstat looks at the entry itself, so a link to some private folder would not pass for the real
  // thing.
  ASSERT_EQ(lstat((home.Path() + "/ipc").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(IpcFolderTest, ASocketPathTooLongForAnAddressStillWorks) {
  testsupport::TempHome home;
  std::string folder = home.Path();
  // Each pass adds 26 characters and makes that level, because mkdir creates only the last part of
  // a path. The loop ends at 200 or more, well past the 108 bytes Linux leaves for a path in
  // sockaddr_un.
  while (folder.size() < 200) {
    folder += "/a-rather-long-folder-name";
    mkdir(folder.c_str(), 0700);
  }
  sockaddr_un address;
  unsigned length = 0;
  int dirFd = -1;
  ASSERT_TRUE(platform::ipc::SocketAddress(folder, "p1.sock", &address, &length, &dirFd));
  // For a path this long an open descriptor comes back as well. It is the caller's to close, which
  // the test does after bind and connect have used the address.
  EXPECT_GE(dirFd, 0);
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0) << std::strerror(errno);
  ASSERT_EQ(listen(listener, 1), 0);
  EXPECT_EQ(access((folder + "/p1.sock").c_str(), F_OK), 0) << "made where it belongs, not truncated";
  int client = socket(AF_UNIX, SOCK_STREAM, 0);
  EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), length), 0);
  close(client);
  close(listener);
  close(dirFd);
}

TEST(IpcFrameTest, FieldsPastTheEndFailForGood) {
  std::string body = platform::ipc::FrameWriter().U32(7).Str("abc").Take();
  platform::ipc::FrameReader r(body);
  EXPECT_EQ(r.U32(), 7u);
  EXPECT_EQ(r.Str(), "abc");
  EXPECT_TRUE(r.Done());
  // The body is used up, so this read gives zero and turns Ok false. Zero is also a valid value,
  // so a caller must ask Ok before trusting what it read.
  EXPECT_EQ(r.U8(), 0u);
  EXPECT_FALSE(r.Ok());
  // The number stands where Str expects a length, and no bytes follow it. Str must give an empty
  // string and fail instead of reading up to 0xFFFFFFF0 bytes past the end.
  std::string lie = platform::ipc::FrameWriter().U32(0xFFFFFFF0u).Take();
  platform::ipc::FrameReader liar(lie);
  EXPECT_EQ(liar.Str(), "");
  EXPECT_FALSE(liar.Ok());
}

}  // namespace
