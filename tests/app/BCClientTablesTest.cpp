// The program's install functions each install their own tables whole and
// read none of another's: in any order they give the same tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/BCClientTables.h"
#include "support/CoreTables.h"

namespace {

CoreTables InstalledInOrder(const std::vector<BCClientInstall>& installs) {
  CoreTables::InstallLeast();
  for (BCClientInstall install : installs) install();
  return CoreTables();
}

class ClientTablesTest : public ::testing::Test {
 protected:
  void TearDown() override { m_before.Install(); }
  CoreTables m_before;
};

TEST_F(ClientTablesTest, EveryOrderOfTheInstallsGivesTheSameTables) {
  const std::span<const BCClientInstall> installs = ClientTableInstalls();
  std::vector<BCClientInstall> order(installs.begin(), installs.end());
  ASSERT_GE(order.size(), 2u);
  const CoreTables first = InstalledInOrder(order);
  EXPECT_FALSE(first == CoreTables::Least()) << "the installs fill the tables";
  std::reverse(order.begin(), order.end());
  EXPECT_TRUE(InstalledInOrder(order) == first) << "the reverse order";
  std::rotate(order.begin(), order.begin() + 1, order.end());
  EXPECT_TRUE(InstalledInOrder(order) == first) << "a rotated order";
  CoreTables::InstallLeast();
  InstallClientTables();
  EXPECT_TRUE(CoreTables() == first) << "the program's own order";
}

// Installing twice changes nothing: no install builds on what is there.
TEST_F(ClientTablesTest, AnInstallOverItsOwnTablesGivesTheSameTables) {
  const std::span<const BCClientInstall> installs = ClientTableInstalls();
  std::vector<BCClientInstall> order(installs.begin(), installs.end());
  const CoreTables once = InstalledInOrder(order);
  for (BCClientInstall install : order) install();
  EXPECT_TRUE(CoreTables() == once);
}

}  // namespace
