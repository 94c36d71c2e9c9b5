// The address book's tree file: a stored tree read into a root node, as the
// phone-book window reads it when it opens.
#include "FuzzSupport.h"
#include "data/BCAddressBookNode.h"

namespace {

// Feeds arbitrary bytes to the address book's tree loader. The seed writer builds three folders
// with one entry each and serializes them, so the fuzzer starts from a well-formed file; the
// target loads its input with the same Serialize. Whatever was loaded before the end or an
// exception is then searched and torn down.
void WriteSeeds(const std::string& folder) {
  BCAddressBookNode root;
  root.m_id = kAddressBookRootId;
  BCAddressBookNode* after = nullptr;
  for (int i = 0; i < 3; ++i) {
    auto* folderNode = new BCAddressBookNode;
    folderNode->m_id = kAddressBookFirstFolderId + i;
    // Only the middle folder (i = 1) is expanded, so the seed holds both states.
    folderNode->m_expanded = i & 1;
    root.InsertChild(folderNode, after);
    after = folderNode;
    auto* entry = new BCAddressBookNode;
    entry->m_id = 1000 + i;
    folderNode->InsertChild(entry, nullptr);
  }
  BCMemoryStream stream;
  root.Serialize(&stream, TAG_WRIT);
  fuzzsupport::WriteSeed(folder, "three_folders",
                         fuzzsupport::Bytes(stream.GetBuffer(), stream.GetBuffer() + stream.Tell()));
  FreeAddressBookTree(&root);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BCMemoryStream stream;
  stream.Reserve(static_cast<std::int32_t>(size));
  // An empty input may come with a null pointer, which memcpy must not be given.
  if (size) std::memcpy(stream.GetBuffer(), data, size);
  stream.Seek(0);
  BCAddressBookNode root;
  try {
    root.Serialize(&stream, TAG_READ);
  } catch (const ZCException&) {
  }
  root.FindById(-1);
  root.DeleteChildren();
  FreeAddressBookTree(&root);
  return 0;
}
