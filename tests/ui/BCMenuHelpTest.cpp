// The help topics of menu commands.
#include <gtest/gtest.h>

#include "ui/BCMenuHelp.h"

// Looks up the help topic of each listed command. Commands may share a topic, as 32904 and 61643
// both give 36; a command outside the table, 0 and 65535 included, gives 0.
TEST(MenuHelp, EachCommandHasItsTopicAndOthersNone) {
  struct Row {
    UINT command;
    DWORD topic;
  };
  const Row rows[] = {
      {61218, 4},   {61749, 19},  {61205, 30},  {61597, 35},  {32904, 36},  {61643, 36},  {61250, 206},
      {61216, 206}, {32826, 310}, {61424, 310}, {61670, 316}, {61436, 344}, {61815, 388}, {32890, 402},
      {32850, 434}, {61726, 536}, {61813, 541}, {61775, 582}, {61572, 600},
      // Commands the table does not hold.
      {61341, 0},   {0, 0},       {33138, 0},   {65535, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(GetMenuHelpId(row.command), row.topic) << row.command;
}
