/*
 * Checks that a mail header record's text fields read as null until set and that setting one again
 * replaces its text, by changing the caller's buffer after the call and reading the getters back.
 */
#include "net/BCMailHeader.h"

#include <gtest/gtest.h>

namespace {

TEST(BCMailHeader, FieldsAreNullUntilSet) {
  BCMailHeader h;
  EXPECT_EQ(h.GetUidl(), nullptr);
  EXPECT_EQ(h.GetSubject(), nullptr);
  EXPECT_EQ(h.GetDate(), nullptr);
}

TEST(BCMailHeader, SettingTwiceKeepsACopyOfTheSecond) {
  BCMailHeader h;
  char text[] = "first";
  h.SetSubject(text);
  text[0] = 'F';  // the record holds its own copy
  EXPECT_STREQ(h.GetSubject(), "first");
  h.SetSubject("second");
  EXPECT_STREQ(h.GetSubject(), "second");
  h.SetUidl("1 abc");
  h.SetFrom("a@example.org");
  h.SetDate("Fri, 18 Dec 1998");
  EXPECT_STREQ(h.GetUidl(), "1 abc");
  EXPECT_STREQ(h.GetFrom(), "a@example.org");
  EXPECT_STREQ(h.GetDate(), "Fri, 18 Dec 1998");
}

}  // namespace
