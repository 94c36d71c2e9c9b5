// The mail checker's table before the integration layer installs its own:
// its maker makes no checker and frees the server record it is handed.
#include "net/BCMailChecker.h"

#include <gtest/gtest.h>

#include "data/BCContact.h"

TEST(MailCheckOps, TheLeastMakerMakesNoCheckerAndFreesTheServerRecord) {
  BCMailCheckOps ops;
  ASSERT_NE(ops.create, nullptr);
  EXPECT_EQ(ops.create("user", "secret", 0, nullptr, nullptr, new BCPeerAddress, 0), nullptr);
  InstallMailCheckOps(ops);
  EXPECT_EQ(MailCheckOps().create("user", "secret", 0, nullptr, nullptr, new BCPeerAddress, 0), nullptr);
}
