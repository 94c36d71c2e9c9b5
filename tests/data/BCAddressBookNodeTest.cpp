/*
 * Checks how an address book tree is stored and how its links hold while nodes are inserted,
 * unlinked and pruned. Put and Head lay out the bytes by hand, and Read and Written run the node's
 * own Serialize over a memory stream, so the stored form is held against a separate description of
 * it. Roots live on the stack and children on the heap, which is why each test calls
 * FreeAddressBookTree on its root.
 */
#include "data/BCAddressBookNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/BCListItem.h"
#include "data/BCMemoryStream.h"

namespace {

using Bytes = std::vector<BYTE>;

// Writes the low byte first. Negative values come out in two's complement at the chosen width:
// -10000 in 4 bytes is F0 D8 FF FF.
void Put(Bytes& out, std::int64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// One stored node head: version, id, expanded, child count.
void Head(Bytes& out, std::int32_t id, std::int32_t expanded, std::int16_t count) {
  Put(out, 160, 2);
  Put(out, id, 4);
  Put(out, expanded, 4);
  Put(out, count, 2);
}

// A chain of depth nodes, each the only child of the one before.
Bytes Chain(int depth) {
  // A node's children follow it directly, so nesting is just heads in a row: depth 3 gives the ids
  // -10000, -9999 and -9998 with the child counts 1, 1 and 0.
  Bytes out;
  for (int i = 0; i < depth; ++i) Head(out, -10000 + i, 1, i + 1 < depth ? 1 : 0);
  return out;
}

// Only a ZCException counts as a refusal; another exception would fail the test. After a refusal
// the root may hold part of a tree, so the caller still has to free it.
bool Read(const Bytes& bytes, BCAddressBookNode* root) {
  BCMemoryStream stream;
  stream.Reserve(static_cast<std::int32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(stream.GetBuffer(), bytes.data(), bytes.size());
  stream.Seek(0);
  try {
    root->Serialize(&stream, TAG_READ);
  } catch (const ZCException&) {
    return false;
  }
  return true;
}

Bytes Written(BCAddressBookNode* root) {
  BCMemoryStream stream;
  root->Serialize(&stream, TAG_WRIT);
  // After writing, the stream's position is the number of bytes written.
  return Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.Tell());
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct HostileTree {
  const char* name;
  Bytes bytes;
};

class AddressBookTreeFileTest : public ::testing::TestWithParam<HostileTree> {};

TEST_P(AddressBookTreeFileTest, HostileInputFailsCleanly) {
  BCAddressBookNode root;
  EXPECT_FALSE(Read(GetParam().bytes, &root));
  FreeAddressBookTree(&root);
  EXPECT_EQ(root.m_firstChild, nullptr);
  EXPECT_EQ(root.m_id, 0);
}

Bytes NegativeCount() {
  Bytes out;
  Head(out, -10001, 1, -1);
  return out;
}

// The head promises 32767 children but a single one follows, so the reader has to stop at the end
// of the data rather than trust the count.
Bytes HugeCount() {
  Bytes out;
  Head(out, -10001, 1, 32767);
  Head(out, 5, 0, 0);
  return out;
}

Bytes PastTheEnd() {
  Bytes out;
  Head(out, -10001, 1, 2);
  Head(out, 5, 0, 0);
  // Adds half of the second child's 12-byte head: its version and id are there, its expanded flag
  // and child count are missing.
  out.resize(out.size() + 6, 0);
  return out;
}

INSTANTIATE_TEST_SUITE_P(Files, AddressBookTreeFileTest,
                         ::testing::Values(HostileTree{"empty", {}}, HostileTree{"half_a_head", Bytes(7, 0)},
                                           HostileTree{"negative_count", NegativeCount()},
                                           HostileTree{"count_32767", HugeCount()},
                                           HostileTree{"child_past_the_end", PastTheEnd()},
                                           HostileTree{"nesting_10000", Chain(10000)},
                                           HostileTree{"nesting_one_past_the_bound", Chain(kAddressBookMaxDepth + 2)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AddressBookNodeTest, DeepestAllowedNestingReads) {
  BCAddressBookNode root;
  // The root is at depth 0, so a chain of the bound plus one nodes puts the last one exactly at
  // the bound. One node more is the refused case in the list above.
  ASSERT_TRUE(Read(Chain(kAddressBookMaxDepth + 1), &root));
  int depth = 0;
  for (BCAddressBookNode* node = &root; node->m_firstChild; node = node->m_firstChild) ++depth;
  EXPECT_EQ(depth, kAddressBookMaxDepth);
  FreeAddressBookTree(&root);
}

// A tree the reader would refuse is not written at all.
TEST(AddressBookNodeTest, TooDeepATreeIsNotWritten) {
  BCAddressBookNode root;
  BCAddressBookNode* last = &root;
  // The loop runs one time more than the bound, which leaves the last child one level too deep.
  // InsertChild accepts that; it is the writing that refuses.
  for (int i = 0; i <= kAddressBookMaxDepth; ++i) {
    auto* child = new BCAddressBookNode;
    last->InsertChild(child, nullptr);
    last = child;
  }
  EXPECT_EQ(AddressBookNodeDepth(last), kAddressBookMaxDepth + 1);
  BCMemoryStream stream;
  EXPECT_THROW(root.Serialize(&stream, TAG_WRIT), ZCException);
  FreeAddressBookTree(&root);
}

TEST(AddressBookNodeTest, WrittenTreeReadsBackInItsOrder) {
  BCAddressBookNode root;
  root.m_id = kAddressBookRootId;
  root.m_expanded = 1;
  auto* a = new BCAddressBookNode;
  a->m_id = -10000;
  a->m_expanded = 1;
  auto* b = new BCAddressBookNode;
  b->m_id = 1234;
  auto* c = new BCAddressBookNode;
  c->m_id = 5678;
  root.InsertChild(a, nullptr);
  root.InsertChild(b, a);
  a->InsertChild(c, nullptr);
  Bytes bytes = Written(&root);
  // A sub-tree is written whole before the next sibling, so 5678, the child of -10000, comes
  // before 1234.
  Bytes expected;
  Head(expected, kAddressBookRootId, 1, 2);
  Head(expected, -10000, 1, 1);
  Head(expected, 5678, 0, 0);
  Head(expected, 1234, 0, 0);
  // Only the version field depends on the build.
  ASSERT_EQ(bytes.size(), expected.size());
  // Steps from head to head and compares bytes 2 to 11, passing over the two version bytes.
  for (std::size_t at = 0; at < bytes.size(); at += kAddressBookNodeSize)
    EXPECT_TRUE(std::equal(bytes.begin() + at + 2, bytes.begin() + at + 12, expected.begin() + at + 2)) << at;

  BCAddressBookNode back;
  ASSERT_TRUE(Read(bytes, &back));
  EXPECT_EQ(back.FindById(-10000)->m_parent, &back);
  EXPECT_EQ(back.FindById(5678)->m_parent, back.FindById(-10000));
  EXPECT_EQ(back.FindById(-10000)->m_next, back.FindById(1234));
  EXPECT_EQ(back.FindById(1234)->m_previous, back.FindById(-10000));
  FreeAddressBookTree(&back);
  FreeAddressBookTree(&root);
}

// A node without an item goes with its sub-tree; its siblings keep their places.
TEST(AddressBookNodeTest, PruningKeepsSiblingsInPlace) {
  // The items are on the stack and shared between nodes, so freeing a node must leave its item
  // alone.
  BCGroupItem folder(-10000, "F");
  BCGroupItem other(-9999, "G");
  BCAddressBookNode root;
  root.m_item = &folder;
  auto* first = new BCAddressBookNode;
  auto* gone = new BCAddressBookNode;
  auto* last = new BCAddressBookNode;
  auto* under = new BCAddressBookNode;
  first->m_item = &folder;
  last->m_item = &other;
  under->m_item = &other;
  root.InsertChild(first, nullptr);
  root.InsertChild(gone, first);
  root.InsertChild(last, gone);
  // This child has an item of its own and must still go with its parent, not move up to the root;
  // the count of 2 below shows that. Neither node may be touched after DeleteChildren.
  gone->InsertChild(under, nullptr);
  root.DeleteChildren();
  EXPECT_EQ(root.m_firstChild, first);
  EXPECT_EQ(first->m_next, last);
  EXPECT_EQ(last->m_previous, first);
  EXPECT_EQ(last->m_next, nullptr);
  EXPECT_EQ(root.CountChildren(), 2);
  FreeAddressBookTree(&root);
}

TEST(AddressBookNodeTest, UnlinkClearsLinksAndMendsTheList) {
  BCAddressBookNode root;
  auto* a = new BCAddressBookNode;
  auto* b = new BCAddressBookNode;
  root.InsertChild(a, nullptr);
  root.InsertChild(b, a);
  // Unlinking does not free the node: its links are read afterwards, and the test deletes it
  // itself because the root no longer reaches it.
  BCAddressBookNode::Unlink(a);
  EXPECT_EQ(root.m_firstChild, b);
  EXPECT_EQ(b->m_previous, nullptr);
  EXPECT_EQ(a->m_parent, nullptr);
  EXPECT_EQ(a->m_next, nullptr);
  delete a;
  FreeAddressBookTree(&root);
}

}  // namespace
