// Every picture of the shared image list that the program shows has a role
// in the art's list of roles (resources/art/shared-icons.txt, written with
// the pictures by make-art.py) and something drawn in it: the menu table's
// pictures, the event pictures, the statuses, overlays, window icons and
// the recipient marks.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "core/BCNotify.h"
#include "core/BCSharedIcons.h"
#include "data/BCListOfData.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "ui/BCMenuItem.h"
#include "ui/MenuFixture.h"

namespace {

using menutest::MenuFixture;

constexpr int kEventKinds = 26;
constexpr COLORREF kBack = RGB(1, 2, 3);
constexpr int kLeastDrawnPixels = 12;

// Window icons the windows ask for by number.
constexpr int kWindowIcons[] = {0, 2, 7, 10, 13, 14, 18, 19, 22, 38, 46, 50, 52, 57, 69, 74, 78, 81, 84, 89, 94, 95, 102};
constexpr int kNamedIcons[] = {ICON_CHAT, ICON_FILE, ICON_TAB_ALL, ICON_TAB_ONLINE, ICON_ONLINE, ICON_AWAY,
                               ICON_OFFLINE, ICON_MAIN, ICON_BLINK_OFF, ICON_REGISTER, ICON_OCCUPIED,
                               ICON_INVISIBLE, ICON_FREE_FOR_CHAT, ICON_DND, ICON_NA, ICON_OVERLAY_AWAY,
                               ICON_OVERLAY_OCCUPIED, ICON_OVERLAY_INVISIBLE, ICON_OVERLAY_ONLY_FROM_LIST,
                               ICON_OVERLAY_FREE_FOR_CHAT, ICON_OVERLAY_DND, ICON_OVERLAY_NA};
// The marks of a multi-recipient send window's rows: sending, delivered, failed.
constexpr int kRecipientMarks[] = {56, 54, 55};
constexpr int kConnectingFirst = 35, kConnectingLast = 42;

std::map<int, std::string> ReadRoles() {
  std::map<int, std::string> roles;
  std::ifstream in(std::string(ZEL_ART_DIR) + "/shared-icons.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int index = -1;
    std::string role;
    if (fields >> index && std::getline(fields >> std::ws, role)) roles[index] = role;
  }
  return roles;
}

// Picture index -> where the program uses it.
std::map<int, std::string> UsedPictures() {
  std::map<int, std::string> used;
  for (std::int32_t i = 0; i < g_MenuItems.GetCount(); ++i) {
    auto* record = dynamic_cast<BCIconMenuItem*>(static_cast<BCMenuItem*>(g_MenuItems.GetAt(i)));
    if (record && record->m_imageList == GetSharedImageList())
      used.emplace(record->m_imageIndex, "menu item " + std::to_string(record->m_commandId));
  }
  for (int kind = 0; kind < kEventKinds; ++kind) {
    used.emplace(GetEventTypeIcon(kind), "waiting event of kind " + std::to_string(kind));
    used.emplace(GetReadEventIcon(kind), "read event of kind " + std::to_string(kind));
  }
  for (int index = kConnectingFirst; index <= kConnectingLast; ++index) used.emplace(index, "connecting");
  for (int index : kNamedIcons) used.emplace(index, "status, overlay or tab");
  for (int index : kWindowIcons) used.emplace(index, "window icon");
  for (int index : kRecipientMarks) used.emplace(index, "recipient mark");
  return used;
}

int DrawnPixels(int index) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, kSharedIconSize, kSharedIconSize);
  ReleaseDC(nullptr, screen);
  HBITMAP old = SelectObject(dc, bitmap);
  HBRUSH back = CreateSolidBrush(kBack);
  RECT all{0, 0, kSharedIconSize, kSharedIconSize};
  FillRect(dc, &all, back);
  const COLORREF before = GetPixel(dc, 0, 0);
  ImageList_Draw(*GetSharedImageList(), index, dc, 0, 0, ILD_TRANSPARENT);
  int drawn = 0;
  for (int y = 0; y < kSharedIconSize; ++y)
    for (int x = 0; x < kSharedIconSize; ++x) drawn += GetPixel(dc, x, y) != before;
  SelectObject(dc, old);
  DeleteObject(back);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return drawn;
}

class SharedPictures : public MenuFixture {};

TEST_F(SharedPictures, EveryPictureTheProgramShowsHasARoleAndIsDrawn) {
  const std::map<int, std::string> roles = ReadRoles();
  ASSERT_FALSE(roles.empty()) << "the art's list of roles is missing";
  const std::map<int, std::string> used = UsedPictures();
  ASSERT_GT(used.size(), 60u);
  for (const auto& [index, where] : used) {
    SCOPED_TRACE(std::to_string(index) + ", " + where);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, kSharedIconCount);
    EXPECT_TRUE(roles.count(index)) << "a spare picture stands in";
    EXPECT_GE(DrawnPixels(index), kLeastDrawnPixels);
  }
}

// A picture with no role shows nothing rather than a number or a letter.
TEST_F(SharedPictures, APictureWithoutARoleIsEmpty) {
  const std::map<int, std::string> roles = ReadRoles();
  ASSERT_FALSE(roles.empty());
  for (int index = 0; index < kSharedIconCount; ++index) {
    if (roles.count(index)) continue;
    SCOPED_TRACE(index);
    EXPECT_EQ(DrawnPixels(index), 0);
  }
}

}  // namespace
