// The address book's tree and folders, its export file and the import of
// another owner's export.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/BCAddressBook.h"
#include "core/BCAddressBookTransfer.h"
#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/CoreFixture.h"
#include "data/BCAddressBookExport.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPrefs.h"
#include "data/BCRecordStore.h"
#include "data/BCWindowRegistry.h"
#include "platform/afx/AfxWnd.h"

using coretest::CoreFixture;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A file that cannot be opened gives an empty vector, since the stream iterator then equals its
// end at once. Size checks on the result also catch a file that was never written.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, closed and flushed at the end of the statement, so the bytes are on
// disk when this returns. Whatever the file held before is cut off.
void WriteAll(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

bool Contains(const Bytes& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Direct children only, in sibling order. What lies deeper does not appear, so a comparison with
// this list checks both the parent and the place of a node.
std::vector<std::int32_t> ChildIds(const BCAddressBookNode& node) {
  std::vector<std::int32_t> out;
  for (const BCAddressBookNode* child = node.m_firstChild; child; child = child->m_next) out.push_back(child->m_id);
  return out;
}

// The open address-book window as the model sees it: what it was sent.
class BookWindow : public CWnd {
 public:
  // One message with the id of the node it carried. The defaulted comparison lets a test compare
  // the whole history in one expectation.
  struct Seen {
    UINT message;
    std::int32_t id;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  // Copies the id out while the message is being handled, so the history does not depend on how
  // long the node lives. The 7 is an arbitrary mark: a caller that hands back 7 must have passed
  // on the window's own answer.
  LRESULT Note(UINT message, LPARAM node) {
    seen.push_back({message, reinterpret_cast<BCAddressBookNode*>(node)->m_id});
    return 7;
  }
  afx_msg LRESULT OnSetTree(WPARAM, LPARAM node) { return Note(WM_PHONEBOOK_SET_TREE, node); }
  afx_msg LRESULT OnUpdate(WPARAM, LPARAM node) { return Note(WM_PHONEBOOK_TREE_UPDATE, node); }
  afx_msg LRESULT OnRemove(WPARAM, LPARAM node) { return Note(WM_PHONEBOOK_REMOVE_NODE, node); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BookWindow, CWnd)
  ON_MESSAGE(WM_PHONEBOOK_SET_TREE, OnSetTree)
  ON_MESSAGE(WM_PHONEBOOK_TREE_UPDATE, OnUpdate)
  ON_MESSAGE(WM_PHONEBOOK_REMOVE_NODE, OnRemove)
END_MESSAGE_MAP()

}  // namespace

// Gives each test an owner 1001 and a temporary directory of its own, so that a test can tell
// whether an export or import left working files behind.
class AddressBookTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    // The directory lies under the fixture's home, so the base set-up has to run first. TMPDIR is
    // pointed at it before the owner is made.
    m_temp = Home() + "/tmp";
    std::filesystem::create_directories(m_temp);
    const char* old = std::getenv("TMPDIR");
    // An unset variable is remembered as an empty string, and TearDown then unsets it again
    // instead of setting it to nothing.
    m_oldTemp = old ? old : "";
    setenv("TMPDIR", m_temp.c_str(), 1);
    MakeOwner(1001, "OwnerSecret1");
  }
  // The environment belongs to the whole process, so it is put back here; otherwise later tests
  // would look for temporary files in this test's directory.
  void TearDown() override {
    if (m_oldTemp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", m_oldTemp.c_str(), 1);
    CoreFixture::TearDown();
  }
  bool TempEmpty() const { return std::filesystem::is_empty(m_temp); }
  std::string ExportPath() const { return Home() + "/book.export"; }
  // The record is handed over to the contact list, and the test does not free it. Its kind puts it
  // among g_AddressBookContacts and not in g_Contacts, which the counts in the import tests rely
  // on.
  void AddBookOnly(DWORD uin) {
    auto* contact = new BCContact(KIND_ADDRESS_BOOK, uin, nullptr);
    InsertContact(contact, 0, 1);
  }

  std::string m_temp, m_oldTemp;
};

// Four contacts go in and two come out as nodes: 2001 is listed and 2004 is in the book, while the
// not-in-list 2002 and the future user 2003 get none.
TEST_F(AddressBookTest, FirstOpeningMakesTheRootAndShowsTheEntriesUnderIt) {
  g_CurrentOwner->SetNick("Ann");
  AddListed(2001);
  AddListed(2002, KIND_NOT_IN_LIST);
  AddListed(2003, KIND_FUTURE_USER);
  AddBookOnly(2004);
  PrepareAddressBookTree(g_Contacts);
  ASSERT_NE(g_AddressBookTree.m_item, nullptr);
  EXPECT_EQ(g_AddressBookTree.m_id, kAddressBookRootId);
  EXPECT_STREQ(g_AddressBookTree.m_item->GetName(), "Ann's Address Book");
  // The root has a record of its own in the database, under its id, like the folders below it.
  EXPECT_TRUE(g_OwnerDatabase.HasKey(kAddressBookRootId));
  std::vector<std::int32_t> ids = ChildIds(g_AddressBookTree);
  // Sorted because only membership is checked here, not the order in which the nodes were hung up.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int32_t>{2001, 2004}));
  CloseAddressBook();
  EXPECT_EQ(g_AddressBookFolders.GetCount(), 0);
}

// With the window open, contacts entering the book get a node under the
// root, changes redraw it, and a removal takes the node out before the
// window hears of it, leaving what lay under it with the root.
TEST_F(AddressBookTest, TheOpenWindowHearsOfEveryChangeWithItsNode) {
  BCContact* ann = AddListed(2001);
  PrepareAddressBookTree(g_Contacts);
  BookWindow window;
  // The window has to exist before the messages can reach it; adding it to the owner's registry as
  // WK_ADDRESS_BOOK then lets the model find it.
  ASSERT_TRUE(window.CreateEx(0, nullptr, nullptr, 0, 0, 0, 0, 0, nullptr, nullptr));
  g_CurrentOwner->m_windows.Add(&window, WK_ADDRESS_BOOK, KEY_NONE, 0);
  AddBookOnly(2002);
  BCAddressBookNode* bob = g_AddressBookTree.FindById(2002);
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(bob->m_parent, &g_AddressBookTree);
  BCAddressBookNode* annNode = g_AddressBookTree.FindById(2001);
  // Moves bob beneath ann by hand, so that her removal has a sub-tree to give back to the root. He
  // is unlinked first, because a node can stand in only one chain of siblings. The move itself
  // sends no message.
  BCAddressBookNode::Unlink(bob);
  annNode->InsertChild(bob, nullptr);
  UpdateAddressBookContact(ann, 1);
  // The 7 comes from BookWindow::Note, so the removal returns what the window answered.
  EXPECT_EQ(RemoveAddressBookContact(ann, 1), 7);
  EXPECT_EQ(g_AddressBookTree.FindById(2001), nullptr);
  EXPECT_EQ(bob->m_parent, &g_AddressBookTree);
  // The order counts as well as the content. Contact 2001 has no SET_TREE entry because she was in
  // the tree before the window was registered.
  EXPECT_EQ(window.seen, (std::vector<BookWindow::Seen>{{WM_PHONEBOOK_SET_TREE, 2002},
                                                       {WM_PHONEBOOK_TREE_UPDATE, 2001},
                                                       {WM_PHONEBOOK_REMOVE_NODE, 2001}}));
  // The registry holds a pointer to this local window, so it is taken out before the window goes
  // and before the book is closed.
  g_CurrentOwner->m_windows.Unregister(&window);
  window.DestroyWindow();
  CloseAddressBook();
}

// A folder record keeps the id of its key, whatever id it stores; a damaged
// tree file gives an empty tree, every entry and folder then under the root.
TEST_F(AddressBookTest, FolderIdsComeFromTheirKeysAndADamagedTreeFileIsEmpty) {
  AddListed(2001);
  BCGroupItem stray(5, "Stray");
  // The object says 5 and the key says -9000. After opening, the folder must be found by -9000 and
  // not by 5.
  g_OwnerDatabase.Save(1, -9000, &stray);
  // Forty equal bytes that make up no tree. They have to be in place before
  // PrepareAddressBookTree, which reads the file.
  WriteAll(platform::HostPath(AddressBookTreePath().c_str()), Bytes(40, 0x5A));
  PrepareAddressBookTree(g_Contacts);
  ASSERT_NE(g_AddressBookTree.FindById(-9000), nullptr);
  EXPECT_EQ(g_AddressBookTree.FindById(5), nullptr);
  EXPECT_EQ(g_AddressBookTree.FindById(-9000)->m_parent, &g_AddressBookTree);
  EXPECT_EQ(g_AddressBookTree.FindById(2001)->m_parent, &g_AddressBookTree);
  EXPECT_EQ(g_AddressBookTree.m_id, kAddressBookRootId);
  CloseAddressBook();
  // Closing wrote a sound file again.
  BCAddressBookNode stored;
  // Read back through a separate store into a separate tree, so the check sees the file and not
  // what is still in memory.
  BCRecordStore reader;
  EXPECT_TRUE(reader.LoadSingle(AddressBookTreePath().c_str(), &stored, 0));
  // This tree is not the global one, so CloseAddressBook does not reach it and its nodes are freed
  // by hand.
  FreeAddressBookTree(&stored);
}

// The folder ids already taken and the id to be given next; an expected 0 means that none is free.
struct FreeIdCase {
  std::vector<std::int32_t> present;
  std::int32_t expected;
};

class FolderIdTest : public AddressBookTest, public ::testing::WithParamInterface<FreeIdCase> {};

TEST_P(FolderIdTest, NewFolderTakesTheLowestFreeId) {
  // The ids go straight into the folder list, without tree or records, because the search for a
  // free id looks at that list.
  for (std::int32_t id : GetParam().present) g_AddressBookFolders.Add(new BCGroupItem(id, "F"));
  EXPECT_EQ(FindFreeFolderId(), GetParam().expected);
  BCGroupItem* made = AddAddressBookFolder();
  // With the range full, FindFreeFolderId gives 0 and no folder is made. Callers have to be ready
  // for the null pointer.
  if (GetParam().expected == 0) {
    EXPECT_EQ(made, nullptr);
  } else {
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_groupId, GetParam().expected);
    EXPECT_STREQ(made->GetName(), "New Folder");
    EXPECT_TRUE(g_OwnerDatabase.HasKey(made->m_groupId));
  }
  FreeAddressBookFolders();
}

// Both ends of the range belong to it, hence the comparison with <=. One id left out here would
// make the last case find a free one.
std::vector<std::int32_t> EveryFolderId() {
  std::vector<std::int32_t> out;
  for (std::int32_t id = kAddressBookFirstFolderId; id <= kAddressBookLastFolderId; ++id) out.push_back(id);
  return out;
}

// Ids are negative and count upwards from -10000. A hole is filled first: with -10000 and -9998
// taken, the next is -9999. The -10001 of the second case lies below the range and so takes
// nothing away from it.
INSTANTIATE_TEST_SUITE_P(Cases, FolderIdTest,
                         ::testing::Values(FreeIdCase{{}, -10000}, FreeIdCase{{-10001}, -10000},
                                           FreeIdCase{{-10000, -9998}, -9999}, FreeIdCase{{-10000, -9999}, -9998},
                                           FreeIdCase{EveryFolderId(), 0}));

// A contact deleted while the window was closed: its node goes, with its
// sub-tree; the siblings after it keep their places and what lay under it
// comes back under the root.
TEST_F(AddressBookTest, ReopeningDropsNodesWhoseItemIsGone) {
  AddListed(2001);
  BCContact* gone = AddListed(2002);
  AddListed(2003);
  AddListed(2004);
  PrepareAddressBookTree(g_Contacts);
  // Root: 2003, then 2002 holding 2004, then 2001.
  BCAddressBookNode* n1 = g_AddressBookTree.FindById(2001);
  BCAddressBookNode* n2 = g_AddressBookTree.FindById(2002);
  BCAddressBookNode* n3 = g_AddressBookTree.FindById(2003);
  BCAddressBookNode* n4 = g_AddressBookTree.FindById(2004);
  // All four are taken out before any is put back, so the order comes from the calls below alone.
  // The second argument of InsertChild is the sibling to follow; null puts the node first.
  for (BCAddressBookNode* n : {n1, n2, n3, n4}) BCAddressBookNode::Unlink(n);
  g_AddressBookTree.InsertChild(n3, nullptr);
  g_AddressBookTree.InsertChild(n2, n3);
  g_AddressBookTree.InsertChild(n1, n2);
  n2->InsertChild(n4, nullptr);
  // Closing writes the tree with 2002 still in it. The contact is deleted only afterwards, so the
  // stored tree names an item that no longer exists.
  CloseAddressBook();

  DeleteContact(gone, 1, 0);
  PrepareAddressBookTree(g_Contacts);
  EXPECT_EQ(g_AddressBookTree.FindById(2002), nullptr);
  // 2004 had its place under the dropped node, so it is hung up anew and comes first; 2003 and
  // 2001 keep their stored order.
  EXPECT_EQ(ChildIds(g_AddressBookTree), (std::vector<std::int32_t>{2004, 2003, 2001}));
  CloseAddressBook();
}

TEST_F(AddressBookTest, DeletingAFolderDeletesEveryRecordBeneathIt) {
  AddListed(2001);
  AddListed(2002);
  AddListed(2003);
  AddBookOnly(2004);
  PrepareAddressBookTree(g_Contacts);
  // The folders take the lowest free ids in turn, outer -10000 and inner -9999, which are the keys
  // looked for after the deletion.
  BCGroupItem* outer = AddAddressBookFolder();
  BCGroupItem* inner = AddAddressBookFolder();
  BCAddressBookNode* outerNode = AddAddressBookNode(&g_AddressBookTree, outer, 1, nullptr);
  BCAddressBookNode* innerNode = AddAddressBookNode(outerNode, inner, 1, nullptr);
  // These three go two levels down, into the inner folder. 2003 stays under the root to show that
  // the deletion does not reach beyond the folder.
  for (DWORD uin : {2001u, 2002u, 2004u}) {
    BCAddressBookNode* node = g_AddressBookTree.FindById(static_cast<std::int32_t>(uin));
    BCAddressBookNode::Unlink(node);
    innerNode->InsertChild(node, nullptr);
  }
  DeleteAddressBookNode(outerNode);
  for (std::int32_t key : {-10000, -9999, 2001, 2002, 2004}) {
    EXPECT_FALSE(g_OwnerDatabase.HasKey(key)) << key;
    EXPECT_EQ(g_AddressBookTree.FindById(key), nullptr) << key;
  }
  EXPECT_EQ(FindListedContact(2001), nullptr);
  EXPECT_EQ(FindAddressBookContact(2004), nullptr);
  EXPECT_NE(FindListedContact(2003), nullptr);
  // The one left is the folder of the root itself.
  EXPECT_EQ(g_AddressBookFolders.GetCount(), 1);
  // The tree file already holds the tree without them.
  BCAddressBookNode stored;
  BCRecordStore reader;
  // Read before CloseAddressBook, which writes the file too; only so does this show that the
  // deletion stored the tree by itself.
  ASSERT_TRUE(reader.LoadSingle(AddressBookTreePath().c_str(), &stored, 0));
  for (std::int32_t key : {-10000, -9999, 2001, 2002, 2004}) EXPECT_EQ(stored.FindById(key), nullptr) << key;
  EXPECT_NE(stored.FindById(2003), nullptr);
  FreeAddressBookTree(&stored);
  CloseAddressBook();
}

struct EntryCase {
  const char* name;
  DWORD uin;
  int kind;
  bool kept;
};

class ImportEntryTest : public AddressBookTest, public ::testing::WithParamInterface<EntryCase> {};

// 3000 is put on the list first so that the already_listed case has something to collide with; the
// owner 1001 comes from the fixture. Both are known numbers and must not get a second record in
// the book.
TEST_P(ImportEntryTest, KeepsOnlyUnknownOrdinaryNumbers) {
  AddListed(3000);
  const EntryCase& c = GetParam();
  // The record is handed over whether it is kept or not, so the test frees it in neither case.
  ImportAddressBookEntry(new BCContact(c.kind, c.uin, nullptr));
  BCContact* book = FindAddressBookContact(c.uin);
  EXPECT_EQ(book != nullptr, c.kept);
  if (c.kept) {
    EXPECT_TRUE(g_OwnerDatabase.HasKey(static_cast<std::int32_t>(c.uin)));
  }
  EXPECT_NE(FindListedContact(3000), nullptr);
}

// The limits are tried on both sides: 0x7FFFFFFE is kept and 0x7FFFFFFF refused, and so is 0.
// Record keys are signed 32-bit numbers, with folders on the negative side.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportEntryTest,
    ::testing::Values(EntryCase{"ordinary", 5000, KIND_LISTED_OFFLINE, true}, EntryCase{"highest", 0x7FFFFFFE, 2, true},
                      EntryCase{"zero", 0, 2, false}, EntryCase{"above_highest", 0x7FFFFFFF, 2, false},
                      EntryCase{"not_in_list", 5001, KIND_NOT_IN_LIST, false},
                      EntryCase{"future_user", 5002, KIND_FUTURE_USER, false},
                      EntryCase{"random", 5003, KIND_RANDOM, false}, EntryCase{"web", 5004, KIND_WEB_MESSAGE, false},
                      EntryCase{"already_listed", 3000, 2, false}, EntryCase{"the_owner", 1001, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Owner 1001 exports; owner 3001 imports what is new to him.
TEST_F(AddressBookTest, ExportThenImportBetweenTwoOwners) {
  // Three different secrets, so that a failure names the one that got into the file.
  g_CurrentOwner->SetPopPassword("MailSecret2");
  SetSocksPassword("SocksSecret3");
  AddListed(2001);
  AddListed(2002);
  AddListed(2005, KIND_NOT_IN_LIST);
  AddBookOnly(2003);
  ASSERT_EQ(ExportAddressBook(ExportPath().c_str()), 1);
  EXPECT_TRUE(TempEmpty());
  struct stat st{};
  ASSERT_EQ(stat(ExportPath().c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the file's owner
  // and nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The owner keeps his secrets; the file has none of them.
  EXPECT_STREQ(g_CurrentOwner->m_storedPassword, "OwnerSecret1");
  EXPECT_EQ(g_CurrentOwner->m_savePassword, 1);
  EXPECT_STREQ(g_CurrentOwner->m_popPassword, "MailSecret2");
  EXPECT_STREQ(g_SocksPassword, "SocksSecret3");

  Bytes bytes = ReadAll(ExportPath());
  BCAddressBookExport file;
  ASSERT_TRUE(ReadAddressBookExport(bytes.data(), bytes.size(), &file));
  EXPECT_EQ(file.owner, 1001u);
  // The file starts with a two-byte version and then the owner's number, low byte first. 1001 is
  // 0x03E9, so bytes 2 and 3 are E9 and 03.
  EXPECT_EQ(bytes[2] | bytes[3] << 8, 1001);
  ASSERT_FALSE(file.data.empty());
  std::string unpacked = Home() + "/unpacked";
  std::filesystem::create_directories(unpacked);
  // Index and data are unpacked under a common base name, so that an ordinary record store can
  // open them as a database.
  WriteAll(unpacked + "/1001.idx", file.index);
  WriteAll(unpacked + "/1001.dat", file.data);
  {
    BCRecordStore store;
    store.Open((platform::WinPath(unpacked) + "\\1001").c_str(), 1001, 1, 5);
    ASSERT_TRUE(store.LoadIndex());
    ASSERT_TRUE(store.BeginRead());
    int records = 0;
    for (BCIndexEntry* e = store.GetIndex().GetFirst(); e && e != store.GetIndex().GetSentinel(); e = e->GetNext()) {
      if (e->GetKey() == KEY_DEAD) continue;
      BCMemoryStream record;
      ASSERT_TRUE(store.ReadRecord(e, record)) << e->GetKey();
      // A record has no length of its own here: it reaches to the offset of the next entry. The
      // last one is measured against the sentinel, which is why the loop stops at the sentinel but
      // may still read its offset.
      Bytes body(record.GetBuffer(), record.GetBuffer() + (e->GetNext()->m_offset - e->m_offset));
      for (const char* secret : {"OwnerSecret1", "MailSecret2", "SocksSecret3"})
        EXPECT_FALSE(Contains(body, secret)) << secret << " in record " << e->GetKey();
      ++records;
    }
    store.EndRead();
    // Without this count an empty index would pass, since no record would have been searched.
    EXPECT_GE(records, 4);  // the owner, 2001, 2002 and 2003
  }
  // The search over the raw file also covers what the loop left out, such as dead records.
  for (const char* secret : {"OwnerSecret1", "MailSecret2", "SocksSecret3"}) EXPECT_FALSE(Contains(bytes, secret));

  // The first owner's globals have to go before the second owner is made in the same process.
  FreeControllerGlobals();
  MakeOwner(3001, "Other");
  AddListed(2002);
  // Kept to show that an import sends nothing to the server for the people it adds.
  std::vector<std::string> outboxBefore = Outbox();
  ASSERT_EQ(ImportAddressBook(ExportPath().c_str()), 1);
  EXPECT_TRUE(TempEmpty());
  for (DWORD kept : {2001u, 2003u}) {
    ASSERT_NE(FindAddressBookContact(kept), nullptr) << kept;
    EXPECT_TRUE(g_OwnerDatabase.HasKey(static_cast<std::int32_t>(kept))) << kept;
  }
  // The exporting owner himself, one already on the new owner's list, and one who was not on the
  // exporter's list.
  for (DWORD dropped : {1001u, 2002u, 2005u}) EXPECT_EQ(FindAddressBookContact(dropped), nullptr) << dropped;
  EXPECT_EQ(g_Contacts.GetCount(), 1);
  EXPECT_EQ(FindListedContact(2002)->GetListKind(), KIND_LISTED_OFFLINE);
  EXPECT_EQ(g_CurrentOwner->m_number, 3001u);
  EXPECT_EQ(Outbox(), outboxBefore);

  // A second import adds nobody.
  int before = g_AddressBookContacts.GetCount();
  ASSERT_EQ(ImportAddressBook(ExportPath().c_str()), 1);
  EXPECT_EQ(g_AddressBookContacts.GetCount(), before);
}

TEST_F(AddressBookTest, ExportWithoutADataFileEndsAfterItsZeroLength) {
  AddListed(2001);
  std::string dat = platform::HostPath(g_DatabaseFolder) + "/1001.dat";
  // The store is closed before its data file is taken away. The index file stays, so the export
  // still has that part to write.
  g_OwnerDatabase.Close();
  ASSERT_TRUE(std::filesystem::remove(dat));
  ASSERT_EQ(ExportAddressBook(ExportPath().c_str()), 1);
  Bytes bytes = ReadAll(ExportPath());
  BCAddressBookExport file;
  ASSERT_TRUE(ReadAddressBookExport(bytes.data(), bytes.size(), &file));
  EXPECT_TRUE(file.data.empty());
  ASSERT_GE(bytes.size(), 14u);
  // The 14 bytes are the version (2), the owner's number (4) and the lengths of index (4) and data
  // (4). With no data, the file ends with its last length, four zero bytes.
  EXPECT_EQ(bytes.size(), 14u + file.index.size());
  EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), Bytes(4, 0));
  // Nothing to import from it: the database does not open.
  EXPECT_EQ(ImportAddressBook(ExportPath().c_str()), 0);
  EXPECT_TRUE(TempEmpty());
}

struct HostileExport {
  const char* name;
  Bytes bytes;
};

// Low byte first, as the export stores its numbers: Le(160, 2) gives A0 00.
Bytes Le(std::uint32_t v, int width) {
  Bytes out;
  for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

class HostileExportTest : public AddressBookTest, public ::testing::WithParamInterface<HostileExport> {};

// The owner has one listed contact and one in the book, so the counts of 1 afterwards show that
// nothing was added and nothing lost.
TEST_P(HostileExportTest, FailsCleanlyAndLeavesTheOwnerAsHeWas) {
  AddListed(2001);
  AddBookOnly(2003);
  WriteAll(ExportPath(), GetParam().bytes);
  EXPECT_EQ(ImportAddressBook(ExportPath().c_str()), 0);
  EXPECT_TRUE(TempEmpty());
  EXPECT_EQ(g_Contacts.GetCount(), 1);
  EXPECT_EQ(g_AddressBookContacts.GetCount(), 1);
  EXPECT_EQ(g_CurrentOwner->m_number, 1001u);
  EXPECT_TRUE(g_OwnerDatabase.HasKey(2001));
}

// Each file breaks one thing. One index claims 100 bytes where 10 follow, another has a length
// that is -16 when read as signed. The data claims 0x7FFFFFFF bytes with none there, or 1 where 3
// follow. In the last case both lengths of 16 are right, so it is the contents that fail.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileExportTest,
    ::testing::Values(
        HostileExport{"empty", {}}, HostileExport{"head_only", Join({Le(160, 2), Le(7, 4)})},
        HostileExport{"index_past_the_end", Join({Le(160, 2), Le(7, 4), Le(100, 4), Bytes(10, 1)})},
        HostileExport{"negative_index", Join({Le(160, 2), Le(7, 4), Le(0xFFFFFFF0u, 4), Bytes(10, 1)})},
        HostileExport{"huge_data", Join({Le(160, 2), Le(7, 4), Le(2, 4), Bytes(2, 1), Le(0x7FFFFFFF, 4)})},
        HostileExport{"bytes_after_the_data", Join({Le(160, 2), Le(7, 4), Le(2, 4), Bytes(2, 1), Le(1, 4), Bytes(3, 1)})},
        HostileExport{"other_kind_of_version", Join({Le(0xFFFF, 2), Le(7, 4), Le(0, 4), Le(0, 4)})},
        HostileExport{"database_that_does_not_open",
                      Join({Le(160, 2), Le(7, 4), Le(16, 4), Bytes(16, 0xAB), Le(16, 4), Bytes(16, 0xCD)})}),
    [](const auto& info) { return std::string(info.param.name); });
