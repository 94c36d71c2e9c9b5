// Keys under Alt: WM_SYSKEYDOWN, WM_SYSCHAR and WM_SYSKEYUP with the
// context code, as a display backend's input (InjectKey, InjectChar) and
// the headless desktop's Key make them; DefWindowProc types no text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"

namespace {

// Bit 29 of a key message's lParam is the context code: set while Alt is down.
constexpr LPARAM kContext = LPARAM{1} << 29;

struct Heard {
  UINT message;
  WPARAM wParam;
  bool context;
  bool operator==(const Heard& o) const { return message == o.message && wParam == o.wParam && context == o.context; }
};
// Lets a failed comparison print the messages readably, with numbers in hex as they are usually
// listed; the stream is set back to decimal afterwards.
std::ostream& operator<<(std::ostream& out, const Heard& h) {
  return out << "{" << std::hex << h.message << " " << h.wParam << (h.context ? " alt" : "") << "}" << std::dec;
}

std::vector<Heard> g_heard;

LRESULT CALLBACK Listen(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The range runs through the plain and the system key messages and their characters, so a key
  // sent as the wrong kind is recorded too and spoils the comparison.
  if (message >= WM_KEYDOWN && message <= WM_SYSCHAR)
    g_heard.push_back(Heard{message, wParam, (lParam & kContext) != 0});
  return DefWindowProc(hwnd, message, wParam, lParam);
}

class SystemKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    platform::ctl::RegisterControls();
    WNDCLASS wc{};
    wc.lpfnWndProc = Listen;
    wc.lpszClassName = "SystemKeysTest";
    RegisterClass(&wc);
    top_ = CreateWindowEx(0, "SystemKeysTest", "", WS_POPUP | WS_VISIBLE, 40, 40, 300, 200, nullptr, nullptr, nullptr,
                          nullptr);
    // Key messages go to the window with the focus, so Listen hears them only once this is done.
    SetForegroundWindow(top_);
    SetFocus(top_);
    desktop_->Pump();
    // Forgets what creation and activation may have brought.
    g_heard.clear();
  }
  void TearDown() override {
    DestroyWindow(top_);
    desktop_->Pump();
    desktop_.reset();
  }
  // As the SDL display reports Alt and a letter: the keys, and the text.
  void BackendAltChord(UINT vk, char32_t text) {
    // Alt goes down first and comes up last, so the letter's press, text and release all fall
    // under it.
    platform::InjectKey(VK_MENU, true);
    platform::InjectKey(vk, true);
    platform::InjectChar(text);
    platform::InjectKey(vk, false);
    platform::InjectKey(VK_MENU, false);
    desktop_->Pump();
  }

  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  HWND top_ = nullptr;
};

TEST_F(SystemKeys, AnAltChordIsSystemKeysAndASystemCharacterWithTheContextCode) {
  // The keys carry the virtual key 'Q' and the character the typed 'q'. The last entry has no
  // context code, because Alt itself is up by then.
  const std::vector<Heard> expected = {{WM_SYSKEYDOWN, VK_MENU, true},
                                       {WM_SYSKEYDOWN, 'Q', true},
                                       {WM_SYSCHAR, 'q', true},
                                       {WM_SYSKEYUP, 'Q', true},
                                       {WM_SYSKEYUP, VK_MENU, false}};
  // Both ways of making input must give the same sequence.
  struct Case {
    const char* what;
    std::function<void()> input;
  } cases[] = {
      {"a backend's keys and text", [this] { BackendAltChord('Q', U'q'); }},
      {"the headless desktop's Key", [this] { desktop_->Key('Q', {VK_MENU}); }},
  };
  for (const Case& c : cases) {
    g_heard.clear();
    c.input();
    EXPECT_EQ(g_heard, expected) << c.what;
  }
}

// Ctrl held with Alt marks text being typed and not a command, so the character must arrive as
// WM_CHAR without the context code.
TEST_F(SystemKeys, CtrlAndAltTogetherTypeTextAsAltGrDoes) {
  platform::InjectKey(VK_CONTROL, true);
  platform::InjectKey(VK_MENU, true);
  platform::InjectChar(U'@');
  platform::InjectKey(VK_MENU, false);
  platform::InjectKey(VK_CONTROL, false);
  desktop_->Pump();
  // Two presses, the character and two releases; the character is the third.
  ASSERT_EQ(g_heard.size(), 5u);
  EXPECT_EQ(g_heard[2], (Heard{WM_CHAR, '@', false}));
}

TEST_F(SystemKeys, AltAndLettersTypeNothingIntoAnEditNorMoveAListBox) {
  HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 4, 4, 120, 20, top_, nullptr, nullptr, nullptr);
  HWND list = CreateWindowEx(0, "ListBox", "", WS_CHILD | WS_VISIBLE, 4, 30, 120, 100, top_, nullptr, nullptr, nullptr);
  // Each item starts with its own letter, so type-ahead on w would jump to index 2 and show at
  // once.
  for (const char* item : {"apple", "quince", "walnut"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  SendMessage(list, LB_SETCURSEL, 0, 0);
  SetFocus(edit);
  BackendAltChord('Q', U'q');
  BackendAltChord('W', U'w');
  EXPECT_EQ(GetWindowTextLength(edit), 0);
  SetFocus(list);
  BackendAltChord('W', U'w');
  // Still the item selected at the start: the chord was not taken as type-ahead.
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
  // Without Alt the same letters are text and type-ahead.
  desktop_->Type("w");
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  SetFocus(edit);
  desktop_->Type("qw");
  char text[8] = "";
  GetWindowText(edit, text, sizeof(text));
  // Exactly these two letters, so the earlier chords left nothing in the edit.
  EXPECT_STREQ(text, "qw");
}

}  // namespace
