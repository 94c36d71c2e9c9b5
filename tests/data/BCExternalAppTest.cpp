/*
 * Checks how definitions of external programs are stored, parsed, matched and limited. The tests
 * build BCExternalApp objects, put them through the registry under kKey or through a text parser,
 * and compare the public fields with what went in. Most tests drive one table of cases, with
 * SCOPED_TRACE naming the case that failed. Lists and vectors hold raw pointers, so a test calls
 * DeleteAll on each one it filled or loaded before that container goes out of scope.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/BCExternalApp.h"
#include "data/BCExternalLaunch.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "ExternalTestPrograms.h"
#include "OwnerTestHome.h"
#include "platform/system/WinRegistry.h"

namespace {

// The closing backslash matters: a test appends a definition's name directly, so adding Broken
// gives the subkey Software\Test\Externals\Broken.
const char kKey[] = "Software\\Test\\Externals\\";

class ExternalApps : public ::testing::Test {
 protected:
  // An executable file under the home, in the program's path form.
  std::string Program(const std::string& name) { return recordtest::WriteProgram(home_.Path(), name); }
  // gtest builds a new fixture for each test, so every test body starts with its own home object
  // and Program paths from one test must not be kept for another.
  recordtest::OwnerTestHome home_;
};

// The caller owns the returned object; in these tests a list takes the pointer and DeleteAll frees
// it. The eighth constructor argument is null for everything made here, and a test that needs a
// URL calls SetUrl afterwards.
BCExternalApp* Make(int kind, const char* name, const char* line, const char* serverLine, const char* ext,
                    const char* path, const char* serverPath, int version) {
  return new BCExternalApp(kind, name, line, serverLine, ext, path, serverPath, nullptr, version);
}

void ExpectSame(const BCExternalApp& a, const BCExternalApp& b) {
  EXPECT_EQ(a.m_kind, b.m_kind);
  EXPECT_STREQ(a.m_name, b.m_name);
  EXPECT_EQ(a.m_version, b.m_version);
  // Null and empty text count as equal. A kind 1 definition is made with a null path, and it makes
  // no difference here whether loading gives back null or an empty string.
  auto text = [](const char* s) { return std::string(s ? s : ""); };
  EXPECT_EQ(text(a.m_commandLine), text(b.m_commandLine));
  EXPECT_EQ(text(a.m_extension), text(b.m_extension));
  EXPECT_EQ(text(a.m_path), text(b.m_path));
  EXPECT_EQ(text(a.m_url), text(b.m_url));
  EXPECT_EQ(a.m_servers, b.m_servers);
  EXPECT_EQ(a.m_params, b.m_params);
}

// One definition of each of the kinds 1, 2, 3, 4, 6 and 8 is saved and read into a second list.
// Entries are found again by kind and name, so the order in which the registry returns the keys
// does not matter.
TEST_F(ExternalApps, EveryKindRoundTripsWithItsServersAndParameters) {
  BCExternalAppList list;
  list.Add(Make(1, "Ext", "name=%h", nullptr, "brd", nullptr, nullptr, -1));
  list.Add(Make(2, "Cmd", "--peer %i", nullptr, nullptr, "/opt/cmd", nullptr, 4));
  list.Add(Make(3, "File", "peer=%i", nullptr, "txt", "/opt/file", nullptr, -1));
  auto* cs = Make(4, "Pair", "-c %i", "-s", nullptr, "/opt/client", "/opt/server", 9);
  // Servers and parameters are not constructor arguments, so they are set on the object before it
  // joins the list. The second server carries a port, which must survive as part of the text.
  cs->m_servers = {"a.example", "10.0.0.1:4000"};
  cs->SetUrl("http://example.org/pair");
  list.Add(cs);
  auto* se = Make(6, "Board", "server=%i\nsize=%1", nullptr, "brd", nullptr, nullptr, 11);
  se->m_servers = {"board.example"};
  // A parameter is its name, a flag saying whether the other side may change it, and its listed
  // values, the first being the default. Both flag values are stored here so that a lost or fixed
  // flag would show.
  se->m_params = {{"size", 1, {"10", "20"}}, {"mode", 0, {"fast"}}};
  list.Add(se);
  auto* sc = Make(8, "Run", "-x %1", nullptr, nullptr, "/opt/run", nullptr, -1);
  // An empty value list has a meaning of its own, namely that any value is accepted, so it must
  // come back empty and not as a list with one empty text.
  sc->m_params = {{"level", 1, {}}};
  list.Add(sc);
  ASSERT_EQ(list.Save(kKey), ERROR_SUCCESS);
  BCExternalAppList again;
  LoadExternalApps(&again, kKey);
  // Equal counts together with every saved entry being found below also rule out extra definitions
  // in the loaded list.
  ASSERT_EQ(again.GetCount(), list.GetCount());
  for (int i = 0; i < list.GetCount(); ++i) {
    const BCExternalApp* app = list.GetApp(i);
    SCOPED_TRACE(app->m_name);
    const BCExternalApp* loaded = again.FindByKindName(app->m_kind, app->m_name);
    ASSERT_NE(loaded, nullptr);
    ExpectSame(*app, *loaded);
  }
  // The two lists hold separate objects, since loading made its own, and each needs its own
  // DeleteAll.
  again.DeleteAll<BCExternalApp>();
  list.DeleteAll<BCExternalApp>();
}

// A broken definition key is skipped without a word and the others load.
TEST_F(ExternalApps, BrokenKeysAreSkippedAndTheRestLoad) {
  struct Case {
    const char* name;
    void (*breakIt)(const std::string& key);
  };
  const std::string longText(400, 'x');
  // The lambdas in the table are converted to plain function pointers and so cannot capture
  // anything. A static is visible to them without a capture, which is why the 400 characters are
  // copied here.
  static std::string s_long;
  s_long = longText;
  const Case cases[] = {
      {"another Type", [](const std::string& k) { RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Type", "Game"); }},
      {"kind 6 without NumParameters",
       [](const std::string& k) {
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Type", "ServerExtension");
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Format", "f");
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Extension", "brd");
       }},
      {"a missing parameter key",
       [](const std::string& k) {
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Type", "ServerCommand");
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Format", "f");
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Path", "/p");
         // The count promises two parameters but only Param1 is written, so reading stops at the
         // absent Param2 and the whole definition is dropped, not just that parameter.
         RegWriteDwordAt(HKEY_CURRENT_USER, k.c_str(), "", "NumParameters", 2);
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "\\Param1", "ParamName", "a");
         RegWriteBoolAt(HKEY_CURRENT_USER, k.c_str(), "\\Param1", "CanOtherChange", 1);
       }},
      {"a parameter without CanOtherChange",
       [](const std::string& k) {
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Type", "ServerCommand");
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Format", "f");
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Path", "/p");
         RegWriteDwordAt(HKEY_CURRENT_USER, k.c_str(), "", "NumParameters", 1);
         // Param1 has a name but no CanOtherChange value. Loading must not assume a flag, since
         // that would decide on its own whether a peer may change the parameter.
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "\\Param1", "ParamName", "a");
       }},
      {"an over-long path",
       [](const std::string& k) {
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Type", "Command");
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Command Line", "x");
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Path", s_long.c_str());
       }},
      {"an over-long server",
       [](const std::string& k) {
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Type", "ClientServer");
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Client Command Line", "x");
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Client Path", "/c");
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Server1", s_long.c_str());
       }},
      {"a kind 2 without its path",
       [](const std::string& k) {
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Type", "Command");
         RegWriteStringAt(HKEY_CURRENT_USER, k.c_str(), "", "Command Line", "x");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case left its Broken key behind, so the tree is removed first; otherwise later
    // cases could pass because of an earlier fault.
    RegDeleteKeyTree(HKEY_CURRENT_USER, kKey);
    BCExternalAppList good;
    good.Add(Make(2, "Good", "--go", nullptr, nullptr, "/opt/good", nullptr, 3));
    ASSERT_EQ(good.Save(kKey), ERROR_SUCCESS);
    // The broken key is written after Save, so nothing Save does to the keys below kKey can remove
    // it before the load.
    c.breakIt(std::string(kKey) + "Broken");
    BCExternalAppList loaded;
    LoadExternalApps(&loaded, kKey);
    // A count of 1 excludes both a broken definition that got in and a good one that was lost, and
    // it makes GetApp(0) valid for the next check.
    ASSERT_EQ(loaded.GetCount(), 1);
    EXPECT_STREQ(loaded.GetApp(0)->m_name, "Good");
    loaded.DeleteAll<BCExternalApp>();
    good.DeleteAll<BCExternalApp>();
  }
}

// ParseServerList either replaces the lists with what the text says or leaves them untouched. No
// case may end with half of a text applied.
TEST_F(ExternalApps, ServerTextsGiveTheListsOrAreRefusedWhole) {
  struct Case {
    const char* name;
    int kind;
    const char* text;
    bool ok;
    std::vector<std::string> servers;
    size_t params;
  };
  // Kind 4 takes servers divided by bars. Kinds 6 and 8 take a server count, the servers, a
  // parameter count, and for each parameter its name, flag, value count and values. In
  // 0|1|size|1|3|10 three values are promised and one follows, so the text is refused.
  const Case cases[] = {
      {"kind 4 without a bar: a description", 4, "a fine game", true, {}, 0},
      {"kind 4 servers", 4, "a.example|b.example:4000", true, {"a.example", "b.example:4000"}, 0},
      {"kind 4 trailing bar", 4, "a.example|", true, {"a.example"}, 0},
      {"kind 4 a server with a blank", 4, "a b|c", false, {}, 0},
      {"kind 4 a second address in one", 4, "a.example;b.example|c", false, {}, 0},
      {"kind 4 a newline", 4, "a.example\n|c", false, {}, 0},
      {"kind 4 a quote", 4, "\"a\"|c", false, {}, 0},
      {"kind 6 whole", 6, "2|s1.example|s2.example:80|1|size|1|2|10|20", true, {"s1.example", "s2.example:80"}, 1},
      {"kind 8 no servers no params", 8, "0|0", true, {}, 0},
      {"kind 6 cut short", 6, "2|s1.example", false, {}, 0},
      {"kind 6 values cut short", 6, "0|1|size|1|3|10", false, {}, 0},
      {"kind 6 count not a number", 6, "x|0", false, {}, 0},
      {"kind 6 count beyond the limit", 6, "999|0", false, {}, 0},
      {"kind 6 flag not 0 or 1", 6, "0|1|size|7|0", false, {}, 0},
      {"kind 6 control character in a value", 6, "0|1|size|1|1|a\rb", false, {}, 0},
      {"kind 8 empty text", 8, "", false, {}, 0},
      {"kind 2 ignores it", 2, "whatever|x", true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCExternalApp app(c.kind);
    // A marker entry shows whether the list was replaced: an accepted list overwrites it, and a
    // refused or ignored text leaves it.
    app.m_servers = {"kept"};
    EXPECT_EQ(app.ParseServerList(c.text), c.ok);
    // Success alone does not mean the lists changed. Kind 2 ignores the text, and kind 4 without a
    // bar, such as "a fine game", treats it as a description; both return true and keep the
    // marker.
    if (c.ok && c.kind != 2 && !(c.kind == 4 && std::string(c.text).find('|') == std::string::npos)) {
      EXPECT_EQ(app.m_servers, c.servers);
      EXPECT_EQ(app.m_params.size(), c.params);
    } else {
      EXPECT_EQ(app.m_servers, std::vector<std::string>{"kept"}) << "the lists stay as they were";
    }
  }
  BCExternalApp board(6);
  // Reads as one server, s.example, then two parameters: size with flag 1 and the two values 10
  // and 20, and mode with flag 0 and no values.
  ASSERT_TRUE(board.ParseServerList("1|s.example|2|size|1|2|10|20|mode|0|0"));
  ASSERT_EQ(board.m_params.size(), 2u);
  // The extra parentheses are needed because the macro would otherwise split its arguments at the
  // commas inside the braces.
  EXPECT_EQ(board.m_params[0], (BCExternalAppParam{"size", 1, {"10", "20"}}));
  EXPECT_EQ(board.m_params[1], (BCExternalAppParam{"mode", 0, {}}));
}

TEST_F(ExternalApps, MatchesGoByTheProgramsFileNameOrTheExtension) {
  BCExternalAppList list;
  auto* supplied = Make(2, "Game", "--server", nullptr, nullptr, "/srv/games/Game.bin", nullptr, 5);
  // This entry is marked as supplied by a server and is added first on purpose. FindMatch must
  // still prefer the owner's entry for the same program, which a plain first-hit search would not
  // do.
  supplied->m_fromServer = 1;
  list.Add(supplied);
  list.Add(Make(2, "My game", "--mine", nullptr, nullptr, "/home/me/bin/game", nullptr, -1));
  list.Add(Make(4, "Pair", "", "", nullptr, "/a/client.exe", "/a/server.exe", 2));
  list.Add(Make(1, "Board", "", nullptr, ".BRD", nullptr, nullptr, 7));
  list.Add(Make(6, "Sheet", "", nullptr, "sht", nullptr, nullptr, 3));
  struct Case {
    const char* name;
    int kind;
    const char* path;
    const char* serverPath;
    const char* extension;
    const char* found;
  };
  const Case cases[] = {
      {"another folder, the owner's first", 2, "C:\\Games\\GAME.EXE", nullptr, nullptr, "My game"},
      {"another program", 2, "/usr/bin/gamer", nullptr, nullptr, nullptr},
      {"the right name, another kind", 3, "/home/me/bin/game", nullptr, nullptr, nullptr},
      {"kind 4 both programs", 4, "c:\\x\\CLIENT.exe", "/y/server", nullptr, "Pair"},
      {"kind 4 another server", 4, "c:\\x\\client.exe", "/y/other", nullptr, nullptr},
      {"kind 1 by extension", 1, "/whatever", nullptr, "brd", "Board"},
      {"kind 6 by extension", 6, nullptr, nullptr, ".SHT", "Sheet"},
      {"an empty path matches nothing", 2, "", nullptr, nullptr, nullptr},
      {"an empty extension matches nothing", 1, nullptr, nullptr, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BCExternalApp* app = list.FindMatch(c.kind, c.path, c.serverPath, c.extension);
    // EXPECT_STREQ accepts two null pointers as equal, so a null in the found column means that no
    // entry may match.
    EXPECT_STREQ(app ? app->m_name : nullptr, c.found);
  }
  BCExternalApp other(2, "Other", "", nullptr, nullptr, "/x/GAME", nullptr, nullptr, -1);
  // Unlike FindMatch, this search gives the owner's entries no preference, so the supplied entry
  // that was added first wins.
  EXPECT_STREQ(list.FindEqual(&other)->m_name, "Game") << "FindEqual: the first that IsSame";
  // The versions in the list are 5, -1, 2, 7 and 3. The -1 of an owner's entry takes no part, as
  // the list with nothing else shows by giving 0.
  EXPECT_EQ(list.HighestNumber(), 7);
  BCExternalAppList owned;
  owned.Add(Make(2, "A", "", nullptr, nullptr, "/a", nullptr, -1));
  EXPECT_EQ(owned.HighestNumber(), 0) << "never below 0";
  owned.DeleteAll<BCExternalApp>();
  list.DeleteAll<BCExternalApp>();
}

// ParamValues returns one text per defined parameter, in the order of the definition. It starts
// from the first listed value, or empty text if none is listed, and takes the peer's value only
// when the flag allows it and the value is listed or the list is empty.
TEST_F(ExternalApps, APeerChangesOnlyWhatTheDefinitionLetsIt) {
  BCExternalApp app(8);
  app.m_params = {{"size", 1, {"10", "20"}}, {"mode", 0, {"fast", "slow"}}, {"name", 1, {}}, {"free", 1, {"x"}}};
  struct Case {
    const char* name;
    std::vector<BCExternalArg*> args;
    std::vector<std::string> values;
  };
  // Argument names match without regard to case, as SIZE does for size. The table allocates the
  // arguments, and each case's pointers are freed inside the loop, so they are dead once that
  // round ends.
  std::vector<Case> cases = {
      {"nothing asked: the defaults", {}, {"10", "fast", "", "x"}},
      {"listed values taken", {new BCExternalArg("SIZE", "20", 1), new BCExternalArg("free", "x", 1)},
       {"20", "fast", "", "x"}},
      {"unlisted value refused", {new BCExternalArg("size", "99", 1)}, {"10", "fast", "", "x"}},
      {"not changeable keeps the owner's", {new BCExternalArg("mode", "slow", 1)}, {"10", "fast", "", "x"}},
      {"no values listed: anything", {new BCExternalArg("name", "-rf x", 1)}, {"10", "fast", "-rf x", "x"}},
      {"unknown arguments dropped", {new BCExternalArg("evil", "1", 1)}, {"10", "fast", "", "x"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    BCPtrVector args;
    for (BCExternalArg* a : c.args) args.Add(a);
    EXPECT_EQ(app.ParamValues(&args), c.values);
    args.DeleteAll<BCExternalArg>();
  }
  // The caller owns both the vector and the arguments in it, which is why DeleteAll comes before
  // delete below.
  BCPtrVector* copies = app.CopyParams();
  ASSERT_NE(copies, nullptr);
  ASSERT_EQ(copies->GetCount(), 4);
  EXPECT_STREQ(static_cast<BCExternalArg*>(copies->GetAt(1))->m_value, "fast");
  EXPECT_EQ(static_cast<BCExternalArg*>(copies->GetAt(1))->m_flag, 0);
  BCExternalApp added(6);
  added.AddParams(copies);
  // A copy carries only the default value, so size goes from the values 10 and 20 to a definition
  // that lists 10 alone.
  EXPECT_EQ(added.m_params[0], (BCExternalAppParam{"size", 1, {"10"}}));
  copies->DeleteAll<BCExternalArg>();
  delete copies;
  // Without parameters the result is a null pointer and not an empty vector, so callers have to
  // check before using it.
  EXPECT_EQ(BCExternalApp(8).CopyParams(), nullptr);
}

TEST_F(ExternalApps, AvailabilityPathsAndCopies) {
  const std::string client = Program("bin/client");
  const std::string server = Program("bin/server");
  // A file made by a stream has no execute permission, which gives a path that exists but cannot
  // be run.
  std::ofstream(home_.Path() + "/plain") << "not a program";
  BCExternalApp both(4, "Pair", "", "", nullptr, client.c_str(), server.c_str(), nullptr, 1);
  EXPECT_TRUE(both.IsAvailable());
  // Kind 4 needs both of its programs; the client exists here, so the missing server alone makes
  // the definition unavailable.
  BCExternalApp noServer(4, "Pair", "", "", nullptr, client.c_str(), (home_.Path() + "/bin/none").c_str(), nullptr, 1);
  EXPECT_FALSE(noServer.IsAvailable()) << "a missing server program";
  BCExternalApp notExecutable(2, "Doc", "", nullptr, nullptr, (home_.Path() + "/plain").c_str(), nullptr, nullptr, 1);
  EXPECT_FALSE(notExecutable.IsAvailable());
  BCExternalApp copy(both);
  EXPECT_TRUE(copy.IsAvailable());
  copy.Clear();
  EXPECT_EQ(copy.m_kind, 10);
  EXPECT_EQ(copy.m_version, -1);
  EXPECT_FALSE(copy.IsAvailable());

  // The folder registered here is what %s stands for in a path. It has to be in place before
  // SetPath, which stores the expanded text at once.
  RegWriteStringAt(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZEL.exe", "", "Path",
                   "/opt/zel");
  BCExternalApp command(2);
  command.SetPath("%s/bin/game", 0);
  EXPECT_STREQ(command.m_path, "/opt/zel/bin/game");
  BCExternalApp extension(1);
  extension.SetPath("%s/bin/game", 0);
  EXPECT_STREQ(extension.m_path, "%s/bin/game") << "kind 1 keeps its %s";
  // The second argument chooses the field: 0 sets the client's path and 1 the server's. PlanLaunch
  // numbers its sides the other way round, with 1 for the client.
  command.SetPath("%s/server", 1);
  EXPECT_STREQ(command.m_serverPath, "/opt/zel/server");
  command.SetCommandLine("--x", 1);
  EXPECT_STREQ(command.m_serverCommandLine, "--x");
}

}  // namespace
