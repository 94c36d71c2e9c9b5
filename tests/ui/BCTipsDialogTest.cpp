// The tip of the day on the headless desktop: opened by its launcher, read
// from the tips file at the owner's "Tip Position", round again at the end
// of the file, and what a missing or broken file shows.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "core/seams/BCUiLaunchers.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCWindowRegistry.h"
#include "platform/system/WinFiles.h"
#include "resources/ids.h"
#include "support/PrivateHome.h"
#include "ui/BCTipsDialog.h"
#include "AppDialogsFixture.h"

namespace {

using appdialogstest::Fixture;

// Shown when no file name is set and also when the named file does not exist. Neither case writes
// a position.
constexpr char kNoFile[] = "There is no tips file. New tips come from the server while you are on-line.";
// Shown when the file exists but the read gives no tip, as with a folder, an empty file or a
// negative position. The stored position then becomes 0.
constexpr char kBroken[] = "The tips file could not be read. The tips start again from the beginning.";

// A test writes a tips file, names it in the registry, sets the owner's position and launches. The
// dialog's text, the owner's position and the stored one are then read back.
class TipsDialog : public Fixture {
 protected:
  // Registry values can outlast a test, so both are forgotten here. Otherwise a position left by
  // an earlier test could pass for one written by this one.
  void SetUp() override {
    Fixture::SetUp();
    Forget(g_OwnerKeyPath, "Prefs", "Tip Position");
    Forget(kDefaultPrefsKey, "", "NetTips");
  }
  static std::string Folder() { return testsupport::PrivateHomePath(); }
  static void UseFile(const std::string& path) {
    RegWriteStringAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "NetTips", path.c_str());
  }
  // Binary mode writes the line ends just as given, which matters because the expected positions
  // count bytes. The stream is a temporary, so the file is closed before its path is returned.
  static std::string Write(const char* name, const std::string& text) {
    std::string path = Folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Gives the handle of the registered window, or null when none is registered. With a tip window
  // already open it gives that same handle, which is how a second launch is checked.
  HWND Launch() {
    EXPECT_EQ(OpenTipOfTheDay(), 1);
    CWnd* window = m_owner->m_windows.FindByKind(WK_TIP);
    m_desktop->Pump();
    return window ? window->m_hWnd : nullptr;
  }
  std::string Tip(HWND hwnd) { return m_desktop->Control(hwnd, IDC_TIP_TEXT).text; }
  bool NextEnabled(HWND hwnd) { return m_desktop->Control(hwnd, IDC_TIP_NEXT).enabled; }
};

// A position is the byte offset just after the tip shown. The first line takes 9 + 2 bytes, giving
// 11; the second takes 19 + 1, since ñ and ú are two bytes each, giving 31; the third takes 9 + 1,
// giving 41.
constexpr char kThreeTips[] = "First tip\r\nSecond tip, ñandú\nThird tip\n";

TEST_F(TipsDialog, EachTipInTurnAndAtTheEndTheFirstAgainWithThePositionFollowing) {
  UseFile(Write("tips.txt", kThreeTips));
  m_owner->m_tipPosition = 0;
  HWND hwnd = Launch();
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(Launch(), hwnd) << "a second launch brings it forward";
  EXPECT_EQ(m_owner->m_windows.GetCount(), 1);
  struct Step {
    const char* tip;
    long position;
  };
  // At 41 the file is used up, so the fourth step reads from the start again and the position
  // falls back to 11.
  const Step steps[] = {{"First tip", 11}, {"Second tip, ñandú", 31}, {"Third tip", 41}, {"First tip", 11},
                        {"Second tip, ñandú", 31}};
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    SCOPED_TRACE(i);
    // Step 0 checks the tip the launch itself showed, so Next is clicked only from step 1 on.
    if (i > 0) ClickControl(hwnd, IDC_TIP_NEXT);
    EXPECT_EQ(Tip(hwnd), steps[i].tip);
    EXPECT_EQ(StoredNumber("Tip Position"), steps[i].position);
    EXPECT_EQ(m_owner->m_tipPosition, steps[i].position);
    EXPECT_TRUE(NextEnabled(hwnd));
    if (i == 1) Snapshot(hwnd, "tip-of-the-day");
  }
}

