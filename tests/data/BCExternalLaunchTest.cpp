/*
 * Checks how a launch is worked out before anything runs, and how its temporary files are kept.
 * ExpandTemplate fills the placeholders, PlanLaunch and PlanExternalProgram turn a definition into
 * a BCLaunchPlan, and a replaceable runner carries out plans that are ok. The tests compare the
 * expansions and plans as data, so no program is started. The file tests work in the folder from
 * ExternalTempFolder and inspect names, permissions and clean-up there.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/BCContact.h"
#include "data/BCExternalApp.h"
#include "data/BCExternalLaunch.h"
#include "data/BCUtil.h"
#include "ExternalTestPrograms.h"
#include "OwnerTestHome.h"

namespace {

using Args = std::vector<std::string>;

// The contact's fields each carry one difficulty: a blank in the nick, a leading dash in the first
// name, a semicolon and quotes in the last name. The expected texts in the tables below depend on
// these exact values.
class ExternalLaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    contact_.m_number = 4711;
    ReplaceString(&contact_.m_nick, StrDupOrNull("Ann Lee"));
    ReplaceString(&contact_.m_firstName, StrDupOrNull("-rf x"));
    ReplaceString(&contact_.m_lastName, StrDupOrNull("a;b \"c\""));
    ReplaceString(&contact_.m_email, StrDupOrNull("ann@example.org"));
  }
  std::string Program(const std::string& name) { return recordtest::WriteProgram(home_.Path(), name); }
  recordtest::OwnerTestHome home_;
  BCContact contact_{KIND_LISTED_ONLINE, 4711, "Ann"};
};

TEST_F(ExternalLaunch, PlaceholdersExpandToTheExactArguments) {
  // The lengths sit on both sides of the limits: a command line holds 1023 characters and a server
  // command 4095, while a format has no limit.
  const std::string l1023(1023, 'a'), l1024(1024, 'a'), l4096(4096, 'b');
  const Args values = {"10", "two words", "\"q\""};
  struct Case {
    const char* name;
    std::string pattern;
    BCExpandKind kind;
    bool withValues;
    // The text and the args are separate results and may differ. For %f the text is "-rf x" in
    // quotes with its dash, while the argument is rf x; for %l the text loses the inner quotes and
    // the argument keeps them.
    std::string text;
    Args args;
    // When the text is too long it is cut to the limit and fits turns false, but the args still
    // hold the whole value, so a caller must look at fits.
    bool fits;
  };
  // A doubled percent is no escape: in %%e the first sign is copied and %e still expands.
  // Placeholders that a kind does not know, or that have no value, such as %4 with three values,
  // are copied unchanged.
  const Case cases[] = {
      {"%%e: a percent and the address", "%%e", BCExpandKind::CommandLine, false, "%ann@example.org",
       {"%ann@example.org"}, true},
      {"unknown placeholder copied", "-v %x", BCExpandKind::CommandLine, false, "-v %x", {"-v", "%x"}, true},
      {"a trailing percent", "go %", BCExpandKind::CommandLine, false, "go %", {"go", "%"}, true},
      {"number and address", "--uin=%u --at %i", BCExpandKind::CommandLine, false, "--uin=4711 --at 1.2.3.4",
       {"--uin=4711", "--at", "1.2.3.4"}, true},
      {"a value with a blank stays one argument", "-n %h", BCExpandKind::CommandLine, false, "-n \"Ann Lee\"",
       {"-n", "Ann Lee"}, true},
      {"inside a quoted part", "\"name: %h\"", BCExpandKind::CommandLine, false, "\"name: Ann Lee\"",
       {"name: Ann Lee"}, true},
      {"leading dashes of a whole argument dropped", "%f", BCExpandKind::CommandLine, false, "\"-rf x\"", {"rf x"},
       true},
      {"dashes kept inside an argument", "--first=%f", BCExpandKind::CommandLine, false, "--first=\"-rf x\"",
       {"--first=-rf x"}, true},
      {"dashes of a quoted whole argument dropped", "\"%f\"", BCExpandKind::CommandLine, false, "\"-rf x\"",
       {"rf x"}, true},
      {"quotes and semicolons stay in their argument", "%l end", BCExpandKind::CommandLine, false,
       "\"a;b c\" end", {"a;b \"c\"", "end"}, true},
      {"empty fields give no argument", "a %e b", BCExpandKind::CommandLine, false, "a ann@example.org b",
       {"a", "ann@example.org", "b"}, true},
      {"an empty quoted argument stays", "a \"\" b", BCExpandKind::CommandLine, false, "a \"\" b", {"a", "", "b"},
       true},
      {"%1 is no placeholder of a command line", "%1", BCExpandKind::CommandLine, false, "%1", {"%1"}, true},
      {"%1 without arguments copied", "%1", BCExpandKind::ServerCommand, false, "%1", {"%1"}, true},
      {"%1 %2 %3 with arguments", "-s %1 -m %2 %3 %4", BCExpandKind::ServerCommand, true,
       "-s 10 -m \"two words\" q %4", {"-s", "10", "-m", "two words", "\"q\"", "%4"}, true},
      {"%u is no placeholder of kind 8", "%u", BCExpandKind::ServerCommand, false, "%u", {"%u"}, true},
      {"a format keeps values as they are", "nick=%h\nlast=%l\nsize=%1\n", BCExpandKind::Format, true,
       "nick=Ann Lee\nlast=a;b \"c\"\nsize=10\n", {}, true},
      {"1023 fits", l1023, BCExpandKind::CommandLine, false, l1023, {l1023}, true},
      {"1024 does not", l1024, BCExpandKind::CommandLine, false, l1023, {l1024}, false},
      {"4095 for kind 8", l4096, BCExpandKind::ServerCommand, false, l4096.substr(0, 4095), {l4096}, false},
      {"a format has no limit", l4096, BCExpandKind::Format, false, l4096, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null pointer for the values differs from a list: without it %1 is copied as text even for
    // a server command.
    BCExpansion e = ExpandTemplate(c.pattern.c_str(), &contact_, "1.2.3.4", c.withValues ? &values : nullptr, c.kind);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.args, c.args);
    EXPECT_EQ(e.fits, c.fits);
  }
  // With both pointers null, %u also gives nothing rather than 0, which leaves just the two bars.
  EXPECT_EQ(ExpandCommandLine(nullptr, nullptr, "%e|%u|%h"), "||") << "a missing field is empty";
}

TEST_F(ExternalLaunch, ControlCharactersNeverReachAValue) {
  ReplaceString(&contact_.m_nick, StrDupOrNull("a\r\nb\tc\x1b"));
  BCExpansion run = ExpandTemplate("%h", &contact_, "", nullptr, BCExpandKind::CommandLine);
  EXPECT_EQ(run.args, Args{"abc"});
  // The line break of the format itself stays and those of the value go. A nick could otherwise
  // add a line of its own, such as a second setting, to the file a program reads.
  BCExpansion file = ExpandTemplate("n=%h\n", &contact_, "", nullptr, BCExpandKind::Format);
  EXPECT_EQ(file.text, "n=abc\n") << "no line of its own in a parameter file";
}

// Side 1 is the client and side 0 the other side. Only kind 4 has parameters for side 0; kinds 2
// and 3 start their program bare there, without a temporary file.
TEST_F(ExternalLaunch, EachKindAndSidePlansItsStarts) {
  const std::string game = Program("games/game");
  const std::string server = Program("games/server");
  BCExternalApp cmd(2, "Cmd", "--peer %i --nick %h", nullptr, nullptr, game.c_str(), nullptr, nullptr, 1);
  BCExternalApp empty(2, "Empty", "", nullptr, nullptr, game.c_str(), nullptr, nullptr, 1);
  BCExternalApp pair(4, "Pair", "-c %i", "-s %u", nullptr, game.c_str(), server.c_str(), nullptr, 1);
  BCExternalApp file(3, "File", "peer=%i\n", nullptr, "cfg", game.c_str(), nullptr, nullptr, 1);
  // Kind 1 has no program at all. Its plan names none and relies on the file's extension when the
  // file is opened.
  BCExternalApp ext(1, "Doc", "peer=%i\n", nullptr, "zeldoc", nullptr, nullptr, nullptr, 1);
  BCExternalApp missing(2, "Gone", "", nullptr, nullptr, (home_.Path() + "/none").c_str(), nullptr, nullptr, 1);
  BCExternalApp badExt(1, "Bad", "", nullptr, "../x", nullptr, nullptr, nullptr, 1);
  const std::string folder = home_.Path() + "/games";
  struct Case {
    const char* name;
    const BCExternalApp* app;
    int side;
    bool ok;
    std::string program;
    Args args;
    std::string folder;
    bool temp;
    std::string content;
  };
  const Case cases[] = {
      {"kind 2 client", &cmd, 1, true, game, {"--peer", "1.2.3.4", "--nick", "Ann Lee"}, folder, false, ""},
      {"kind 2 other side: no parameters", &cmd, 0, true, game, {}, folder, false, ""},
      {"kind 2 empty command line", &empty, 1, true, game, {}, folder, false, ""},
      {"kind 4 client", &pair, 1, true, game, {"-c", "1.2.3.4"}, folder, false, ""},
      {"kind 4 server", &pair, 0, true, server, {"-s", "4711"}, folder, false, ""},
      {"kind 3 client: the file as argument", &file, 1, true, game, {}, "", true, "peer=1.2.3.4\n"},
      {"kind 3 other side", &file, 0, true, game, {}, "", false, ""},
      {"kind 1 client: the file opened", &ext, 1, true, "", {}, "", true, "peer=1.2.3.4\n"},
      {"a missing program", &missing, 1, false, "", {}, "", false, ""},
      {"an extension that is a path", &badExt, 1, false, "", {}, "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCLaunchPlan plan = PlanLaunch(*c.app, &contact_, "1.2.3.4", c.side);
    ASSERT_EQ(plan.ok, c.ok);
    // For a refused plan only the ok flag is defined by these cases, so the other fields are not
    // looked at.
    if (!c.ok) continue;
    // Calling back on an empty vector is undefined, so the test has to stop here if there is no
    // step.
    ASSERT_FALSE(plan.steps.empty());
    const BCLaunchStep& step = plan.steps.back();
    EXPECT_EQ(step.program, c.program);
    // A step's args do not include the program, unlike the arguments a started process sees.
    EXPECT_EQ(step.args, c.args);
    EXPECT_EQ(step.folder, c.folder);
    EXPECT_EQ(plan.writesTemp, c.temp);
    // The file does not exist yet while planning, so its path cannot be among the args. This flag
    // marks that it has to be added at the start, which is why kind 3 shows empty args for the
    // client.
    EXPECT_EQ(step.tempArgument, c.temp);
    EXPECT_EQ(plan.tempContent, c.content);
  }
}

// The server text must be one address or empty. An empty one is accepted and %i then gives no
// argument, so --server is followed directly by --size; a text with a second address, a blank or a
// leading dash refuses the whole plan.
TEST_F(ExternalLaunch, ServerKindsUseTheChosenServerAndTheValues) {
  const std::string run = Program("bin/run");
  struct Case {
    const char* name;
    int kind;
    const char* server;
    bool ok;
    Args args;
    std::string content;
  };
  const Case cases[] = {
      {"kind 8", 8, "s.example:4000", true, {"--server", "s.example:4000", "--size", "20"}, ""},
      {"kind 6", 6, "s.example", true, {}, "server=s.example\nsize=20\n"},
      {"no server", 8, "", true, {"--server", "--size", "20"}, ""},
      {"a server with a blank", 8, "a b", false, {}, ""},
      {"a second address", 6, "a.example b.example", false, {}, ""},
      {"a newline", 8, "a.example\n", false, {}, ""},
      {"a quote", 8, "\"a\"", false, {}, ""},
      {"an option", 8, "-oProxy", false, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const char* format = c.kind == 8 ? "--server %i --size %1" : "server=%i\nsize=%1\n";
    // The third argument is a program path for kind 8 and an extension for kind 6, and the format
    // is an argument line or file content to match.
    BCLaunchPlan plan =
        PlanExternalProgram(&contact_, format, c.kind == 8 ? run.c_str() : "brd", c.server, {"20"}, c.kind);
    ASSERT_EQ(plan.ok, c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(plan.steps.back().args, c.args);
    EXPECT_EQ(plan.tempContent, c.content);
    // Kind 6 has its file opened by the desktop, while kind 8 starts the program directly.
    EXPECT_EQ(plan.steps.back().open, c.kind == 6);
  }
}

// The recording runner captures nothing, so it leaves the plan and the number of runs in these
// globals for the test to read.
BCLaunchPlan g_recorded;
int g_runs = 0;

TEST_F(ExternalLaunch, LaunchesGoThroughTheRunner) {
  const std::string game = Program("bin/game");
  BCExternalApp cmd(2, "Cmd", "%i", nullptr, nullptr, game.c_str(), nullptr, nullptr, 1);
  // The runner is shared by the whole process. The previous one is kept and put back at the end,
  // because later launches would otherwise be recorded and not carried out.
  BCLaunchRunner previous = SetLaunchRunner([](const BCLaunchPlan& plan) {
    // The plan arrives by reference and is copied, so that it can be examined after the launch has
    // returned.
    g_recorded = plan;
    ++g_runs;
    return true;
  });
  EXPECT_TRUE(cmd.LaunchForPeer(&contact_, 0x0100007F, 1));
  EXPECT_EQ(g_recorded.steps.at(0).args, Args{"127.0.0.1"}) << "dotted, lowest byte first";
  // The path does not exist, so planning fails and the runner is not called; the count stays at 1
  // from the launch before.
  BCExternalApp gone(2, "Gone", "", nullptr, nullptr, "/nowhere/x", nullptr, nullptr, 1);
  EXPECT_FALSE(gone.Launch(&contact_, "", 1));
  EXPECT_EQ(g_runs, 1) << "a plan that is not ok never runs";
  SetLaunchRunner(previous);
}

// Covers a file's whole life: created with rights for the owner alone, under a name not yet in
// use, and removed once it is older than the lifetime. The steps build on each other, since the
// clean-up at the end counts the files made before it.
TEST_F(ExternalLaunch, TemporaryFilesArePrivateAndNeverReplaceAnything) {
  std::string path;
  ASSERT_TRUE(WriteTempFile("brd", "size=10\n", &path));
  const std::string folder = ExternalTempFolder();
  EXPECT_EQ(path.rfind(folder + "/zel", 0), 0u);
  EXPECT_EQ(path.substr(path.size() - 4), ".brd");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: 0600 for the file, and 0700 for
  // its folder below.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::stringstream content;
  content << std::ifstream(path).rdbuf();
  EXPECT_EQ(content.str(), "size=10\n") << "the content is in the file that was made";
  EXPECT_EQ(std::filesystem::directory_iterator(folder) != std::filesystem::directory_iterator(), true);
  size_t before = 0;
  for (auto& e : std::filesystem::directory_iterator(folder)) (void)e, ++before;
  EXPECT_EQ(before, 1u) << "no second name beside the one made";

  // Names already there, a link among them, are never written through.
  const std::string victim = home_.Path() + "/victim";
  std::ofstream(victim) << "keep";
  for (int i = 0; i < 20; ++i) {
    std::string made;
    // Each call also leaves a file behind to hold its name. The clean-up count at the end relies
    // on these 20.
    ASSERT_TRUE(MakeTempFileName(&made, "txt"));
  }
  std::string other;
  ASSERT_TRUE(WriteTempFile("txt", "x", &other));
  std::filesystem::remove(other);
  // A link takes the place of a file that was just made. If the next write reused that name and
  // followed the link, it would overwrite the victim.
  std::filesystem::create_symlink(victim, other);
  std::string again;
  ASSERT_TRUE(WriteTempFile("txt", "overwritten", &again));
  EXPECT_NE(again, other);
  std::stringstream kept;
  kept << std::ifstream(victim).rdbuf();
  EXPECT_EQ(kept.str(), "keep");
  EXPECT_FALSE(WriteTempFile("../../x", "x", &again)) << "an extension is never a path";
  EXPECT_FALSE(WriteTempFile("", "x", &again));

  // Files older than a day go; a link is removed, not what it names.
  const std::time_t now = std::time(nullptr);
  EXPECT_EQ(RemoveOldTempFiles(folder, now), 0);
  // The time is a parameter, so the test moves the clock and does not have to wait. The folder
  // holds the first file, the 20 made names, the link and the last file, 23 entries, which meets
  // the bound of 22.
  EXPECT_GE(RemoveOldTempFiles(folder, now + kTempFileLifetime + 60), 22);
  // The link was old enough to go, and the file it points to has to remain.
  EXPECT_TRUE(std::filesystem::exists(victim));
}

TEST_F(ExternalLaunch, AnUnsafeFolderIsRefused) {
  // This must be the very folder ExternalTempFolder would use, created beforehand with the wrong
  // properties. An empty result means refusal, and WriteTempFile then fails as well.
  const std::string folder = platform::DataDir() + "/launch";
  std::filesystem::create_directories(platform::DataDir());
  std::filesystem::create_directory(folder);
  // The mode is set separately because the process's umask can take bits away when a folder is
  // created.
  chmod(folder.c_str(), 0777);
  EXPECT_EQ(ExternalTempFolder(), "");
  std::string path;
  EXPECT_FALSE(WriteTempFile("txt", "x", &path));
  // remove deletes a folder only while it is empty, which holds because the refused write left
  // nothing in it.
  std::filesystem::remove(folder);
  // The link leads to an existing folder, so the refusal comes from the link itself and not from a
  // missing target.
  std::filesystem::create_directory_symlink(home_.Path(), folder);
  EXPECT_EQ(ExternalTempFolder(), "") << "a link is not the folder";
}

TEST_F(ExternalLaunch, SplitCommandLineAsTheTemplateReads) {
  struct Case {
    const char* line;
    const char* program;
    const char* args;
  };
  // The program is the quoted part, or everything up to .exe or .com in any letter case; without
  // either, the whole line is the program, as with /usr/bin/game --x. A placeholder at the end and
  // outer blanks are dropped from the arguments, and blanks between them stay.
  const Case cases[] = {
      {"\"C:\\Program Files\\Game\\game.exe\" %1", "C:\\Program Files\\Game\\game.exe", ""},
      {"c:\\game.exe -a  -b  ", "c:\\game.exe", "-a  -b"},
      {"C:\\GAME.EXE /x %i", "C:\\GAME.EXE", "/x"},
      {"c:\\tool.com run", "c:\\tool.com", "run"},
      {"/usr/bin/game --x", "/usr/bin/game --x", ""},
      {"\"\"c:\\a b\\x.exe\"\" y", "c:\\a b\\x.exe", "y"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string program, args;
    SplitCommandLine(c.line, &program, &args);
    EXPECT_EQ(program, c.program);
    EXPECT_EQ(args, c.args);
  }
}

// The result is the address without outer blanks, or empty text when it is refused. A port has to
// be from 1 to 65535, so a:0, a:70000 and a bare a: all fail, and an IPv6 address needs both
// brackets.
TEST_F(ExternalLaunch, AServerTextIsOneAddressOrNothing) {
  struct Case {
    const char* text;
    const char* checked;
  };
  const Case cases[] = {
      {"game.example", "game.example"},   {" 10.0.0.1:4000 ", "10.0.0.1:4000"}, {"[::1]:80", "[::1]:80"},
      {"a b", ""},                        {"a.example\nb", ""},                  {"\"a\"", ""},
      {"a;b", ""},                        {"-oProxy", ""},                       {"a:0", ""},
      {"a:70000", ""},                    {"a:", ""},                            {"", ""},
      {"a.example,b.example", ""},        {"$(x)", ""},                          {"[::1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Empty input and refused input give the same empty result, so a caller who has to tell them
    // apart must look at the original text.
    EXPECT_EQ(CheckedServerAddress(c.text), c.checked);
  }
}

}  // namespace
