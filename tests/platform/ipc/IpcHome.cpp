// One private ZEL_HOME for each test program: a process joins the
// inter-program folder once.
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

class HomeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { m_home = std::make_unique<testsupport::TempHome>(); }
  void TearDown() override { m_home.reset(); }

 private:
  std::unique_ptr<testsupport::TempHome> m_home;
};

const auto* g_home = ::testing::AddGlobalTestEnvironment(new HomeEnvironment);

}  // namespace
