// The clipboard with a desktop behind it (a recording stand-in for the
// display's), and CF_HDROP blocks, also malformed ones from other programs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/display/SdlDisplay.h"
#include "platform/system/WinClipboardDrop.h"

namespace {

struct FakeDesktop {
  std::vector<std::string> offered;  // what we gave it
  std::string theirs;                // another program's text, if any
};
// Global because the callbacks are plain functions and ignore their context pointer. SetUp
// replaces it, so nothing carries over between Clipboard tests.
FakeDesktop g_desktop;

// Keeps each offer in order, so the tests can check both the latest text and how many offers were
// made.
bool Offer(const std::string& text, void*) {
  g_desktop.offered.push_back(text);
  return true;
}

// False means that no other program has text on the desktop; the output string is then left as it
// was.
bool Theirs(std::string* text, void*) {
  if (g_desktop.theirs.empty()) return false;
  *text = g_desktop.theirs;
  return true;
}

// Only the address is handed over in SetUp, so the table has static storage and stays valid for
// the whole test.
const platform::DesktopClipboardOps kOps{&Offer, &Theirs, nullptr};

class Clipboard : public testing::Test {
 protected:
  // This resets the desktop side only. Tests that put formats on the clipboard themselves call
  // EmptyClipboard first.
  void SetUp() override {
    g_desktop = FakeDesktop{};
    platform::SetDesktopClipboardOps(&kOps);
  }
  void TearDown() override { platform::SetDesktopClipboardOps(nullptr); }
};

// Copies a whole clipboard block, terminator included, so callers compare against text with its
// final zero. The clipboard must be open. A missing format gives an empty string.
std::string Block(UINT format) {
  HANDLE h = GetClipboardData(format);
  size_t n = GlobalSize(h);
  const char* p = static_cast<const char*>(h ? GlobalLock(h) : nullptr);
  return p ? std::string(p, n) : std::string();
}

TEST_F(Clipboard, OurTextGoesToTheDesktopWhenTheClipboardCloses) {
  ASSERT_TRUE(platform::SetClipboardText(nullptr, "grün"));
  EXPECT_EQ(g_desktop.offered, std::vector<std::string>{"grün"});
  // Only unicode text: offered as UTF-8.
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Drops the first text, so that the unicode block is the only source for what is offered on
  // closing.
  EmptyClipboard();
  const char16_t wide[] = u"Ω✓";
  HGLOBAL block = GlobalAlloc(GHND, sizeof wide);
  std::memcpy(GlobalLock(block), wide, sizeof wide);
  // From here the system owns the block, so the test neither frees it nor uses it again.
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
  EXPECT_EQ(g_desktop.offered.back(), "Ω✓");
  // CF_TEXT is made from it for a reader; reading offers nothing.
  std::string text;
  ASSERT_TRUE(platform::ClipboardText(nullptr, &text));
  EXPECT_EQ(text, "Ω✓");
  // One offer came from SetClipboardText and one from CloseClipboard; the read in between added
  // none.
  EXPECT_EQ(g_desktop.offered.size(), 2u);
}

TEST_F(Clipboard, AnotherProgramsTextReplacesOursAsTextAndUnicodeText) {
  UINT contact = RegisterClipboardFormat("ZEL contact");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL mine = GlobalAlloc(GHND, 5);
  // Five bytes: four digits and the terminator.
  std::memcpy(GlobalLock(mine), "1001", 5);
  SetClipboardData(contact, mine);
  HGLOBAL text = GlobalAlloc(GHND, 5);
  std::memcpy(GlobalLock(text), "ours", 5);
  SetClipboardData(CF_TEXT, text);
  CloseClipboard();
  // While the desktop's text is ours, the private format stays.
  g_desktop.theirs = "ours";
  // The desktop's text is compared with ours when the clipboard is opened. It equals our CF_TEXT
  // here, so nothing is replaced and the private format survives.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(IsClipboardFormatAvailable(contact));
  CloseClipboard();
  g_desktop.theirs = "außen";
  ASSERT_TRUE(OpenClipboard(nullptr));
  // Differing text replaces the whole clipboard, private formats included, so a contact cannot
  // remain beside text it does not belong to.
  EXPECT_FALSE(IsClipboardFormatAvailable(contact));
  EXPECT_EQ(Block(CF_TEXT), std::string("außen") + '\0');
  const std::string wide = Block(CF_UNICODETEXT);
  ASSERT_EQ(wide.size(), 12u);  // five units and a terminator
  // Little-endian UTF-16: 'a' is 61 00. The length is given because the literal contains zeros.
  EXPECT_EQ(wide.substr(0, 4), std::string("a\0u\0", 4));
  EXPECT_EQ(GetClipboardOwner(), nullptr);
  CloseClipboard();
  // The single offer is "ours" from the first close. Offering foreign text back would take the
  // desktop's clipboard away from its owner.
  EXPECT_EQ(g_desktop.offered.size(), 1u) << "their text is not offered back";
}

TEST(ForeignText, IsReadUpToItsEndAndRefusedWhenTooLong) {
  std::string out;
  // There is no terminator, so reading has to end at the given size.
  const char unterminated[4] = {'a', 'b', 'c', 'd'};
  ASSERT_TRUE(platform::TakeForeignText(unterminated, sizeof unterminated, &out));
  EXPECT_EQ(out, "abcd");
  ASSERT_TRUE(platform::TakeForeignText("ab\0cd", 5, &out));
  EXPECT_EQ(out, "ab");
  // One byte over the limit. The output is preset below to show that a refusal leaves it
  // untouched.
  std::string huge(platform::kMaxForeignBlock + 1, 'x');
  out = "kept";
  EXPECT_FALSE(platform::TakeForeignText(huge.data(), huge.size(), &out));
  EXPECT_EQ(out, "kept");
  EXPECT_FALSE(platform::TakeForeignText(nullptr, 3, &out));
}

TEST(DropFiles, NamesComeBackWithTheirCountLengthsAndPoint) {
  HGLOBAL block = platform::MakeDropFiles({"/tmp/a b.txt", "", "/tmp/ä.wav"}, POINT{7, 9}, false);
  HDROP drop = reinterpret_cast<HDROP>(block);
  ASSERT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 2u) << "an empty name is left out";
  // Lengths are in UTF-8 bytes without the terminator: 12 for "/tmp/a b.txt", and 11 for the other
  // name, whose "ä" takes two.
  EXPECT_EQ(DragQueryFile(drop, 0, nullptr, 0), 12u);
  char name[64];
  EXPECT_EQ(DragQueryFile(drop, 1, name, sizeof name), 11u);
  EXPECT_STREQ(name, "/tmp/ä.wav");
  // Cut to fit, never inside a character.
  EXPECT_EQ(DragQueryFile(drop, 1, name, 7), 5u);
  EXPECT_STREQ(name, "/tmp/");
  EXPECT_EQ(DragQueryFile(drop, 2, name, sizeof name), 0u);
  POINT at{};
  EXPECT_TRUE(DragQueryPoint(drop, &at));
  EXPECT_EQ(at.x, 7);
  EXPECT_EQ(at.y, 9);
  // DragFinish frees the block, which is why its size then reads as 0 and no GlobalFree follows.
  DragFinish(drop);
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_EQ(platform::MakeDropFiles({}, POINT{}, false), nullptr);
}

