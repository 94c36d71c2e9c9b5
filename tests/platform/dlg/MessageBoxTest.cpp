/*
 * Checks what a message box answers when nobody is there to press a button. Without a handler,
 * MessageBox writes "[caption] text" to stderr and returns the box's default button; with one, the
 * handler's return value is the answer. The handler is process-wide state, so the tests that
 * install one put null back before they end, and the first test relies on none being set.
 */
#include "platform/dlg/WinMessageBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(MessageBox, DefaultAnswerIsTheDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONSTOP, IDOK},
      {MB_OK | MB_DEFBUTTON2, IDOK},  // beyond the last button: the first
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO, IDYES},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
      {MB_ABORTRETRYIGNORE, IDABORT},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
      {0x0000000F, 0},  // no such type
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::DefaultMessageBoxAnswer(c.type), c.answer) << std::hex << c.type;
    // Each box is captured by itself; GetCapturedStderr ends the capture, which must happen before
    // the next round starts another.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(nullptr, "Text", "Caption", c.type), c.answer) << std::hex << c.type;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Caption] Text\n");
  }
}

TEST(MessageBox, HandlerAnswersAndEmptyHandlerRestoresDefault) {
  std::vector<std::string> seen;
  // The handler holds a reference to seen, so it must be removed before this test returns.
  platform::SetMessageBoxHandler([&](const char* text, const char* caption, UINT type) {
    seen.push_back(std::string(caption) + "|" + text + "|" + std::to_string(type));
    return IDNO;
  });
  EXPECT_EQ(MessageBox(nullptr, "Delete?", "Confirm", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, MB_OK), IDNO);
  // MB_YESNO is 4 and MB_OK is 0. A null caption reaches the handler as "Error" and a null text as
  // an empty string, so the handler may build strings from both.
  EXPECT_EQ(seen, (std::vector<std::string>{"Confirm|Delete?|4", "Error||0"}));

  platform::SetMessageBoxHandler(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBox(nullptr, "Delete?", "Confirm", MB_YESNO), IDYES);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[Confirm] Delete?\n");
}

TEST(MessageBox, BoxesFromSeveralThreadsAllReachTheHandler) {
  // Atomic, so that the count is right even when the handler runs on several threads at once.
  std::atomic<int> calls{0};
  platform::SetMessageBoxHandler([&](const char*, const char*, UINT) {
    ++calls;
    return IDOK;
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 100; ++i) MessageBox(nullptr, "t", "c", MB_OK);
    });
  // The handler goes away after the joins; a box still to come would otherwise get the default
  // answer and the count would miss 4 x 100.
  for (auto& th : threads) th.join();
  platform::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(calls.load(), 400);
}

}  // namespace
