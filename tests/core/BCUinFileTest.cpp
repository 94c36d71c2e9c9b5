// Contact files: what a .uin file does, what it is refused for, and the
// owner's own file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/BCOwners.h"
#include "core/BCUinFile.h"
#include "core/CoreFixture.h"
#include "data/BCContact.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCOwnerStores.h"
#include "data/BCRegKey.h"
#include "support/ScopedOps.h"

using coretest::CoreFixture;

// Writes small contact files, hands them to ReadUinFile and compares its answer, 1 for taken and 0
// for refused, with what is left in the address book, the temporary contacts and the recorded
// windows and notices. The section line picks the action: a user goes into the address book, a
// chat user gets a chat request, a message user a message window. Owner 1001 is current
// throughout, unless a test takes him away. Later fixtures add a record of the main list's rows
// and paths that are no regular files, and the last test goes the other way, writing the owner's
// own file.
class UinFileTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    MakeOwner(1001);
  }
  std::string Write(const std::string& text) {
    // The counter gives each file a new name, f1.uin, f2.uin and so on, so a test can write
    // several without replacing one.
    std::string path = Home() + "/f" + std::to_string(++m_files) + ".uin";
    // Binary mode keeps the line ends as given. The stream is a temporary, closed at the end of
    // the statement, so the file is complete before its path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  int m_files = 0;
};

struct UinCase {
  const char* name;
  const char* text;
  bool connected;
  int answer;
  int bookNumber;  // the address-book record made, 0 for none
  // A null here expects the contact's nick to be null too, as EXPECT_STREQ takes two nulls as
  // equal. It is not looked at when bookNumber is 0.
  const char* nick;
};

class ReadUinFileTest : public UinFileTest, public ::testing::WithParamInterface<UinCase> {};

TEST_P(ReadUinFileTest, Answers) {
  const UinCase& c = GetParam();
  SetConnected(c.connected);
  std::string path = Write(c.text);
  EXPECT_EQ(ReadUinFile(path.c_str(), 0), c.answer);
  BCContact* book = c.bookNumber ? FindAddressBookContact(c.bookNumber) : nullptr;
  if (c.bookNumber) {
    ASSERT_NE(book, nullptr);
    EXPECT_STREQ(book->m_nick, c.nick);
  }
  // A refusal must leave nothing behind: no record of either sort and no notice.
  if (c.answer == 0) {
    EXPECT_EQ(g_AddressBookContacts.GetCount(), 0);
    EXPECT_EQ(g_TemporaryContacts.GetCount(), 0);
    EXPECT_TRUE(s_notices.empty());
  }
}

