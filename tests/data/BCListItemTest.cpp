// The items of the contact lists: the separators that head the groups, the
// order of the groups and the entry behind each row.
#include "data/BCListItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The answer is -1, 0 or 1. Ids 0 to 9 have a fixed rank that differs from their number: 8 comes
// before 2, and 6 before 5. Other ids compare by their own value, so -1 precedes 0 and 10 follows
// 9.
TEST(CompareGroupOrder, RanksTheListKindsAndKeepsOtherIds) {
  struct Case {
    int first, second, answer;
  };
  const Case cases[] = {
      {0, 0, 0},    {0, 1, -1},   {1, 7, -1},  {7, 8, -1},   {8, 2, -1},  {2, 3, -1},    {3, 4, -1},
      {4, 6, -1},   {6, 5, -1},   {5, 9, -1},  {9, 10, -1},  {2, 7, 1},   {5, 6, 1},     {9, 100, -1},
      {100, 110, -1}, {110, 100, 1}, {12, 10, 1}, {-1, 0, -1}, {100, 100, 0}, {10, 9, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareGroupOrder(c.first, c.second), c.answer) << c.first << " " << c.second;
}

TEST(CompareGroupOrder, SortsTheGroupsIntoTheirDisplayOrder) {
  std::vector<int> groups = {110, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 100};
  // std::sort needs a strict "comes before", so an answer of 0 for equal groups must count as
  // false.
  std::sort(groups.begin(), groups.end(), [](int a, int b) { return CompareGroupOrder(a, b) < 0; });
  EXPECT_EQ(groups, (std::vector<int>{0, 1, 7, 8, 2, 3, 4, 6, 5, 9, 100, 110}));
}

TEST(BCSeparatorItem, HeadsItsGroupWithTheGroupsName) {
  struct Case {
    int group;
    const char* name;
  };
  // Groups 5, 6 and 9, and ids outside the known kinds, have no heading text.
  const Case cases[] = {{0, "Online"},
                        {1, "Not In List"},
                        {2, "Offline"},
                        {3, "Waiting Authorization From"},
                        {4, "Future Users Watch"},
                        {5, ""},
                        {6, ""},
                        {7, "Random"},
                        {8, "Web Message"},
                        {9, ""},
                        {100, ""},
                        {-3, ""}};
  for (const Case& c : cases) {
    BCSeparatorItem separator(c.group);
    EXPECT_EQ(separator.m_tag, TAG_SEPR);
    EXPECT_EQ(separator.m_group, c.group);
    EXPECT_STREQ(separator.GetName(), c.name) << c.group;
    // For a group without a name GetSeparatorName gives null, while GetName turns that into the
    // empty text, so callers of GetName need no null check.
    EXPECT_EQ(GetSeparatorName(c.group) == nullptr, *c.name == '\0') << c.group;
  }
}

TEST(BCSeparatorItem, SetListKindMovesItAndSetNameDoesNothing) {
  BCSeparatorItem separator(KIND_LISTED_ONLINE);
  // The name comes from the group, so a name set from outside must not replace it.
  separator.SetName("Friends");
  EXPECT_STREQ(separator.GetName(), "Online");
  BCListItem* item = &separator;
  // Moving the item through its base class must change the heading too, as the name is looked up
  // from the current group.
  item->SetListKind(KIND_LISTED_OFFLINE);
  EXPECT_EQ(separator.m_group, KIND_LISTED_OFFLINE);
  EXPECT_STREQ(item->GetName(), "Offline");
}

TEST(BCRowEntry, HoldsTheItemAndTheListsTag) {
  BCSeparatorItem separator(KIND_RANDOM);
  // The entry merely points at the item. The separator lives on the stack here, so an entry must
  // not delete it.
  BCRowEntry entry{&separator, 0};
  EXPECT_EQ(entry.item->m_tag, TAG_SEPR);
  EXPECT_EQ(BCRowEntry{}.item, nullptr);
  EXPECT_EQ(BCRowEntry{}.tag, 0);
}

}  // namespace
