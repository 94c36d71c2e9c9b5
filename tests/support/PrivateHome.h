#pragma once
// A program that includes this runs all its tests in a private home, so that
// nothing it does reaches the user's own registry or folders.
#include <gtest/gtest.h>

#include <memory>

#include "support/TempHome.h"

namespace testsupport {

class PrivateHomeEnvironment : public testing::Environment {
 public:
  void SetUp() override { m_home = std::make_unique<TempHome>(); }
  void TearDown() override { m_home.reset(); }
  const std::string& Path() const { return m_home->Path(); }

 private:
  std::unique_ptr<TempHome> m_home;
};

inline PrivateHomeEnvironment* const g_privateHome =
    static_cast<PrivateHomeEnvironment*>(testing::AddGlobalTestEnvironment(new PrivateHomeEnvironment));

// The private home, for the programs a test starts (ChildEnvironment).
inline const std::string& PrivateHomePath() { return g_privateHome->Path(); }

}  // namespace testsupport
