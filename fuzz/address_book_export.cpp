// The address book's export file: its head and the two embedded files'
// lengths checked against what is left, as an import reads it.
#include "FuzzSupport.h"
#include "data/BCAddressBookExport.h"

namespace {

void WriteSeeds(const std::string& folder) {
  BCAddressBookExport file;
  file.version = 160;
  file.owner = 1001;
  file.index.assign(40, 0x11);
  file.data.assign(64, 0x22);
  fuzzsupport::WriteSeed(folder, "both_files", WriteAddressBookExport(file));
  file.data.clear();
  fuzzsupport::WriteSeed(folder, "no_data_file", WriteAddressBookExport(file));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  BCAddressBookExport file;
  if (ReadAddressBookExport(data, size, &file)) {
    // What was read is what the file holds: written again, the same bytes.
    std::vector<std::uint8_t> again = WriteAddressBookExport(file);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
  }
  return 0;
}
