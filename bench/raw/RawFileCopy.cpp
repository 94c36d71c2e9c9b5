/*
 * Copies files over a single loopback TCP connection, with one function for each end. Receive
 * picks a free port and passes it through a descriptor as a raw int; Send blocks on the other end
 * of that descriptor until the port arrives, and only then connects. Lengths and sizes travel in
 * the host's byte order, which works because both ends are on one machine. The stream has no
 * closing record: the sender's close ends it, after which Receive reports with one byte.
 */
#include "raw/RawFileCopy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace rawcopy {

namespace {

constexpr std::size_t kChunk = 1 << 16;

// read may return fewer bytes than asked for, so it loops until n have come; end of stream or an
// error gives false.
bool ReadAll(int fd, void* p, std::size_t n) {
  auto* b = static_cast<char*>(p);
  while (n > 0) {
    ssize_t r = read(fd, b, n);
    if (r <= 0) return false;
    b += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

void WriteAll(int fd, const void* p, std::size_t n) {
  auto* b = static_cast<const char*>(p);
  while (n > 0) {
    ssize_t w = write(fd, b, n);
    if (w <= 0) return;
    b += w;
    n -= static_cast<std::size_t>(w);
  }
}

}  // namespace

// Each file as {name length, name, size, bytes}.
void Receive(const std::string& into, int portOut, int doneOut) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in a is still 0, so the system chooses one, and getsockname below reads it back.
  bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
  listen(listener, 1);
  socklen_t n = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
  int port = ntohs(a.sin_port);
  (void)!write(portOut, &port, sizeof port);
  int s = accept(listener, nullptr, nullptr);
  std::vector<char> buffer(kChunk);
  for (;;) {
    std::uint32_t length = 0;
    // The normal way out: the sender has closed after its last file, and no further length comes.
    if (!ReadAll(s, &length, sizeof length)) break;
    std::string name(length, '\0');
    std::uint64_t size = 0;
    if (!ReadAll(s, name.data(), length) || !ReadAll(s, &size, sizeof size)) break;
    std::FILE* out = std::fopen((into + "/" + name).c_str(), "wb");
    while (size > 0) {
      // Never asks beyond the current file, since the next file's header follows directly: 150,000
      // bytes are taken as 65,536, 65,536 and 18,928.
      std::size_t want = std::min<std::uint64_t>(size, kChunk);
      if (!ReadAll(s, buffer.data(), want)) break;
      std::fwrite(buffer.data(), 1, want, out);
      size -= want;
    }
    std::fclose(out);
  }
  char done = 1;
  (void)!write(doneOut, &done, 1);
}

void Send(const std::vector<std::string>& paths, int portIn) {
  int port = 0;
  if (read(portIn, &port, sizeof port) != sizeof port) return;
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
  std::vector<char> buffer(kChunk);
  for (const std::string& p : paths) {
    std::string name = fs::path(p).filename().string();
    std::uint32_t length = static_cast<std::uint32_t>(name.size());
    std::uint64_t size = fs::file_size(p);
    WriteAll(s, &length, sizeof length);
    WriteAll(s, name.data(), length);
    WriteAll(s, &size, sizeof size);
    std::FILE* in = std::fopen(p.c_str(), "rb");
    for (std::size_t r; (r = std::fread(buffer.data(), 1, kChunk, in)) > 0;) WriteAll(s, buffer.data(), r);
    std::fclose(in);
  }
  // This close is what ends the receiver's loop.
  close(s);
}


}  // namespace rawcopy
