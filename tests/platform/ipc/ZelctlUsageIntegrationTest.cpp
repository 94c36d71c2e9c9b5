// zelctl's usage: asked for, it goes to standard output with success; after
// a wrong command line, to standard error with the usage code.
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::RunProgram;
using testsupport::Zelctl;

namespace {

struct UsageCase {
  std::vector<std::string> args;
  int code;
  bool usageOnStdout;
};

TEST(ZelctlUsageIntegrationTest, HelpGoesToStandardOutputAndSucceeds) {
  const UsageCase cases[] = {
      {{"--help"}, 0, true},
      {{"--help", "execute"}, 0, true},
      {{"execute", "--help"}, 0, true},
      {{}, 1, false},
  };
  for (const UsageCase& c : cases) {
    std::vector<std::string> args{Zelctl()};
    std::string line = "zelctl";
    for (const std::string& a : c.args) {
      args.push_back(a);
      line += " " + a;
    }
    SCOPED_TRACE(line);
    std::string out;
    EXPECT_EQ(RunProgram(args, &out), c.code);
    if (c.usageOnStdout) {
      EXPECT_EQ(out.rfind("usage: zelctl", 0), 0u) << out;
      EXPECT_NE(out.find("single-instance"), std::string::npos) << out;
    } else {
      EXPECT_EQ(out, "");
    }
  }
}

}  // namespace
