// The program's options: "--help" answers the usage, an unknown option is
// refused with it, and neither reaches a running copy as a file name.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "app/ZelProcess.h"
#include "support/TempHome.h"
#include "testserver/TestServer.h"

using apptest::Child;

namespace {

constexpr const char* kUsage = "usage: zel [-minimize] [-warn] [contact file]\n";

TEST(ZelCommandLine, OptionsOnAnEmptyHome) {
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;       // standard output, exactly
    std::string errPart;   // a part of standard error
  } cases[] = {
      {{"--help"}, 0, kUsage, ""},
      {{"-minimize", "--help"}, 0, kUsage, ""},
      {{"--bogus"}, 2, "", std::string("zel: unknown option \"--bogus\"\n") + kUsage},
      {{"-x"}, 2, "", "unknown option \"-x\""},
      {{"--minimize"}, 2, "", "unknown option \"--minimize\""},
      {{"-"}, 2, "", "unknown option \"-\""},
      // The flags the command line knows, in either case, go on as before.
      {{"-minimize", "-WARN"}, 0, "", apptest::kRegistrationOpened},
  };
  for (const Case& c : cases) {
    testsupport::TempHome home;
    Child zel = apptest::Start(apptest::ZelPath(), c.args, home.Path());
    // A start that goes on opens the registration on the empty home.
    const bool goesOn = c.errPart == apptest::kRegistrationOpened;
    EXPECT_EQ(goesOn ? apptest::EndAtRegistration(zel) : zel.Wait(60), c.code) << c.args[0] << ": " << zel.Stderr();
    EXPECT_EQ(zel.Stdout(), c.out) << c.args[0];
    EXPECT_NE(zel.Stderr().find(c.errPart), std::string::npos) << c.args[0] << ": " << zel.Stderr();
    if (c.code != 0 || !c.out.empty()) {
      EXPECT_EQ(zel.Stderr().find("no owner"), std::string::npos) << "it ends before the start-up: " << zel.Stderr();
    }
  }
}

TEST(ZelCommandLine, HelpIsNotHandedToTheRunningCopy) {
  testsupport::TempHome home;
  testserver::TestServer server;
  ASSERT_TRUE(server.Start());
  std::string said;
  ASSERT_EQ(apptest::Run(apptest::SeedOwnerPath(), {"4321", "--server", "127.0.0.1:" + std::to_string(server.Port())},
                         home.Path(), "secret\n", &said),
            0)
      << said;
  Child first = apptest::Start(apptest::ZelPath(), {}, home.Path());
  ASSERT_TRUE(testserver::WaitUntil([&] { return server.CountOf(1030) > 0; }, std::chrono::seconds(60)))
      << first.Stderr();
  for (const char* option : {"--help", "--bogus"}) {
    Child second = apptest::Start(apptest::ZelPath(), {option}, home.Path());
    EXPECT_EQ(second.Wait(30), option == std::string("--help") ? 0 : 2) << second.Stderr();
    EXPECT_NE((second.Stdout() + second.Stderr()).find(kUsage), std::string::npos) << option;
  }
  // A hand-over would have reached the first copy as a command.
  Child run = apptest::Start(apptest::ZelPath(), {}, home.Path());
  EXPECT_EQ(run.Wait(30), 0) << run.Stderr();
  ASSERT_TRUE(testserver::WaitUntil([&] { return first.Stderr().find("already running") != std::string::npos; },
                                    std::chrono::seconds(10)))
      << first.Stderr();
  EXPECT_EQ(first.Stderr().find("--help"), std::string::npos) << first.Stderr();
  EXPECT_EQ(first.Stderr().find("--bogus"), std::string::npos) << first.Stderr();
  kill(first.pid, SIGTERM);
  EXPECT_EQ(first.Wait(30), 0) << first.Stderr();
}

}  // namespace
