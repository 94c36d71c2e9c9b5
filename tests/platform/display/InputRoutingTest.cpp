// Input routing under a wait of its owner's: a modal loop waits through it
// for as long as the owner likes (a driven process waits for its next
// command so), its watcher hears of every modal loop, and input given from
// the wait reaches the dialog through the routing.
#include <gtest/gtest.h>

#include "platform/display/InputRouting.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/kernel/WinClock.h"
#include "platform/kernel/WinMessages.h"

namespace {

using platform::InputRouting;

struct Owner {
  InputRouting* input = nullptr;
  HWND dialog = nullptr;
  UINT templateId = 99;
  int waits = 0;
  std::vector<platform::ControlInfo> controls;
};

// Waits three times before it answers: a loop without script does not end.
bool WaitThenClickOk(void* context) {
  auto* owner = static_cast<Owner*>(context);
  if (owner->input->RunScriptStep()) return true;
  if (++owner->waits < 3) return true;
  owner->controls = owner->input->Controls(owner->dialog);
  RECT r{};
  GetWindowRect(GetDlgItem(owner->dialog, IDOK), &r);
  owner->input->Click(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  return true;
}

TEST(InputRoutingTest, AModalLoopWaitsThroughTheOwnersWaitAndTakesInputFromIt) {
  if (!platform::IsVirtualClock()) platform::UseVirtualClock(946684800);
  platform::StartWindowManager();
  platform::EnsureMessageQueue();
  Owner owner;
  {
    InputRouting input;
    owner.input = &input;
    input.Install(&WaitThenClickOk, &owner);
    input.WatchModals([&](HWND dialog, UINT templateId) {
      owner.dialog = dialog;
      owner.templateId = templateId;
    });
    EXPECT_EQ(MessageBox(nullptr, "Keep going?", "ZEL", MB_OKCANCEL), IDOK);
  }
  EXPECT_EQ(owner.templateId, 0u) << "a box is made in memory";
  EXPECT_EQ(owner.waits, 3);
  bool listed = false;
  for (const platform::ControlInfo& c : owner.controls)
    if (c.id == IDOK) listed = c.className == "Button" && c.visible && c.enabled && c.rect.right > c.rect.left;
  EXPECT_TRUE(listed) << "the box's OK button among its controls";
}

}  // namespace
