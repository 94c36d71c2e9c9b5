// The submenu of the owner's external applications: its records follow the
// owner's list from one opening to the next, and the menu shown holds the
// applications with an icon, its headings and the popup of the others.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BCSharedIcons.h"
#include "data/BCControllerState.h"
#include "data/BCArrayDeleters.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "ui/BCMenuItem.h"
#include "ui/MenuFixture.h"

namespace {

// The fixture's owner is the current owner during a test, and the menu's applications come from
// him. The records made for them are kept in the global g_ExternalAppMenuItems and outlive the
// menus, so a test can look them up after the menu has closed.
class ExternalAppsMenu : public menutest::MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    g_CurrentOwner = &owner_;
  }
  void TearDown() override {
    // The owner is a member and dies with the fixture, so the global must not go on pointing to
    // him.
    g_CurrentOwner = nullptr;
    MenuFixture::TearDown();
  }
  void AddApp(const std::string& name, HICON icon) {
    auto* app = new BCExternalApp(10, name.c_str(), "run", nullptr, nullptr, nullptr, nullptr, nullptr, 1);
    app->m_icon = icon;
    owner_.m_externalApps.Add(app);
  }
  BCExternalApp* App(int i) { return owner_.m_externalApps.GetApp(i); }
  // Builds the submenu as the contact menu does and tracks it; answers what
  // it showed.
  platform::MenuSnapshot Open() {
    BCOwnerDrawMenu installed, other;
    installed.CreatePopupMenu();
    other.CreatePopupMenu();
    BuildExternalAppsMenu(&installed, &other);
    Measure(&installed);
    return desktop_->LastMenu();
  }
  std::vector<UINT> Ids(const std::vector<platform::MenuItemSnapshot>& items) {
    std::vector<UINT> ids;
    // An item that opens a popup counts as 0, whatever its id; a 0 at the end of an expected list
    // is the popup of the other applications.
    for (const platform::MenuItemSnapshot& item : items) ids.push_back(item.submenuHandle ? 0 : item.id);
    return ids;
  }

  BCOwner owner_{1001};
};

HICON Icon(int n) { return GetSharedIcon(n); }

// Ids follow the place in the owner's list, from 33138 on, not the place in the menu: Game is
// 33138, Board 33139 and Phone 33140. Board has no icon and moves to the popup, so the top level
// jumps from 33138 to 33140.
TEST_F(ExternalAppsMenu, ApplicationsWithAnIconAreInstalledAndTheOthersGoUnderTheSecondHeading) {
  AddApp("Game", Icon(4));
  AddApp("Board", nullptr);
  AddApp("Phone", Icon(5));
  platform::MenuSnapshot shown = Open();
  EXPECT_EQ(Ids(shown.items), (std::vector<UINT>{61545, 33138, 33140, 61544, 0}));
  EXPECT_EQ(shown.items[0].itemData, reinterpret_cast<ULONG_PTR>(FindMenuItem(61545)));
  // Both bits are expected: a heading is drawn by the program and cannot be chosen, whereas the
  // application's item checked below has only the owner-draw bit.
  EXPECT_EQ(shown.items[0].flags & (MF_OWNERDRAW | MF_DISABLED), static_cast<UINT>(MF_OWNERDRAW | MF_DISABLED));
  EXPECT_EQ(shown.items[1].itemData, reinterpret_cast<ULONG_PTR>(FindExternalAppMenuItem(33138)));
  EXPECT_EQ(shown.items[1].flags & (MF_OWNERDRAW | MF_DISABLED), static_cast<UINT>(MF_OWNERDRAW));
  EXPECT_EQ(shown.items[3].flags & MF_DISABLED, static_cast<UINT>(MF_DISABLED));
  EXPECT_EQ(shown.items[4].itemData, reinterpret_cast<ULONG_PTR>(FindMenuItem(61259)));
  EXPECT_EQ(Ids(shown.items[4].submenu), (std::vector<UINT>{33139}));
  for (const platform::MenuItemSnapshot& item : shown.items) EXPECT_TRUE(item.measured);
  BCIconMenuItem* game = FindExternalAppMenuItem(33138);
  ASSERT_NE(game, nullptr);
  EXPECT_STREQ(game->m_text, "Game");
  EXPECT_EQ(game->m_icon, Icon(4));
  EXPECT_EQ(game->m_imageList, nullptr);
  EXPECT_EQ(game->m_imageIndex, -1);
}

// The first heading is left out along with its applications. The only application still gets the
// first id, though it stands in the popup.
TEST_F(ExternalAppsMenu, WithNoInstalledApplicationTheMenuHoldsOnlyTheOthers) {
  AddApp("Board", nullptr);
  platform::MenuSnapshot shown = Open();
  EXPECT_EQ(Ids(shown.items), (std::vector<UINT>{61544, 0}));
  EXPECT_EQ(Ids(shown.items[1].submenu), (std::vector<UINT>{33138}));
}

// One step between two openings of the submenu, and what the record of
// the first application is afterwards.
struct Change {
  const char* name;
  void (*step)(BCOwner* owner);
  // Whether the second opening leaves the first opening's record in place, judged by the mark set
  // on it.
  bool keepsRecord;
  const char* text;  // null: no record
  int icon;          // shared icon number, -1 for none
};