// The nick "UIN=9999" shows that a key counts only at the start of its line, so the number stays
// 2222. 12345678901 has eleven digits; cut to ten it would be 1234567890, below the refused
// 2147483647, so its refusal shows that it is not cut. Number 1001 is refused as the owner's, 1000
// as too small. In the separator case the literal is split because b is a hex digit and would join
// the escape.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadUinFileTest,
    ::testing::Values(
        UinCase{"AddsToTheAddressBook", "[ZEL User]\nUIN=12345\nNickName=Bob\n", false, 1, 12345, "Bob"},
        UinCase{"NickFirst", "junk\n[ZEL User]\r\nNickName=Bob\r\nUIN=12345\r\n", false, 1, 12345, "Bob"},
        UinCase{"BlanksAroundTheNumber", "[ZEL User]\nUIN=   12345  \nNickName=Bob\n", false, 1, 12345, "Bob"},
        UinCase{"ConnectedFetchesFirst", "[ZEL User]\nUIN=12345\nNickName=Bob\n", true, 1, 12345, "Bob"},
        UinCase{"KeyStartingFirstCounts", "[ZEL User]\nUIN=2222\nNickName=UIN=9999\n", false, 1, 2222, "UIN=9999"},
        UinCase{"SeparatorEmptiesTheText", "[ZEL User]\nUIN=3333\nNickName=a\xFE" "b\n", false, 1, 3333, nullptr},
        UinCase{"NumberTooSmall", "[ZEL User]\nUIN=1000\n", false, 0, 0, nullptr},
        UinCase{"NumberTooBig", "[ZEL User]\nUIN=2147483647\n", false, 0, 0, nullptr},
        UinCase{"TenDigitsNotCut", "[ZEL User]\nUIN=12345678901\n", false, 0, 0, nullptr},
        UinCase{"BlankInsideTheNumber", "[ZEL User]\nUIN=123 45\n", false, 0, 0, nullptr},
        UinCase{"OwnersOwnNumber", "[ZEL User]\nUIN=1001\n", false, 0, 0, nullptr},
        UinCase{"NoSection", "UIN=12345\n", false, 0, 0, nullptr},
        UinCase{"Empty", "", false, 0, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UinFileTest, ChatFileOpensTheChatRequestWithTheAddress) {
  std::string path = Write("[ZEL Chat User]\nUIN=12345\nAddress=16777343 0 5000 4 6 0\n");
  EXPECT_EQ(ReadUinFile(path.c_str(), 0), 1);
  ASSERT_EQ(s_chatWindows, (std::vector<DWORD>{12345}));
  BCContact* temp = FindTemporaryContact(12345);
  ASSERT_NE(temp, nullptr);
  // Of the six numbers the first is the IP, the second the real IP, the third the port and the
  // fifth the protocol version.
  EXPECT_EQ(temp->m_ip, 16777343u);
  EXPECT_EQ(temp->m_realIp, 16777343u) << "a real IP of 0 takes the IP";
  EXPECT_EQ(temp->m_port, 5000);
  EXPECT_EQ(temp->m_protocolVersion, 6);
}

// A chat file whose address does not give six numbers is taken, and
// nothing more is done.
TEST_F(UinFileTest, AChatFileWithoutSixNumbersIsTakenAndOpensNothing) {
  // Five numbers, a word among the numbers, and no text at all: each way of missing the six gives
  // the same answer.
  for (const char* address : {"1 2 3 4 5", "1 2 x 4 5 6", ""}) {
    std::string path = Write(std::string("[ZEL Chat User]\nUIN=12345\nAddress=") + address + "\n");
    EXPECT_EQ(ReadUinFile(path.c_str(), 0), 1) << address;
  }
  EXPECT_TRUE(s_chatWindows.empty());
  EXPECT_EQ(g_TemporaryContacts.GetCount(), 0);
  EXPECT_EQ(g_AddressBookContacts.GetCount(), 0);
  EXPECT_TRUE(s_notices.empty());
}

// The main list's rows, as the core adds and takes them off.
class UinFileRowsTest : public UinFileTest {
 protected:
  static BCMainWindowOps Rows() {
    BCMainWindowOps ops;
    ops.AddContact = [](BCContact* c) { s_rows.insert(c->m_number); };
    ops.RemoveContact = [](BCContact* c) {
      // Erasing through the iterator takes off one row; erasing by number would take off all equal
      // ones and hide a row added twice.
      auto it = s_rows.find(c->m_number);
      if (it != s_rows.end()) s_rows.erase(it);
    };
    return ops;
  }
  void SetUp() override {
    UinFileTest::SetUp();
    // The rows are static and would otherwise carry over from the test before.
    s_rows.clear();
    g_MainWnd = &m_main;
  }
  void TearDown() override {
    // The pointer leads into this fixture object, so it is cleared before the base tears down and
    // the object goes.
    g_MainWnd = nullptr;
    UinFileTest::TearDown();
  }
  // The contact file read while connected; the details fetched for him
  // answer with that authorization, or never (0).
  BCContact* AddFromFile(DWORD number, BYTE fetched) {
    SetConnected(true);
    std::string path = Write("[ZEL User]\nUIN=" + std::to_string(number) + "\nNickName=Bob\n");
    EXPECT_EQ(ReadUinFile(path.c_str(), 0), 1);
    EXPECT_EQ(s_fetchOpened, 1) << "his details are fetched first";
    BCContact* record = FindAddressBookContact(number);
    // With 0 the record stays as the file made it. Otherwise the authorization is filled in and
    // the user is added to the list, as a fetched answer would do.
    if (record && fetched) {
      record->m_authorization = fetched;
      AddUserToList(record, 1);
    }
    // Looks among the listed contacts, so an address-book record alone gives null.
    return FindContact(number);
  }
  // A multiset, so that the same number added twice counts as two rows.
  static std::multiset<DWORD> s_rows;
  CWnd m_main;
  // As a member it is built before SetUp and destroyed after TearDown, so it spans the base
  // fixture's work as well.
  ScopedOps<BCMainWindowOps, InstallMainWindowOps> m_rowsOps{Rows()};
};

std::multiset<DWORD> UinFileRowsTest::s_rows;

TEST_F(UinFileRowsTest, AUserTheServerKnowsGetsOneRow) {
  BCContact* listed = AddFromFile(12345, AUTH_ALWAYS);
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->GetListKind(), KIND_LISTED_OFFLINE);
  EXPECT_EQ(s_rows.count(12345), 1u);
}

