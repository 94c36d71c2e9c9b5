#pragma once
// The address book's export file: an owner's whole database in one file.
// Little endian, no padding: the data version (16 bits), the owner's number,
// then the index file and the data file, each as a 32-bit length and its
// bytes (a missing file is a length of 0; a missing data file ends the
// file there). The reader checks every length against what is left.
#include <cstdint>
#include <vector>

struct BCAddressBookExport {
  std::uint16_t version = 0;
  std::uint32_t owner = 0;
  std::vector<std::uint8_t> index;
  std::vector<std::uint8_t> data;
};

// Largest export file read whole.
constexpr std::size_t kAddressBookExportLimit = std::size_t{1} << 30;

std::vector<std::uint8_t> WriteAddressBookExport(const BCAddressBookExport& file);
// False for a file too short for its head, a negative length or one past
// the end of the file, or bytes after the data file.
bool ReadAddressBookExport(const std::uint8_t* bytes, std::size_t size, BCAddressBookExport* out);
