#pragma once
// The floors of the program's design, written with plain system calls
// (poll, eventfd, sockets) and no code of the program: the same threads and
// hand-offs as the session and the peer link, each waiting as the
// program's threads wait (a short spin, then poll), with nothing else to do.
#include <cstddef>
#include <vector>

namespace bench {

// The session's path: the caller hands a datagram to a session thread,
// which sends it to a UDP echo server on loopback; the server answers
// with an acknowledgement and the event; the session thread acknowledges
// the event and hands it back. The microseconds of each round trip.
std::vector<double> BareSessionRoundTrips(int count, std::size_t datagram);

// The peer link's path: the caller (one side's user interface) hands a
// frame to its sockets thread, which writes it on a loopback TCP link;
// the other side's sockets thread reads it and hands it to that side's
// user-interface thread, which answers the same way back. The
// microseconds of each round trip.
std::vector<double> BarePeerRoundTrips(int count, std::size_t frame);

// bytes copied over a loopback TCP link with blocking writes and reads of
// a mebibyte and no poll, until the far end has them all: seconds.
double PlainCopySeconds(std::size_t bytes);

}  // namespace bench