TEST_F(UinFileRowsTest, ANumberTheServerDoesNotKnowGetsNoRowNowNorAtTheNextStart) {
  EXPECT_EQ(AddFromFile(12345, 0), nullptr) << "no listed contact";
  ASSERT_NE(FindAddressBookContact(12345), nullptr);
  EXPECT_EQ(s_rows.count(12345), 0u) << "an address-book record shows in no list";
  // The next start loads the owner's records again.
  s_rows.clear();
  LoadContacts(&g_OwnerDatabase, g_CurrentOwner, 1);
  EXPECT_EQ(s_rows.count(12345), 0u);
}

TEST_F(UinFileTest, MessageFileForAListedContactOpensHisWindow) {
  AddListed(4242);
  std::string path = Write("[ZEL Message User]\nUIN=4242\n");
  EXPECT_EQ(ReadUinFile(path.c_str(), 0), 1);
  EXPECT_EQ(s_messageWindows, (std::vector<DWORD>{4242}));
  // The contact is listed already, so his window opens without a temporary record.
  EXPECT_EQ(g_TemporaryContacts.GetCount(), 0);
}

TEST_F(UinFileTest, MessageFileForAStrangerMakesATemporaryRecord) {
  std::string path = Write("[ZEL Message User]\nUIN=4343\nFirstName=Ann\n");
  EXPECT_EQ(ReadUinFile(path.c_str(), 0), 1);
  BCContact* temp = FindTemporaryContact(4343);
  ASSERT_NE(temp, nullptr);
  // A stranger is held as found, not listed, with the first name taken from the file.
  EXPECT_EQ(temp->GetListKind(), KIND_FOUND);
  EXPECT_STREQ(temp->m_firstName, "Ann");
}

TEST_F(UinFileTest, AddingAListedContactEndsAfterTheNotice) {
  AddListed(4444);
  std::string path = Write("[ZEL User]\nUIN=4444\n");
  EXPECT_EQ(ReadUinFile(path.c_str(), 0), 1);
  ASSERT_EQ(s_notices.size(), 1u);
  EXPECT_EQ(s_notices[0].code, NOTICE_ALREADY_LISTED);
  EXPECT_EQ(g_AddressBookContacts.GetCount(), 0);
  CWnd notice;
  // With a notice window already open for the contact, the same file that was just taken is
  // refused.
  FindContact(4444)->m_windows.Add(&notice, WK_USER_NOTICE, KEY_NONE, 0);
  EXPECT_EQ(ReadUinFile(path.c_str(), 0), 0);
  // The window is a local of this test, so the contact must forget it before it goes out of scope.
  FindContact(4444)->m_windows.Clear();
}

TEST_F(UinFileTest, NothingLoggedInRefusesTheFile) {
  std::string path = Write("[ZEL User]\nUIN=12345\n");
  BCOwner* owner = g_CurrentOwner;
  g_CurrentOwner = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadUinFile(path.c_str(), 0), 0);
  std::string said = testing::internal::GetCapturedStderr();
  // Put back at once, as tear-down runs after this and other code relies on the current owner.
  g_CurrentOwner = owner;
  EXPECT_NE(said.find(path), std::string::npos);
  EXPECT_NE(said.find("no owner"), std::string::npos);
}

