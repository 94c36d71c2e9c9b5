/*
 * Runs windows on a virtual screen and clock: construction readies the clock, window manager,
 * input hooks and message queue in that order, and Advance steps time.
 */
#include "platform/display/HeadlessDesktop.h"

#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"

namespace platform {

HeadlessDesktop::HeadlessDesktop(int width, int height) : input_([] { AdvanceClock(50); }) {
  if (!IsVirtualClock()) UseVirtualClock(946684800);  // 2000-01-01
  StartWindowManager(width, height);
  input_.Install(&HeadlessDesktop::WaitInput, this);
  EnsureMessageQueue();
}

bool HeadlessDesktop::WaitInput(void* context) {
  auto* self = static_cast<HeadlessDesktop*>(context);
  if (self->input_.RunScriptStep()) return true;
  ++self->unexpectedModals_;
  return false;
}

void HeadlessDesktop::Advance(DWORD ms) {
  // Messages already queued are handled before the clock takes its first step.
  Pump();
  for (DWORD i = 0; i < ms; ++i) {
    AdvanceClock(1);
    Pump();
  }
}

}  // namespace platform
