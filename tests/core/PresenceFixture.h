#pragma once
// The status side's test bench: the log-in bench (a main window, a session
// whose commands land in a recording window) with recording status-message
// windows: each one opened is noted and registered in the owner's registry
// under its kind, so that a closed one is seen gone.
#include <vector>

#include "core/LoginFixture.h"
#include "data/BCPacket.h"
#include "net/BCSessionCodes.h"

namespace coretest {

class PresenceFixture : public LoginFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The owner windows of the status side that are open now, in kind order.
  std::vector<int> OpenStatusWindows() const;
  // The status words sent with 1240, in order.
  std::vector<DWORD> SentStatuses();
  void Connect(bool on);

 public:
  static std::vector<int> s_opened;  // kinds, in order (2041 the note)

 private:
  BCMessagingOps m_beforePresenceMakers;
  BCUiDialogOps m_beforePresenceNotes;
};

}  // namespace coretest