TEST_F(UinFileTest, RefusedFileIsNamedWithItsReason) {
  std::string path = Write("[ZEL User]\nUIN=12\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadUinFile(path.c_str(), 0), 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(path), std::string::npos);
  EXPECT_NE(said.find("number"), std::string::npos);
}

// What is no regular file is refused without being read: a device gives
// bytes for ever, a pipe with no writer blocks whoever opens it.
struct NotAFileCase {
  const char* name;
  // Makes the path under the given home folder, or returns an empty text if that failed, which the
  // test catches before it reads anything.
  std::string (*make)(const std::string& home);
};

class NotAContactFile : public UinFileTest, public ::testing::WithParamInterface<NotAFileCase> {};

TEST_P(NotAContactFile, IsRefusedAtOnce) {
  std::string path = GetParam().make(Home());
  ASSERT_FALSE(path.empty());
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadUinFile(path.c_str(), 0), 0);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(path), std::string::npos);
  EXPECT_NE(said.find("regular file"), std::string::npos) << said;
  EXPECT_EQ(g_AddressBookContacts.GetCount(), 0);
}

// A missing path gets the same reason as a device, a pipe or a folder. Should the reader ever open
// the pipe or read the device to its end, the test would hang and not fail.
INSTANTIATE_TEST_SUITE_P(
    Paths, NotAContactFile,
    ::testing::Values(NotAFileCase{"ADevice", [](const std::string&) { return std::string("/dev/zero"); }},
                      NotAFileCase{"APipe",
                                   [](const std::string& home) {
                                     std::string path = home + "/pipe.uin";
                                     return mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
                                   }},
                      NotAFileCase{"AFolder",
                                   [](const std::string& home) {
                                     std::string path = home + "/folder.uin";
                                     return mkdir(path.c_str(), 0700) == 0 ? path : std::string();
                                   }},
                      NotAFileCase{"Missing", [](const std::string& home) { return home + "/missing.uin"; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UinFileTest, AHugeFileIsReadOnlyAsFarAsAContactFileReaches) {
  std::string near = "[ZEL User]\nUIN=12345\n" + std::string(8 * 1024 * 1024, 'x');
  EXPECT_EQ(ReadUinFile(Write(near).c_str(), 0), 1) << "the fields near the start are read";
  // The section line takes 11 bytes and the line feeds fill the whole bound, so the number starts
  // beyond it whatever the bound is. The section alone is not enough, and the file is refused.
  std::string far = "[ZEL User]\n" + std::string(kUinFileReadMax, '\n') + "UIN=23456\n";
  EXPECT_EQ(ReadUinFile(Write(far).c_str(), 0), 0) << "nothing past the bound is read";
  EXPECT_EQ(FindAddressBookContact(23456), nullptr);
}

TEST_F(UinFileTest, OwnFileIsWrittenOnlyWithAFolderAndReplacedWhole) {
  // No folder is set yet, so nothing is written and the answer is 0.
  EXPECT_EQ(WriteUinFile(), 0);
  std::string folder = Home() + "/own";
  std::filesystem::create_directories(folder);
  RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "UIN Dir", folder.c_str());
  g_CurrentOwner->SetNick("Zed");
  g_CurrentOwner->SetEmail("z@example.org");
  ASSERT_NE(WriteUinFile(), 0);
  std::ifstream in(folder + "/1001.uin", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Names that are not set still get their line, with nothing after the equals sign.
  EXPECT_EQ(text.str(), "[ZEL User]\nUIN=1001\nEmail=z@example.org\nNickName=Zed\nFirstName=\nLastName=\n");
  g_CurrentOwner->SetNick("Zoe");
  ASSERT_NE(WriteUinFile(), 0);
  EXPECT_FALSE(std::filesystem::exists(folder + "/1001.uin.new"));
  // The folder holds one entry after two writes: the second took the first one's place and left no
  // other file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
  // The file reads back as the owner himself: refused.
  EXPECT_EQ(ReadUinFile((folder + "/1001.uin").c_str(), 0), 0);
}