// A block as another program might hand it over.
HGLOBAL Raw(const DROPFILES& head, const std::string& names) {
  // The block ends exactly where the names do and the header is copied unchecked, so a case can
  // give a wrong offset or leave out terminators.
  HGLOBAL block = GlobalAlloc(GHND, sizeof head + names.size());
  auto* p = static_cast<char*>(GlobalLock(block));
  std::memcpy(p, &head, sizeof head);
  std::memcpy(p + sizeof head, names.data(), names.size());
  return block;
}

TEST(DropFiles, MalformedBlocksAreReadNoFurtherThanTheyReach) {
  struct Case {
    const char* what;
    DROPFILES head;
    std::string names;
    std::vector<std::string> expected;
  };
  // The right offset for the names, directly after the header; cases with another value point
  // beyond the block or into the header.
  const DWORD start = sizeof(DROPFILES);
  // Explicit string lengths keep the embedded zeros. The wide case holds the units 78, E4, 0, 0
  // and must come back as "xä" in UTF-8. A name whose end lies outside the block is dropped, so
  // "a\0bcd" yields only "a".
  const Case cases[] = {
      {"well formed", {start, {}, FALSE, FALSE}, std::string("a\0b\0\0", 5), {"a", "b"}},
      {"no final terminator", {start, {}, FALSE, FALSE}, std::string("a\0b\0", 4), {"a", "b"}},
      {"a last name without its end", {start, {}, FALSE, FALSE}, std::string("a\0bcd", 5), {"a"}},
      {"names beyond the block", {4096, {}, FALSE, FALSE}, std::string("a\0\0", 3), {}},
      {"names inside the header", {4, {}, FALSE, FALSE}, std::string("a\0\0", 3), {}},
      {"wide names", {start, {}, FALSE, TRUE}, std::string("x\0\xe4\0\0\0\0\0", 8), {"x\xc3\xa4"}},
      {"a wide name cut off", {start, {}, FALSE, TRUE}, std::string("x\0y", 3), {}},
  };
  for (const Case& c : cases) {
    HGLOBAL block = Raw(c.head, c.names);
    EXPECT_EQ(platform::DropFileNames(block), c.expected) << c.what;
    // The count from DragQueryFile must agree with DropFileNames, as both read the same untrusted
    // header.
    EXPECT_EQ(DragQueryFile(reinterpret_cast<HDROP>(block), 0xFFFFFFFFu, nullptr, 0), c.expected.size()) << c.what;
    GlobalFree(block);
  }
  HGLOBAL tiny = GlobalAlloc(GHND, 6);
  EXPECT_EQ(DragQueryFile(reinterpret_cast<HDROP>(tiny), 0xFFFFFFFFu, nullptr, 0), 0u) << "shorter than its header";
  GlobalFree(tiny);
  EXPECT_EQ(DragQueryFile(nullptr, 0xFFFFFFFFu, nullptr, 0), 0u);
}

