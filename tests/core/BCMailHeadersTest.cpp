// The kept mailbox headers: copies come out in order and stay the reader's,
// a reset empties them, and a checker filling the list on its own thread
// while the user interface takes copies never hands a reader a half-made
// or freed header.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "core/BCCoreState.h"
#include "core/BCMailHeaders.h"
#include "net/BCMailHeader.h"

namespace {

BCMailHeader* Header(const std::string& from) {
  auto* header = new BCMailHeader;
  header->SetFrom(from.c_str());
  header->SetSubject("s");
  header->SetDate("d");
  header->SetUidl(("id-" + from).c_str());
  return header;
}

TEST(MailHeaders, CopiesComeInOrderAndOutliveTheList) {
  ResetCoreState();
  AddMailHeader(Header("a@x.org"));
  AddMailHeader(Header("b@x.org"));
  AddMailHeader(nullptr);
  SetMailCount(2);
  auto copies = CopyMailHeaders();
  ClearMailHeaders();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_STREQ(copies[0]->GetFrom(), "a@x.org");
  EXPECT_STREQ(copies[1]->GetUidl(), "id-b@x.org");
  EXPECT_TRUE(CopyMailHeaders().empty());
  EXPECT_EQ(GetMailCount(), 2);
  ResetCoreState();
  EXPECT_EQ(GetMailCount(), 0);
}

TEST(MailHeaders, ACheckerThreadFillsWhileTheUserInterfaceCopies) {
  ResetCoreState();
  std::atomic<bool> done{false};
  std::thread checker([&done] {
    for (int round = 0; round < 200; ++round) {
      ClearMailHeaders();
      for (int i = 0; i < 10; ++i) AddMailHeader(Header("user" + std::to_string(i) + "@x.org"));
      SetMailCount(10);
    }
    done = true;
  });
  int copies = 0;
  while (!done || copies == 0) {
    for (const auto& header : CopyMailHeaders()) EXPECT_EQ(std::string(header->GetFrom()).rfind("user", 0), 0u);
    ++copies;
  }
  checker.join();
  EXPECT_EQ(CopyMailHeaders().size(), 10u);
  ResetCoreState();
}

}  // namespace
