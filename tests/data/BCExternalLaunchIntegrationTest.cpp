/*
 * Starts real processes and checks what they received. A recorder program is linked under the
 * names the launch code will start, and it writes its folder, arguments and file contents to the
 * file named in ZEL_RECORDER_OUT. Records waits for the started programs, turns that file into
 * Record entries and removes it, so each call reports only the starts since the last one. SetUp
 * must therefore set the environment before any launch, because the children inherit it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/BCContact.h"
#include "data/BCExternalApp.h"
#include "data/BCExternalLaunch.h"
#include "data/BCUtil.h"
#include "OwnerTestHome.h"
#include "platform/shell/ShellOpen.h"

namespace {

// What one start of the recorder wrote.
struct Record {
  std::string cwd;
  // The first entry is the program path itself, so a start without parameters still gives one
  // entry.
  std::vector<std::string> args;
  std::vector<std::string> files;
};

// The recorder started for real: as the owner's programs (links in folders
// with blanks) and as the desktop's opener on PATH.
class LaunchedPrograms : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    out_ = home_.Path() + "/records";
    setenv("ZEL_RECORDER_OUT", out_.c_str(), 1);
    const std::string bin = home_.Path() + "/bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink(EXTERNAL_RECORDER, bin + "/xdg-open");
    // The home's bin folder goes in front, so the linked xdg-open is found before one installed on
    // the machine.
    setenv("PATH", (bin + ":" + savedPath_).c_str(), 1);
    // The contact's fields hold a leading dash, shell syntax and quotes, the texts that would
    // change a command if they were ever read as options or by a shell.
    ReplaceString(&contact_.m_nick, StrDupOrNull("-rf x"));
    ReplaceString(&contact_.m_firstName, StrDupOrNull("a;b $(touch marker)"));
    ReplaceString(&contact_.m_email, StrDupOrNull("\"quoted\" mail"));
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    unsetenv("ZEL_RECORDER_OUT");
  }
  // create_symlink throws if the name exists, so a test can use each folder name once.
  std::string Program(const std::string& folder) {
    const std::string dir = home_.Path() + "/" + folder;
    std::filesystem::create_directories(dir);
    std::filesystem::create_symlink(EXTERNAL_RECORDER, dir + "/game");
    return dir + "/game";
  }
  std::vector<Record> Records() {
    // The programs run on their own after a launch returns, so the output is complete only after
    // this wait.
    EXPECT_TRUE(platform::WaitStartedPrograms(10000));
    std::vector<Record> records;
    std::ifstream in(out_);
    std::string line;
    Record r;
    while (std::getline(in, line)) {
      if (line.rfind("cwd ", 0) == 0) r.cwd = line.substr(4);
      if (line.rfind("arg ", 0) == 0) r.args.push_back(line.substr(4));
      if (line.rfind("file ", 0) == 0) r.files.push_back(line.substr(5));
      // A record counts only when its end line is there, and the fresh Record keeps arguments from
      // leaking into the next one.
      if (line == "end") {
        records.push_back(r);
        r = Record();
      }
    }
    // If nothing was started there is no file: the loop above reads nothing, remove does not
    // throw, and the result is empty.
    std::filesystem::remove(out_);
    return records;
  }
  recordtest::OwnerTestHome home_;
  std::string savedPath_, out_;
  BCContact contact_{KIND_LISTED_ONLINE, 4711, "Ann"};
};

TEST_F(LaunchedPrograms, ACommandRunsWithItsArgumentsInItsFolderAndNothingElseRuns) {
  const std::string game = Program("My Games");
  BCExternalApp app(2, "Game", "--peer %i --nick %h --first=%f %e", nullptr, nullptr, game.c_str(), nullptr, nullptr, 1);
  ASSERT_TRUE(app.IsAvailable());
  // The address is read lowest byte first: 0x0100007F gives 7F, 00, 00, 01, which is 127.0.0.1.
  ASSERT_TRUE(app.LaunchForPeer(&contact_, 0x0100007F, 1));
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].cwd, home_.Path() + "/My Games");
  // The nick -rf x fills a whole argument and loses its dash, so it cannot pass as an option. The
  // first name follows --first= and stays exactly as it is.
  EXPECT_EQ(records[0].args, (std::vector<std::string>{game, "--peer", "127.0.0.1", "--nick", "rf x",
                                                       "--first=a;b $(touch marker)", "\"quoted\" mail"}));
  // A shell would have run the touch command in the program's folder and left this file there.
  EXPECT_FALSE(std::filesystem::exists(home_.Path() + "/My Games/marker"));
  ASSERT_TRUE(app.LaunchForPeer(&contact_, 0x0100007F, 0));
  records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].args, std::vector<std::string>{game}) << "the other side starts it bare";
}

TEST_F(LaunchedPrograms, FilesAreWrittenAndHandedToTheProgramOrTheOpener) {
  const std::string game = Program("bin2");
  BCExternalApp file(3, "File", "peer=%i nick=%h", nullptr, "cfg", game.c_str(), nullptr, nullptr, 1);
  ASSERT_TRUE(file.Launch(&contact_, "10.0.0.2", 1));
  auto records = Records();
  ASSERT_EQ(records.size(), 1u);
  ASSERT_EQ(records[0].args.size(), 2u);
  EXPECT_EQ(records[0].args[1].rfind(ExternalTempFolder() + "/zel", 0), 0u);
  // Inside a file the nick keeps its dash, since there it cannot be taken for an option.
  EXPECT_EQ(records[0].files, std::vector<std::string>{"peer=10.0.0.2 nick=-rf x"});

  // The third argument depends on the kind: an extension for kind 6, which opens a file, and a
  // program path for kind 8 further down.
  ASSERT_TRUE(LaunchExternalProgram(&contact_, "server=%i size=%1", "brd", "board.example:4000", {"20"}, 6));
  records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].args[0], home_.Path() + "/bin/xdg-open") << "the desktop's opener";
  EXPECT_EQ(records[0].files, std::vector<std::string>{"server=board.example:4000 size=20"});

  ASSERT_TRUE(LaunchExternalProgram(&contact_, "--server %i --size %1", game.c_str(), "board.example", {"a b"}, 8));
  records = Records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].args, (std::vector<std::string>{game, "--server", "board.example", "--size", "a b"}));
  EXPECT_FALSE(LaunchExternalProgram(&contact_, "%i", game.c_str(), "a.example; rm -rf ~", {}, 8));
  EXPECT_TRUE(Records().empty()) << "a server text that is not one address starts nothing";
}

}  // namespace
