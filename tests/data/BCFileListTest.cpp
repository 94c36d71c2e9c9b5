/*
 * Checks how paths become entries in a BCFileList, and how those entries survive copying and
 * storing. Real files, folders, links and pipes are made below a temporary home, then AddPath
 * reads them from disk and the assertions look at the entries and at the running totals. An
 * entry's location is split in three: the folder the added path lies in, the sub-folder below it,
 * and the name. The fixture's helpers take paths relative to the home.
 */
#include "data/BCFileList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

#include "data/BCMemoryStream.h"
#include "support/TempHome.h"

namespace {

class FileLists : public ::testing::Test {
 protected:
  std::string At(const std::string& rel) { return m_home.Path() + "/" + rel; }
  void Write(const std::string& rel, size_t n) {
    std::ofstream out(At(rel), std::ios::binary);
    out << std::string(n, 'x');
  }
  // The assertion guards the test's own setup: without the folder, later Write calls would
  // silently produce no file.
  void Folder(const std::string& rel) { ASSERT_EQ(::mkdir(At(rel).c_str(), 0755), 0); }
  // "sub-folder|name" of every entry, with its place in the list.
  static std::map<std::string, int> Places(const BCFileList& list) {
    // Entries with the same sub-folder and name share one key, so the map's size counts distinct
    // entries, while GetCount counts all of them.
    std::map<std::string, int> places;
    for (int i = 0; i < list.GetCount(); ++i)
      places[std::string(list.GetEntry(i)->m_subFolder) + "|" + list.GetEntry(i)->m_name] = i;
    return places;
  }
  testsupport::TempHome m_home;
};

TEST_F(FileLists, AFolderBringsEverythingBelowItEachFolderBeforeItsContents) {
  Folder("pics");
  Write("pics/a.jpg", 10);
  Folder("pics/old");
  Write("pics/old/b.jpg", 20);
  Folder("pics/empty");
  BCFileList list;
  // The added path ends in a backslash, yet the folder's entry must still be named "pics" and not
  // have an empty name.
  ASSERT_EQ(list.AddPath((At("pics") + "\\").c_str()), 1);
  auto places = Places(list);
  ASSERT_EQ(places.size(), 5u);
  // The added folder itself is the first entry, with an empty sub-folder. A receiver working
  // through the list in order can then create each folder before anything inside it.
  EXPECT_EQ(places.at("|pics"), 0);
  EXPECT_LT(places.at("pics|old"), places.at("pics\\old|b.jpg"));
  EXPECT_TRUE(places.count("pics|a.jpg"));
  EXPECT_TRUE(places.count("pics|empty"));
  // Folders add nothing to the size: 10 + 20 = 30. The five entries split into three folders
  // (pics, old, empty) and two files.
  EXPECT_EQ(list.m_totalSize, 30);
  EXPECT_EQ(list.m_dirCount, 3);
  EXPECT_EQ(list.FileCount(), 2);
  BCFileEntry* b = list.GetEntry(places.at("pics\\old|b.jpg"));
  EXPECT_EQ(b->m_kind, FILE_KIND_FILE);
  EXPECT_EQ(b->m_size, 20);
  EXPECT_GT(b->m_time, 0);
  char path[FILE_PATH_BUFFER];
  EXPECT_EQ(std::string(b->m_folder), m_home.Path() + "/");
  // Joins m_folder, m_subFolder and m_name. The host part keeps its slash, while the parts below
  // the added folder are joined with backslashes.
  EXPECT_EQ(std::string(b->FullPath(path, sizeof path)), m_home.Path() + "/pics\\old\\b.jpg");
  EXPECT_EQ(std::string(b->FolderPath(path, sizeof path)), m_home.Path() + "/pics\\old\\");
  // A buffer too small for the whole path gives null instead of a shortened path.
  EXPECT_EQ(b->FullPath(path, 10), nullptr);
  BCFileEntry* empty = list.GetEntry(places.at("pics|empty"));
  EXPECT_EQ(empty->m_size, 0);
  EXPECT_TRUE(empty->IsFolder());
}

TEST_F(FileLists, LinksPipesAndMissingPathsAreNotOffered) {
  Folder("d");
  Write("d/real", 5);
  // The links point to a folder outside the tree and to a file within it, so neither kind may be
  // followed or listed.
  ASSERT_EQ(::symlink("/etc", At("d/link").c_str()), 0);
  ASSERT_EQ(::symlink(At("d/real").c_str(), At("d/filelink").c_str()), 0);
  ASSERT_EQ(::mkfifo(At("d/pipe").c_str(), 0600), 0);
  BCFileList list;
  ASSERT_EQ(list.AddPath(At("d").c_str()), 1);
  auto places = Places(list);
  // What remains is the folder "d" and "real". The two links and the pipe are passed over without
  // making AddPath fail.
  EXPECT_EQ(places.size(), 2u);
  EXPECT_TRUE(places.count("d|real"));
  EXPECT_EQ(list.AddPath(At("missing").c_str()), 0);
  EXPECT_EQ(list.AddPath(At("d/pipe").c_str()), 0);
  EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(FileLists, AFileOf2GiBOrMoreIsRefusedAndNamed) {
  Folder("big");
  std::string big = At("big/huge.bin");
  { std::ofstream(big).put('x'); }
  // Extending with truncate gives the file its length without writing the data, so the test needs
  // no such amount of memory.
  ASSERT_EQ(::truncate(big.c_str(), FILE_SIZE_LIMIT), 0);
  BCFileList direct;
  EXPECT_EQ(direct.AddPath(big.c_str()), 0);
  EXPECT_EQ(direct.GetCount(), 0);
  ASSERT_NE(direct.m_tooLarge, nullptr);
  BCFileList walked;
  // One file that is too large makes the call fail for the whole folder, and m_tooLarge names the
  // file found during the walk.
  EXPECT_EQ(walked.AddPath(At("big").c_str()), 0);
  EXPECT_NE(std::string(walked.m_tooLarge).find("huge.bin"), std::string::npos);
  // One byte below the limit is the largest size accepted, and the total must hold it without
  // overflowing.
  ASSERT_EQ(::truncate(big.c_str(), FILE_SIZE_LIMIT - 1), 0);
  BCFileList fits;
  EXPECT_EQ(fits.AddPath(big.c_str()), 1);
  EXPECT_EQ(fits.m_totalSize, FILE_SIZE_LIMIT - 1);
}

TEST_F(FileLists, SerializedAndClonedListsKeepEveryField) {
  Folder("t");
  Write("t/one", 3);
  BCFileList list;
  ASSERT_EQ(list.AddPath(At("t").c_str()), 1);
  // Entry 1 is the file, because the folder comes first. A fixed time makes a lost or rebuilt time
  // show up in the comparison.
  list.GetEntry(1)->m_time = 123456;
  BCMemoryStream stream;
  list.Serialize(&stream, TAG_WRIT);
  stream.Seek(0);
  BCFileList read;
  read.Serialize(&stream, TAG_READ);
  std::unique_ptr<BCFileList> clone(list.Clone());
  // The same checks run over both copies, so a field added to one way of copying but not to the
  // other is noticed.
  for (const BCFileList* copy : {static_cast<const BCFileList*>(&read), static_cast<const BCFileList*>(clone.get())}) {
    ASSERT_EQ(copy->GetCount(), 2);
    EXPECT_EQ(copy->m_totalSize, 3);
    EXPECT_EQ(copy->m_dirCount, 1);
    for (int i = 0; i < 2; ++i) {
      const BCFileEntry* a = list.GetEntry(i);
      const BCFileEntry* b = copy->GetEntry(i);
      EXPECT_EQ(b->m_time, a->m_time);
      EXPECT_STREQ(b->m_name, a->m_name);
      EXPECT_STREQ(b->m_folder, a->m_folder);
      ASSERT_NE(b->m_subFolder, nullptr) << "the empty sub-folder stays the empty text";
      EXPECT_STREQ(b->m_subFolder, a->m_subFolder);
      EXPECT_EQ(b->m_kind, a->m_kind);
      EXPECT_EQ(b->m_size, a->m_size);
    }
  }
}

TEST_F(FileLists, ASaveAsTargetKeepsSizeKindAndTime) {
  BCFileEntry entry;
  entry.InitFromFound("c:\\x\\", "sub", "old.txt", 77, 99, FILE_KIND_FILE);
  // Replaces the name and folder and empties the sub-folder, but leaves what was known about the
  // found file: size 77 and time 99.
  ASSERT_EQ(entry.SetFromPath("c:\\elsewhere\\new.txt", 1), 1);
  EXPECT_STREQ(entry.m_name, "new.txt");
  EXPECT_STREQ(entry.m_folder, "c:\\elsewhere\\");
  EXPECT_STREQ(entry.m_subFolder, "");
  EXPECT_EQ(entry.m_size, 77);
  EXPECT_EQ(entry.m_time, 99);
  EXPECT_EQ(entry.SetFromPath("c:\\nowhere\\new.txt", 0), 0);
}

}  // namespace