// Drops from other programs, as the display hands them on.
std::vector<std::string> g_dropped;
POINT g_droppedAt{};

// The receiver owns the drop handle. Names and point are copied out before DragFinish, because the
// handle is no longer valid after it.
LRESULT CALLBACK TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DROPFILES) {
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    g_dropped = platform::DropFileNames(reinterpret_cast<HGLOBAL>(drop));
    DragQueryPoint(drop, &g_droppedAt);
    DragFinish(drop);
    return 0;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST(OutsideDrops, FilesGoToTheNearestWindowThatAcceptsThemTextToAnEdit) {
  platform::HeadlessDesktop desktop;
  platform::ctl::RegisterControls();
  WNDCLASS wc{};
  wc.lpfnWndProc = TargetProc;
  wc.lpszClassName = "DropTarget";
  RegisterClass(&wc);
  HWND top = CreateWindowEx(0, "DropTarget", "t", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowEx(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 20, top, nullptr, nullptr, nullptr);
  platform::OutsideDrop drop;
  drop.under = edit;
  // A screen position. The popup's client area starts at (100, 100), so the target must see (30,
  // 15). The point also lies within the edit, which covers x 110 to 310 and y 110 to 130.
  drop.at = POINT{130, 115};
  drop.files = {"/home/u/x y.txt"};
  platform::DeliverOutsideDrop(drop);
  desktop.Pump();
  EXPECT_TRUE(g_dropped.empty()) << "nobody accepts files yet";
  // Only the parent accepts files, so a drop on the edit has to climb one level to reach it.
  DragAcceptFiles(top, TRUE);
  platform::DeliverOutsideDrop(drop);
  desktop.Pump();
  EXPECT_EQ(g_dropped, std::vector<std::string>{"/home/u/x y.txt"});
  EXPECT_EQ(g_droppedAt.x, 30);
  EXPECT_EQ(g_droppedAt.y, 15);
  platform::OutsideDrop text;
  text.under = edit;
  text.isText = true;
  text.text = "https://example.org/";
  platform::DeliverOutsideDrop(text);
  // No Pump comes first here: the edit must already hold the text when DeliverOutsideDrop returns.
  char got[64] = "";
  GetWindowText(edit, got, sizeof got);
  EXPECT_STREQ(got, "https://example.org/");
  DestroyWindow(top);
}

}  // namespace