const Change kChanges[] = {
    {"nothing changed", [](BCOwner*) {}, true, "Game", 4},
    {"renamed", [](BCOwner* o) { ReplaceString(&o->m_externalApps.GetApp(0)->m_name, StrDupOrNull("Chess")); }, false, "Chess", 4},
    {"a case change is a new name",
     [](BCOwner* o) { ReplaceString(&o->m_externalApps.GetApp(0)->m_name, StrDupOrNull("GAME")); }, false, "GAME", 4},
    {"another icon", [](BCOwner* o) { o->m_externalApps.GetApp(0)->m_icon = Icon(6); }, false, "Game", 6},
    {"uninstalled", [](BCOwner* o) { o->m_externalApps.GetApp(0)->m_icon = nullptr; }, false, "Game", -1},
    {"removed",
     [](BCOwner* o) {
       // The last one goes first: removing index 0 would move the other down to 0 and leave
       // nothing at 1. RemoveAt hands the item back, and it is deleted here.
       delete static_cast<BCExternalApp*>(o->m_externalApps.RemoveAt(1));
       delete static_cast<BCExternalApp*>(o->m_externalApps.RemoveAt(0));
     },
     false, nullptr, -1},
};

TEST_F(ExternalAppsMenu, RecordsAreRemadeWhenTheirApplicationChangesAndTrimmedWhenItGoes) {
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.name);
    DeleteExternalApps(&owner_.m_externalApps);
    AddApp("Game", Icon(4));
    AddApp("Board", Icon(5));
    Open();
    BCIconMenuItem* before = FindExternalAppMenuItem(33138);
    ASSERT_NE(before, nullptr);
    before->m_imageIndex = 77;  // marks the record of the first opening
    c.step(&owner_);
    platform::MenuSnapshot shown = Open();
    BCIconMenuItem* after = FindExternalAppMenuItem(33138);
    if (!c.text) {
      EXPECT_EQ(after, nullptr);
      EXPECT_EQ(FindExternalAppMenuItem(33139), nullptr);
      EXPECT_EQ(g_ExternalAppMenuItems.GetCount(), 0);
      EXPECT_EQ(Ids(shown.items), (std::vector<UINT>{61544, 0}));
      continue;
    }
    ASSERT_NE(after, nullptr);
    // The mark tells the records apart where comparing pointers could not, as a new record may be
    // given the old one's address.
    EXPECT_EQ(after->m_imageIndex == 77, c.keepsRecord);
    EXPECT_STREQ(after->m_text, c.text);
    EXPECT_EQ(after->m_icon, c.icon < 0 ? nullptr : Icon(c.icon));
    EXPECT_EQ(g_ExternalAppMenuItems.GetCount(), 2);
  }
}

TEST_F(ExternalAppsMenu, AtMostTheBoundRangeOfApplicationsIsListed) {
  // The ids from 33138 to 33338 have room for 201 applications, so 11 of the 212 are left out. The
  // menu then has 204 items: a heading, the 201, the second heading and the popup.
  for (int i = 0; i < 212; ++i) AddApp("App " + std::to_string(i), Icon(4));
  platform::MenuSnapshot shown = Open();
  EXPECT_EQ(g_ExternalAppMenuItems.GetCount(), kMaxExternalAppItems);
  EXPECT_NE(FindExternalAppMenuItem(33338), nullptr);
  EXPECT_EQ(FindExternalAppMenuItem(33339), nullptr);
  ASSERT_EQ(shown.items.size(), static_cast<size_t>(kMaxExternalAppItems) + 3);
  EXPECT_EQ(shown.items[1].id, 33138u);
  EXPECT_EQ(shown.items[kMaxExternalAppItems].id, 33338u);
  // An application listed beyond the limit would show up here with an id between 33338 and 61000.
  for (const platform::MenuItemSnapshot& item : shown.items)
    EXPECT_TRUE(item.submenuHandle || item.id <= 33338u || item.id >= 61000u) << item.id;
  // Fewer again: the records past the list go.
  DeleteExternalApps(&owner_.m_externalApps);
  AddApp("Only", Icon(4));
  Open();
  EXPECT_EQ(g_ExternalAppMenuItems.GetCount(), 1);
}

TEST_F(ExternalAppsMenu, WithoutAnOwnerNoApplicationIsListed) {
  // The first opening makes a record, so that the count of 0 at the end shows it was removed, not
  // that it never existed.
  AddApp("Game", Icon(4));
  Open();
  g_CurrentOwner = nullptr;
  platform::MenuSnapshot shown = Open();
  EXPECT_EQ(Ids(shown.items), (std::vector<UINT>{61544, 0}));
  EXPECT_EQ(g_ExternalAppMenuItems.GetCount(), 0);
}

// An installed application's item draws its icon at 5 pixels and its name.
TEST_F(ExternalAppsMenu, AnInstalledApplicationShowsItsIcon) {
  AddApp("Game", Icon(4));
  // Built by hand instead of through Open, since the painting has to be read while the menu's
  // window is still shown.
  BCOwnerDrawMenu installed, other;
  installed.CreatePopupMenu();
  other.CreatePopupMenu();
  BuildExternalAppsMenu(&installed, &other);
  Show(&installed, [&](HWND window) {
    std::vector<platform::gdi::PaintEntry> paint = desktop_->LastPaint(window);
    int icons = 0, names = 0;
    for (const platform::gdi::PaintEntry& e : paint) {
      // Each comparison adds 0 or 1, so a second drawing would be counted too. The icon spans 5 to
      // 21, which is 16 pixels, and the name starts 5 pixels further on, at 26.
      icons += e.primitive == "DrawIconEx" && e.rect.left == 5 && e.rect.right == 21;
      names += e.primitive == "TextOut" && e.text == "Game" && e.rect.left == 26;
    }
    EXPECT_EQ(icons, 1);
    EXPECT_EQ(names, 1);
  });
}

}  // namespace
