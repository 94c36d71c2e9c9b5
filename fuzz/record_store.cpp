// The record store opened on mutated files: the index load (with the
// recovery of an interrupted compaction) and the read of every live record.
// The input is a flag byte (bit 0: enciphered), then the index file, the
// data file and, when present, the two files of a compaction left behind.
#include <filesystem>

#include "FuzzSupport.h"
#include "data/BCPropertyList.h"
#include "data/BCRecordStore.h"

using fuzzsupport::Bytes;

namespace {

// The seeds are written and the inputs opened with this one number, so both give Open the same key
// argument.
constexpr std::uint32_t kKeyNumber = 4242;

std::string Folder() { return fuzzsupport::PrivateHome() + "/store"; }
// Must name the same files as the backslash path given to Open, since the seeds are read from here
// and the inputs placed here.
std::string Base() { return Folder() + "/records"; }

Bytes Seed(BYTE flags, const Bytes& index, const Bytes& data) {
  Bytes out = {flags};
  fuzzsupport::AppendPiece(out, index);
  fuzzsupport::AppendPiece(out, data);
  return out;
}

void WriteSeeds(const std::string& folder) {
  for (int enciphered = 0; enciphered < 2; ++enciphered) {
    std::filesystem::remove_all(Folder());
    std::filesystem::create_directories(Folder());
    {
      BCRecordStore store;
      store.Open((Folder() + "\\records").c_str(), kKeyNumber, enciphered, 4);
      store.LoadIndex();
      // Key i holds the number i * 10 under i and a text under 100 + i, so key 2 holds 20 and a
      // text under 102.
      for (int i = 1; i <= 4; ++i) {
        BCPropertyList list;
        list.SetInt(i, i * 10);
        list.SetString(100 + i, "text of the record");
        store.Save(1, i, &list);
      }
      BCPropertyList longer;
      longer.SetString(1, "a longer text that makes the rewrite move the record");
      // Key 2 is already stored, hence 0 here where the first saves pass 1. With the removal of
      // key 3 the files also show a rewrite and a deletion.
      store.Save(0, 2, &longer);
      store.RemoveKey(3);
      store.Close();
    }
    const std::string name = enciphered ? "enciphered" : "plain";
    const Bytes index = fuzzsupport::ReadFile(Base() + ".idx"), data = fuzzsupport::ReadFile(Base() + ".dat");
    fuzzsupport::WriteSeed(folder, name, Seed(static_cast<BYTE>(enciphered), index, data));
    Bytes stray = Seed(static_cast<BYTE>(enciphered), index, data);
    // The index again stands in as the compaction's index, with an empty data piece after it. The
    // extra bytes are what makes the target see a compaction.
    fuzzsupport::AppendPiece(stray, index);
    fuzzsupport::AppendPiece(stray, {});
    fuzzsupport::WriteSeed(folder, name + "-stray-compaction", stray);
  }
  std::filesystem::remove_all(Folder());
}

void Place(const std::string& path, const Bytes& bytes, bool present) {
  if (present)
    fuzzsupport::WriteFile(path, bytes);
  else
    std::filesystem::remove(path);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::Input in(data, size);
  const BYTE flags = in.Byte();
  const Bytes index = in.Piece(), records = in.Piece();
  // Must be taken before the next two pieces are read, as reading them uses up what is left.
  const bool compaction = in.Left() > 0;
  const Bytes compactIndex = in.Piece(), compactData = in.Piece();
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
  std::filesystem::create_directories(Folder());
  Place(Base() + ".idx", index, true);
  // Bit 1 leaves out the data file and bit 2 the compaction's data file. Flags 5, for example,
  // mean enciphered, with a compaction index but no compaction data.
  Place(Base() + ".dat", records, !(flags & 2));
  Place(Base() + ".idx.compact", compactIndex, compaction);
  Place(Base() + ".dat.compact", compactData, compaction && !(flags & 4));

  BCRecordStore store;
  store.Open((Folder() + "\\records").c_str(), kKeyNumber, flags & 1, 4);
  if (store.LoadIndex() && store.BeginRead()) {
    // Stops at the entry that has no next one, so the last entry of the list is not read and a
    // list of one entry gives no reads.
    for (BCIndexEntry* e = store.GetIndex().GetFirst(); e != nullptr && e->GetNext() != nullptr; e = e->GetNext()) {
      if (e->GetKey() == KEY_DEAD) continue;
      BCMemoryStream record;
      // The result is not looked at: a record that fails to read does not keep the later ones from
      // being tried.
      store.ReadRecord(e, record);
    }
    store.EndRead();
  }
  store.Close();
  return 0;
}