TEST_F(TipsDialog, AReopenedWindowGoesOnWhereTheLastOneStopped) {
  UseFile(Write("tips.txt", kThreeTips));
  // 11 is the start of the second line. Showing that tip moves the position to 31, so the next
  // launch shows the third tip without a click on Next.
  m_owner->m_tipPosition = 11;
  HWND hwnd = Launch();
  EXPECT_EQ(Tip(hwnd), "Second tip, ñandú");
  ClickControl(hwnd, IDOK);
  m_desktop->Pump();
  EXPECT_FALSE(IsWindow(hwnd));
  hwnd = Launch();
  EXPECT_EQ(Tip(hwnd), "Third tip");
}

struct FileRow {
  const char* name;
  enum { None, Missing, Folder, Empty, Tips } file;
  long position;
  const char* tip;
  bool next;
  long storedPosition;  // afterwards (-1: never written)
};

// The third and fourth rows use the same good file: -5 gives the broken message and stores 0,
// while 5000, past its 41 bytes, wraps to the first tip and stores 11.
const FileRow kFileRows[] = {
    {"no file name", FileRow::None, 0, kNoFile, false, -1},
    {"a file that is not there", FileRow::Missing, 0, kNoFile, false, -1},
    {"a position the file cannot take", FileRow::Tips, -5, kBroken, false, 0},
    {"a position past the end starts again", FileRow::Tips, 5000, "First tip", true, 11},
    {"a file that cannot be read", FileRow::Folder, 0, kBroken, false, 0},
    {"an empty file", FileRow::Empty, 0, kBroken, false, 0},
};

TEST_F(TipsDialog, AMissingOrBrokenFileSaysSoAndNextIsOff) {
  for (const FileRow& row : kFileRows) {
    SCOPED_TRACE(row.name);
    // Forgotten on each pass, so that -1 really means this row wrote nothing.
    Forget(g_OwnerKeyPath, "Prefs", "Tip Position");
    Forget(kDefaultPrefsKey, "", "NetTips");
    switch (row.file) {
      case FileRow::None: break;
      case FileRow::Missing: UseFile(Folder() + "/no-such-tips.txt"); break;
      case FileRow::Folder: {
        std::string path = Folder() + "/tips-folder";
        mkdir(path.c_str(), 0700);
        UseFile(path);
        break;
      }
      case FileRow::Empty: UseFile(Write("empty.txt", "")); break;
      case FileRow::Tips: UseFile(Write("tips.txt", kThreeTips)); break;
    }
    m_owner->m_tipPosition = static_cast<int>(row.position);
    HWND hwnd = Launch();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(Tip(hwnd), row.tip);
    EXPECT_EQ(NextEnabled(hwnd), row.next);
    EXPECT_EQ(StoredNumber("Tip Position"), row.storedPosition);
    if (row.file == FileRow::Folder) Snapshot(hwnd, "tip-of-the-day-broken");
    // The window must be gone before the next row, or Launch would only bring the old one forward
    // with its old text.
    ClickControl(hwnd, IDOK);
    m_desktop->Pump();
    EXPECT_FALSE(IsWindow(hwnd));
  }
}

TEST_F(TipsDialog, ClosingKeepsTheStartUpChoice) {
  UseFile(Write("tips.txt", kThreeTips));
  struct Row {
    const char* name;
    int before;
    bool toggle;
    bool closeBox;
    int after;
  };
  const Row rows[] = {
      {"kept on, OK", 1, false, false, 1},
      {"turned off, OK", 1, true, false, 0},
      {"turned on, the close box", 0, true, true, 1},
      {"kept off, Esc", 0, false, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    m_owner->m_tipStartup = row.before;
    HWND hwnd = Launch();
    EXPECT_EQ(IsDlgButtonChecked(hwnd, IDC_TIP_STARTUP) == BST_CHECKED, !!row.before);
    if (row.toggle) ClickControl(hwnd, IDC_TIP_STARTUP);
    // The closeBox flag is looked at first, then the word Esc in the row's name, and OK is the
    // rest. Renaming the last row without that word would change what it tests.
    if (row.closeBox) m_desktop->Click(CloseBox(hwnd));
    else if (std::string(row.name).find("Esc") != std::string::npos) m_desktop->Key(VK_ESCAPE);
    else ClickControl(hwnd, IDOK);
    m_desktop->Pump();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(m_owner->m_windows.HasKind(WK_TIP));
    EXPECT_EQ(m_owner->m_tipStartup, row.after);
    // The choice must reach both the owner in memory and the stored setting.
    EXPECT_EQ(StoredFlag("Tip Startup"), row.after);
  }
}

}  // namespace
