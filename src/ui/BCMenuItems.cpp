#include "ui/BCMenuItems.h"

#include <cstring>
#include <new>

#include "core/BCSharedIcons.h"
#include "data/BCControllerState.h"
#include "data/BCListOfData.h"
#include "data/BCOwner.h"
#include "platform/res/WinResources.h"
#include "ui/BCMenuItem.h"
#include "ui/BCOwnerDrawMenu.h"
#include "ui/BCSharedGdi.h"

BCPtrVector g_MenuItems;
BCPtrVector g_ExternalAppMenuItems;
CBitmap g_MenuSideBitmap;

namespace {

constexpr UINT kSideBitmapId = 157;
constexpr int kInstalledHeading = 61545;
constexpr int kOthersHeading = 61544;
constexpr int kOthersPopup = 61259;

enum class Kind { Icon, IconWithStrip, Heading, HeadingWithStrip, WebLinks };

struct Row {
  Kind kind;
  int id;
  int image;
};

// In menu order of the table; the web-link rows come from the menu-data
// library at their place.
constexpr Row kRows[] = {
    {Kind::Icon, 61388, 21}, {Kind::Icon, 61482, 21}, {Kind::Icon, 61549, 10}, {Kind::Icon, 61383, 10},
    {Kind::Icon, 61387, 17}, {Kind::Icon, 61220, 18}, {Kind::Icon, 61221, 19}, {Kind::Icon, 61204, 1},
    {Kind::Icon, 61205, 3},  {Kind::Icon, 61470, 65}, {Kind::Icon, 61473, 66}, {Kind::Icon, 61634, 65},
    {Kind::Icon, 61641, 66}, {Kind::Icon, 61639, 65}, {Kind::Icon, 61642, 66}, {Kind::Icon, 61399, 24},
    {Kind::Icon, 61664, 91}, {Kind::Icon, 61663, 87}, {Kind::Icon, 61436, 59}, {Kind::Icon, 61711, 81},
    {Kind::Icon, 61357, 3},  {Kind::Icon, 61691, 1},  {Kind::Icon, 61692, 1},  {Kind::Icon, 61358, 3},
    {Kind::Icon, 61816, 94}, {Kind::Icon, 61817, 93}, {Kind::Icon, 61300, 49}, {Kind::Icon, 61206, 5},
    {Kind::Icon, 61207, 6},  {Kind::Icon, 61208, 2},  {Kind::Icon, 61209, 8},  {Kind::Icon, 61210, 7},
    {Kind::Icon, 61211, 4},  {Kind::Icon, 61597, 79}, {Kind::Icon, 61643, 84}, {Kind::Icon, 61259, 46},
    {Kind::Icon, 61212, 10}, {Kind::Icon, 61214, 0},  {Kind::Icon, 61298, 2},  {Kind::Icon, 61213, 9},
    {Kind::Icon, 61216, 50}, {Kind::Icon, 61250, 50}, {Kind::Icon, 61215, 20}, {Kind::Icon, 61222, 12},

    {Kind::IconWithStrip, 61571, 15}, {Kind::IconWithStrip, 61572, 74}, {Kind::IconWithStrip, 61224, 15},
    {Kind::IconWithStrip, 61342, 15}, {Kind::IconWithStrip, 61217, 13}, {Kind::IconWithStrip, 61251, 22},
    {Kind::IconWithStrip, 61299, 50}, {Kind::IconWithStrip, 61218, 14}, {Kind::IconWithStrip, 61219, 16},

    {Kind::Icon, 61773, 13}, {Kind::Icon, 61774, 78}, {Kind::Icon, 61812, 100}, {Kind::Icon, 61813, 101},
    {Kind::Icon, 61775, 96}, {Kind::Icon, 61776, 97}, {Kind::Icon, 61777, 79},  {Kind::Icon, 61778, 5},
    {Kind::Icon, 61782, 89},

    {Kind::IconWithStrip, 61232, 44}, {Kind::IconWithStrip, 61249, 43}, {Kind::IconWithStrip, 61223, 17},

    {Kind::HeadingWithStrip, 61568, 0}, {Kind::HeadingWithStrip, 61573, 0}, {Kind::HeadingWithStrip, 61586, 0},
    {Kind::HeadingWithStrip, 61574, 0},

    {Kind::Icon, 61402, 2},  {Kind::Icon, 61394, 2},  {Kind::Icon, 61225, 18}, {Kind::Icon, 61226, 19},
    {Kind::Icon, 61227, 2},  {Kind::Icon, 61301, 57}, {Kind::Icon, 61238, 73}, {Kind::Icon, 61228, 73},
    {Kind::Icon, 61229, 73}, {Kind::Icon, 61230, 73}, {Kind::Icon, 61541, 73},

    {Kind::WebLinks, 0, 0},

    {Kind::Heading, 61545, 0}, {Kind::Heading, 61544, 0}, {Kind::Heading, 61395, 0}, {Kind::Heading, 61396, 0},
    {Kind::Heading, 61341, 0}, {Kind::Heading, 61653, 0},
    {Kind::Icon, 61828, 78},
    {Kind::Heading, 61392, 0},
    {Kind::Icon, 61393, 3},    {Kind::Icon, 61781, 3},    {Kind::Icon, 61780, 3},
    {Kind::Heading, 61419, 0}, {Kind::Heading, 61805, 0}, {Kind::Heading, 61667, 0}, {Kind::Heading, 61420, 0},
    {Kind::Heading, 61421, 0}, {Kind::Heading, 61427, 0}, {Kind::Heading, 61596, 0},
    {Kind::Icon, 61598, 78},
    {Kind::Heading, 61827, 0},
    {Kind::Icon, 61424, 24},   {Kind::Icon, 61670, 59},   {Kind::Icon, 61671, 91},   {Kind::Icon, 61704, 81},
    {Kind::Icon, 61426, 61},   {Kind::Icon, 61425, 87},   {Kind::Icon, 61423, 25},   {Kind::Icon, 61422, 23},
    {Kind::Heading, 61745, 0}, {Kind::Heading, 61744, 0}, {Kind::Heading, 61792, 0},
    {Kind::IconWithStrip, 61725, 94}, {Kind::IconWithStrip, 61726, 93},
    {Kind::Icon, 61749, 78},
    {Kind::IconWithStrip, 61756, 95},
};

BCMenuItem* MakeRecord(const Row& row) {
  const char* text = platform::FindString(static_cast<UINT>(row.id));
  CImageList* images = GetSharedImageList();
  switch (row.kind) {
    case Kind::Icon: return new (std::nothrow) BCIconMenuItem(row.id, text, images, row.image);
    case Kind::IconWithStrip:
      return new (std::nothrow)
          BCIconMenuItem(row.id, text, images, row.image, &g_MenuSideBitmap, kSideStripShownHeight);
    case Kind::Heading: return new (std::nothrow) BCMenuItem(row.id, text);
    case Kind::HeadingWithStrip:
      return new (std::nothrow) BCMenuItem(row.id, text, &g_MenuSideBitmap, kSideStripShownHeight);
    case Kind::WebLinks: break;
  }
  return nullptr;
}

// The rows of the menu-data library, built while it is the source of
// resources.
void AddWebLinkRows() {
  const char* caption = BCMenuConectedToURL::GetSeperatorName();
  BCLibraryResources library;
  g_MenuItems.Add(new (std::nothrow) BCMenuItem(static_cast<int>(GetMenuSystemSeperator()), caption));
  BCMenuSystemIconsLoad::LoadImages();
  const int room = static_cast<int>(GetMenuSystemEnd() - GetMenuSystemStart()) + 1;
  const int n = BCMenuConectedToURL::GetNumberOfMenus();
  for (int i = 0; i < n && i < room; ++i)
    g_MenuItems.Add(new (std::nothrow) BCIconMenuItem(static_cast<int>(GetMenuSystemStart()) + i,
                                                      BCMenuConectedToURL::GetMenuURLName(i), GetiIconsImageList(), i));
}

BCMenuItem* FindIn(const BCPtrVector& table, int commandId) {
  for (std::int32_t i = 0; i < table.GetCount(); ++i) {
    auto* record = static_cast<BCMenuItem*>(table.GetAt(i));
    if (record && record->m_commandId == commandId) return record;
  }
  return nullptr;
}

void DeleteExternalAppRecord(std::int32_t index) { delete static_cast<BCMenuItem*>(g_ExternalAppMenuItems.RemoveAt(index)); }

void DeleteExternalAppRecord(BCMenuItem* record) {
  for (std::int32_t i = 0; i < g_ExternalAppMenuItems.GetCount(); ++i)
    if (g_ExternalAppMenuItems.GetAt(i) == record) return DeleteExternalAppRecord(i);
}

bool SameText(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// The record of application i, kept while its name and icon are unchanged.
BCIconMenuItem* ExternalAppRecord(const BCExternalApp* app, int commandId) {
  BCIconMenuItem* record = FindExternalAppMenuItem(commandId);
  if (record && SameText(record->m_text, app->m_name) && record->m_icon == app->m_icon) return record;
  HICON icon = app->m_icon;
  if (record) {
    DeleteExternalAppRecord(record);
    if (!app->IsAvailable()) icon = nullptr;
  }
  record = new (std::nothrow) BCIconMenuItem(commandId, app->m_name, icon);
  g_ExternalAppMenuItems.Add(record);
  return record;
}

}  // namespace

void DeleteMenuItems(BCPtrVector* items) { items->DeleteAll<BCMenuItem>(); }

void BuildMenuItems() {
  g_MenuSideBitmap.DeleteObject();
  g_MenuSideBitmap.LoadBitmap(kSideBitmapId);
  SetMenuHeaderFont(GetHeaderFont());
  for (const Row& row : kRows) {
    if (row.kind == Kind::WebLinks) AddWebLinkRows();
    else g_MenuItems.Add(MakeRecord(row));
  }
}

void InitMenuItems() {
  BuildMenuItems();
  g_TrackedMenu = nullptr;
}

void FreeMenuItems() {
  DeleteMenuItems(&g_MenuItems);
  DeleteMenuItems(&g_ExternalAppMenuItems);
  BCMenuSystemIconsLoad::FreeImages();
  g_MenuSideBitmap.DeleteObject();
  SetMenuHeaderFont(nullptr);
}

BCMenuItem* FindMenuItem(int commandId) { return FindIn(g_MenuItems, commandId); }

BCIconMenuItem* FindExternalAppMenuItem(int commandId) {
  return static_cast<BCIconMenuItem*>(FindIn(g_ExternalAppMenuItems, commandId));
}

int GetMenuItemHeight(int commandId) {
  BCMenuItem* record = FindMenuItem(commandId);
  return record ? record->GetHeight() : 0;
}

int GetMenuItemWidth(int commandId) {
  BCMenuItem* record = FindMenuItem(commandId);
  return record ? record->GetWidth() : 0;
}

void BuildExternalAppsMenu(CMenu* installed, CMenu* other) {
  const BCExternalAppList* apps = g_CurrentOwner ? &g_CurrentOwner->m_externalApps : nullptr;
  int listed = apps ? apps->GetCount() : 0;
  if (listed > kMaxExternalAppItems) listed = kMaxExternalAppItems;
  for (int i = 0; i < listed; ++i) {
    const BCExternalApp* app = apps->GetApp(i);
    if (!app) continue;
    BCIconMenuItem* record = ExternalAppRecord(app, static_cast<int>(kFirstExternalAppCommand) + i);
    if (!record) continue;
    AppendOwnerDrawItem(record->m_icon ? installed : other, static_cast<UINT>(record->m_commandId), record);
  }
  const int beyond = static_cast<int>(kFirstExternalAppCommand) + listed;
  for (std::int32_t i = g_ExternalAppMenuItems.GetCount() - 1; i >= 0; --i) {
    auto* record = static_cast<BCMenuItem*>(g_ExternalAppMenuItems.GetAt(i));
    if (!record || record->m_commandId >= beyond) DeleteExternalAppRecord(i);
  }
  if (installed->GetMenuItemCount() > 0)
    InsertOwnerDrawItem(installed, 0, MF_BYPOSITION, kInstalledHeading, FindMenuItem(kInstalledHeading));
  AppendMenuHeading(installed, kOthersHeading, FindMenuItem(kOthersHeading));
  AppendOwnerDrawPopup(installed, FindMenuItem(kOthersPopup), other);
}
