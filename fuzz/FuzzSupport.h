#pragma once
// Shared by the fuzz targets: taking an input apart, a private home folder,
// and writing seed inputs from the project's own writers.
//
// Seeds: run a target with ZEL_FUZZ_SEEDS=<folder> in the environment and it
// writes its seeds there and exits (scripts/fuzz seeds does this for all).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/BCMemoryStream.h"

namespace fuzzsupport {

using Bytes = std::vector<std::uint8_t>;

// Reads an input from the front; past the end every read gives zeros.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

  std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  std::uint32_t Dword() { return Word() | (static_cast<std::uint32_t>(Word()) << 16); }
  // The next piece: a 16-bit length, then up to that many bytes.
  Bytes Piece() {
    std::size_t n = std::min<std::size_t>(Word(), Left());
    Bytes out(m_data + m_at, m_data + m_at + n);
    m_at += n;
    return out;
  }
  Bytes Rest() {
    Bytes out(m_data + m_at, m_data + m_size);
    m_at = m_size;
    return out;
  }
  std::size_t Left() const { return m_size - m_at; }

 private:
  const std::uint8_t* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
};

// The writer's side of Input::Piece.
inline void AppendPiece(Bytes& out, const Bytes& piece) {
  out.push_back(static_cast<std::uint8_t>(piece.size() & 0xFF));
  out.push_back(static_cast<std::uint8_t>(piece.size() >> 8));
  out.insert(out.end(), piece.begin(), piece.end());
}

inline Bytes StreamBytes(BCMemoryStream& stream) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(stream.GetBuffer());
  return Bytes(p, p + stream.Tell());
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A private ZEL_HOME under the temporary folder for the life of the process
// (files under it are rewritten by every input).
inline const std::string& PrivateHome() {
  static const std::string home = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zel-fuzz-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    ::setenv("ZEL_HOME", made, 1);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(std::getenv("ZEL_HOME"), ignored);
    });
    return std::string(made);
  }();
  return home;
}

// With ZEL_FUZZ_SEEDS set, write(folder) writes the seeds and the process
// ends; otherwise nothing happens.
template <typename Writer>
void SeedsIfAsked(Writer write) {
  const char* folder = std::getenv("ZEL_FUZZ_SEEDS");
  if (folder == nullptr) return;
  std::filesystem::create_directories(folder);
  write(std::string(folder));
  std::exit(0);
}

inline void WriteSeed(const std::string& folder, const std::string& name, const Bytes& bytes) {
  WriteFile(folder + "/" + name, bytes);
}

}  // namespace fuzzsupport
