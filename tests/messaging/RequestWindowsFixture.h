#pragma once
// The request windows' tests: the send fixture with the request windows'
// makers installed over the send windows' and Bob on line.
#include "core/seams/BCMessagingSeam.h"
#include "data/BCListItem.h"
#include "messaging/BCRequestWindowsInstall.h"
#include "SendFixture.h"

namespace sendtest {

constexpr DWORD kBob = 2002;

class RequestWindowsFixture : public SendFixture {
 protected:
  void SetUp() override {
    SendFixture::SetUp();
    BCMessagingOps ops = MessagingOps();
    FillRequestWindows(&ops);
    InstallMessagingOps(ops);
    m_bob = Listed(kBob, KIND_LISTED_ONLINE);
  }
  BCContact* m_bob = nullptr;
};

}  // namespace sendtest
