#pragma once
// The plain copy the file-transfer benchmark compares with: files read,
// sent over one loopback TCP connection (each as name, size and bytes),
// received and written, with host sockets and nothing of the program.
#include <string>
#include <vector>

namespace rawcopy {

// Listens, writes its port to portOut, takes the files into the folder
// until the sender closes, then writes one byte to doneOut.
void Receive(const std::string& into, int portOut, int doneOut);
// Reads the port from portIn and sends the files.
void Send(const std::vector<std::string>& paths, int portIn);

}  // namespace rawcopy
