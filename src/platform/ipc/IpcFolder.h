#pragma once
// The private folder of the inter-program interfaces and the liveness of
// the processes that use it.
//
// The folder is the ipc root of the file roots (WinFiles.h): $ZEL_HOME/ipc
// (the one root of a test's home too), else $XDG_RUNTIME_DIR/zel, else
// ConfigDir()/ipc.
// It must be a real folder (no symlink), owned by the user and closed to
// everyone else (no group or other bits); anything else is refused.
//
// Each joined process has a number 1..255 and, in the folder, the files
// p<N>.lock (flock()ed by the live owner; the kernel drops it at death) and
// p<N>.sock (its listening socket). Numbers are handed out in rotation, so
// that a number comes back only after the others have been used.
#include <cstdint>
#include <string>
#include <vector>

struct sockaddr_un;

namespace platform::ipc {

// The folder for the current settings, made when missing; "" and a reason
// when it is unsafe.
std::string IpcFolder(std::string* error);

// "p<n>.sock", the socket file name of process n.
std::string SocketName(std::uint8_t n);

// A socket address for path; a path too long for one is reached through an
// open descriptor of its folder (kept in *dirFd, close it after use).
bool SocketAddress(const std::string& folder, const std::string& name, sockaddr_un* address,
                   unsigned* length, int* dirFd);

// Claims a free number: holds its lock file (descriptor in *lockFd) and
// removes a socket file left by a dead holder. 0 when none is free.
std::uint8_t ClaimProcessNumber(const std::string& folder, int* lockFd);

// Whether process number n is alive; when it is not, its socket file is
// removed (while no claimer can take the number).
bool ProcessAlive(const std::string& folder, std::uint8_t n);

// The numbers of the live processes with a socket file, smallest first;
// socket files of dead processes met on the way are removed.
std::vector<std::uint8_t> LiveProcesses(const std::string& folder);

}  // namespace platform::ipc
