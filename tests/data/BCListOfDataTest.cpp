// The menu-data library: its lists, its web links with their pictures and
// command ids, and its use as the source of resources.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/BCListOfData.h"
#include "platform/afx/AfxGdi.h"
#include "platform/afx/AfxThread.h"

TEST(ListOfData, TheDirectoryListEndsWithItsMarker) {
  int i = 0;
  // The list has no count: callers step through it until they meet the marker text.
  while (std::strcmp(BCListOfData::ReadSearchDirList(i), BCListOfData::GetEndListName()) != 0) {
    EXPECT_GT(std::strlen(BCListOfData::ReadSearchDirList(i)), 0u);
    // The bound stops the loop if the marker is ever lost.
    ASSERT_LT(++i, 100);
  }
  EXPECT_GT(i, 0);
  // An index below the list also answers with the marker, so a caller's loop ends at once.
  EXPECT_STREQ(BCListOfData::ReadSearchDirList(-1), BCListOfData::GetEndListName());
  EXPECT_GT(std::strlen(BCListOfData::GetPopAddressName()), 0u);
  EXPECT_GT(std::strlen(GetDllVersionName()), 0u);
}

TEST(ListOfData, EachLinkHasACaptionAnHttpsAddressAndACommandOfTheRange) {
  const int n = BCMenuConectedToURL::GetNumberOfMenus();
  ASSERT_GT(n, 0);
  EXPECT_GT(std::strlen(BCMenuConectedToURL::GetSeperatorName()), 0u);
  for (int i = 0; i < n; ++i) {
    ASSERT_NE(BCMenuConectedToURL::GetMenuURLName(i), nullptr);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    EXPECT_EQ(std::string(BCMenuConectedToURL::GetDirWWW(i)).rfind("https://", 0), 0u) << i;
  }
  for (int outside : {-1, n}) {
    EXPECT_EQ(BCMenuConectedToURL::GetMenuURLName(outside), nullptr);
    EXPECT_EQ(BCMenuConectedToURL::GetDirWWW(outside), nullptr);
  }
  // Link i has the command id start + i, so the last one used is start + n - 1 and must not pass
  // the end of the range.
  EXPECT_LE(GetMenuSystemStart() + static_cast<UINT>(n) - 1, GetMenuSystemEnd());
  const UINT heading = GetMenuSystemSeperator();
  // The heading's id lies outside the range, so it can't be mistaken for a link.
  EXPECT_TRUE(heading < GetMenuSystemStart() || heading > GetMenuSystemEnd());
}

TEST(ListOfData, ThePicturesAreMadeOnceOnePerLink) {
  // Holds only while no earlier test leaves the pictures loaded, which is why this test frees them
  // at its end.
  EXPECT_EQ(GetiIconsImageList(), nullptr);
  ASSERT_TRUE(BCMenuSystemIconsLoad::LoadImages());
  CImageList* images = GetiIconsImageList();
  ASSERT_NE(images, nullptr);
  EXPECT_EQ(images->GetImageCount(), BCMenuConectedToURL::GetNumberOfMenus());
  int cx = 0, cy = 0;
  ImageList_GetIconSize(images->GetSafeHandle(), &cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);
  ASSERT_TRUE(BCMenuSystemIconsLoad::LoadImages());
  EXPECT_EQ(GetiIconsImageList(), images) << "a second load keeps the list";
  BCMenuSystemIconsLoad::FreeImages();
  EXPECT_EQ(GetiIconsImageList(), nullptr);
}

TEST(ListOfData, TheLibraryIsASecondResourceModule) {
  HINSTANCE program = AfxGetResourceHandle();
  EXPECT_NE(GetMenuDataModule(), program);
  {
    // The constructor switches the resource handle to the library, and leaving the scope puts the
    // program's handle back.
    BCLibraryResources library;
    EXPECT_EQ(AfxGetResourceHandle(), GetMenuDataModule());
  }
  EXPECT_EQ(AfxGetResourceHandle(), program);
}
