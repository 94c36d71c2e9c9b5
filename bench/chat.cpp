// Ten members of one chat in a full mesh on loopback, each a real chat
// window of this process (one user-interface thread, as a client has): one
// keystroke from TypeKey to PutChar at each of the other nine (median, 99th
// percentile, and the slowest of nine's median) against one byte fanned out
// over raw TCP to nine sockets; and a paste of 10,000 lines of 80
// characters, in lines per second until the last line is in every other
// member's transcript, against the same bytes fanned out over raw TCP.
// Prints the figures and their ratios. Arguments: keystrokes and lines
// (default 200 and 10000).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchLine.h"
#include "BenchSupport.h"
#include "data/BCConnectionSettings.h"
#include "net/BCSocketApi.h"
#include "peer/BCChatRegistry.h"
#include "peer/BCChatSession.h"
#include "platform/display/HeadlessDesktop.h"
#include "support/RawPeer.h"

namespace {

using bench::Clock;
using peertest::RawSocket;

// Times the same two loads, single characters and a long paste, first through the chat sessions
// and then through plain sockets. Mesh must succeed first, because the measuring functions take
// the front of ChatSessions() as the sender and the rest as receivers. Sessions and measurements
// share one thread, so the chat side is timed while PumpUntil serves messages, and the raw side
// with blocking reads. Both keystroke runs fill a Latency, which main reduces to medians and
// percentiles and sets against each other.
constexpr int kMembers = 10;
constexpr DWORD kFirstUin = 1000;
constexpr DWORD kLoopback = 0x0100007F;
constexpr int kLineLength = 80;

BCConnectionSettings* Settings(DWORD uin) {
  auto* s = new BCConnectionSettings;
  s->m_address.m_number = uin;
  s->m_address.m_ip = s->m_address.m_realIp = kLoopback;
  s->m_address.m_connection = 4;
  s->m_address.m_protocolVersion = 6;
  // Copied with strdup because the built string is gone at the end of the statement; 1000 gives
  // "M1000".
  s->m_address.m_displayName = strdup(std::string("M").append(std::to_string(uin)).c_str());
  s->m_firewallTimeout = s->m_firstFirewallPort = s->m_lastFirewallPort = -1;
  return s;
}

// The other members' view of the first one.
std::vector<BCChatParticipant*> ViewsOfFirst() {
  std::vector<BCChatParticipant*> views;
  // A session that does not find the first member adds no view, and Keystrokes sizes its lists by
  // the number of views found here.
  for (BCChatSession* s : ChatSessions())
    if (BCChatParticipant* p = s->FindMember(kFirstUin)) views.push_back(p);
  return views;
}

bool Mesh() {
  int hostPort = chat::HostChatSession(nullptr, Settings(kFirstUin), 0, "");
  if (hostPort <= 0) return false;
  // The result is taken as a port in network order, while the joiners below get it in host order:
  // on a little-endian machine 34835 (0x8813) becomes 5000 (0x1388).
  int port = g_SocketApi.ntohs(static_cast<USHORT>(hostPort));
  for (int i = 1; i < kMembers; ++i) {
    BCPeerAddress host;
    host.m_number = kFirstUin;
    host.m_ip = host.m_realIp = kLoopback;
    host.m_port = host.m_connectPort = port;
    host.m_protocolVersion = 6;
    if (chat::JoinChatSession(nullptr, Settings(kFirstUin + static_cast<DWORD>(i)), &host, port, "") <= 0) return false;
    // The next member joins only when each session lists all the others: with three sessions open,
    // each must have two members. A join that does not settle within PumpUntil's ten seconds fails
    // the whole mesh.
    bool joined = bench::PumpUntil([&] {
      for (BCChatSession* s : ChatSessions())
        if (static_cast<int>(s->Members().size()) != static_cast<int>(ChatSessions().size()) - 1) return false;
      return true;
    });
    if (!joined) return false;
  }
  for (BCChatSession* s : ChatSessions()) s->Settings().sendFocus = 0;
  return true;
}

// The same samples kept twice: pooled in all, and by receiver in each. With 200 keys and nine
// receivers, all holds 1,800 samples and each holds nine lists of 200.
struct Latency {
  std::vector<double> all;
  std::vector<std::vector<double>> each;
};

Latency Keystrokes(int keys) {
  BCChatSession* first = ChatSessions().front();
  std::vector<BCChatParticipant*> views = ViewsOfFirst();
  Latency l;
  l.each.resize(views.size());
  for (int k = 1; k <= keys; ++k) {
    // The first view's length stands for all of them, as the round before ended when every view
    // had grown by its character.
    size_t before = views[0]->CurrentLine().size();
    std::vector<bool> seen(views.size(), false);
    auto start = Clock::now();
    first->TypeKey('a', 1);
    // The condition is checked after each batch of messages, so a time is when the check first
    // sees the character. Views served in one batch get nearly equal times, and seen keeps a view
    // from being counted twice for one key.
    bench::PumpUntil([&] {
      bool all = true;
      for (size_t i = 0; i < views.size(); ++i) {
        if (!seen[i] && views[i]->CurrentLine().size() > before) {
          seen[i] = true;
          double us = bench::MicrosSince(start);
          l.all.push_back(us);
          l.each[i].push_back(us);
        }
        all = all && seen[i];
      }
      return all;
    });
  }
  // Ends the typed line with a carriage return, so that the paste measured next does not continue
  // it.
  first->TypeKey(13, 1);
  return l;
}

double PasteLinesPerSecond(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += std::string(kLineLength, static_cast<char>('a' + i % 26)) + "\r\n";
  std::vector<BCChatSession*> others(ChatSessions().begin() + 1, ChatSessions().end());
  std::vector<int> start;
  // The transcripts may already hold lines, so arrival is judged by growth since this count.
  for (BCChatSession* s : others) start.push_back(s->Transcript().Count());
  auto begin = Clock::now();
  ChatSessions().front()->PasteText(text.c_str());
  bool done = bench::PumpUntil([&] {
    for (size_t i = 0; i < others.size(); ++i)
      if (others[i]->Transcript().Count() - start[i] < lines) return false;
    return true;
  });
  double seconds = bench::MicrosSince(begin) / 1e6;
  // A paste not complete in every other transcript within ten seconds gives 0, which ReportLine
  // leaves out. For 10,000 lines the slowest figure is thus about 1,000 lines/s.
  return done && seconds > 0 ? lines / seconds : 0;
}

// The floors: nine plain loopback connections.
struct RawFan {
  // One thread can connect before it accepts, because the kernel completes the connection in the
  // listener's queue. outs[i] and ins[i] are the two ends of one connection, and the listener is
  // needed only until Accept.
  RawFan() {
    for (int i = 0; i < kMembers - 1; ++i) {
      int port = 0;
      RawSocket listener = RawSocket::Listen(&port);
      RawSocket out = RawSocket::Connect(port);
      RawSocket in = listener.Accept(5000);
      outs.push_back(std::move(out));
      ins.push_back(std::move(in));
    }
  }
  std::vector<RawSocket> outs, ins;
};

Latency RawKeystrokes(RawFan& fan, int keys) {
  Latency l;
  l.each.resize(fan.ins.size());
  for (int k = 0; k < keys; ++k) {
    auto start = Clock::now();
    for (RawSocket& s : fan.outs) s.SendBytes({'a'});
    // The sockets are read in order against one start time, so a later one's figure includes the
    // reads before it.
    for (size_t i = 0; i < fan.ins.size(); ++i) {
      fan.ins[i].Read(1, 5000);
      double us = bench::MicrosSince(start);
      l.all.push_back(us);
      l.each[i].push_back(us);
    }
  }
  return l;
}

double RawLinesPerSecond(RawFan& fan, int lines) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < lines; ++i) {
    bytes.insert(bytes.end(), kLineLength, static_cast<uint8_t>('a' + i % 26));
    // A raw line is 80 letters and a carriage return, 81 bytes; 10,000 lines make 810,000.
    bytes.push_back(13);
  }
  auto begin = Clock::now();
  std::vector<size_t> got(fan.ins.size(), 0);
  const size_t chunk = 4096;
  // Each chunk is read back from all nine sockets before the next is sent. Sending everything
  // first could fill the socket buffers and block the only thread that can drain them. 810,000
  // bytes go out as 197 full chunks and one of 3,088.
  for (size_t at = 0; at < bytes.size(); at += chunk) {
    std::vector<uint8_t> part(bytes.begin() + static_cast<long>(at),
                              bytes.begin() + static_cast<long>(std::min(bytes.size(), at + chunk)));
    for (RawSocket& s : fan.outs) s.SendBytes(part);
    for (size_t i = 0; i < fan.ins.size(); ++i) got[i] += fan.ins[i].Read(part.size(), 5000).size();
  }
  double seconds = bench::MicrosSince(begin) / 1e6;
  return seconds > 0 ? lines / seconds : 0;
}

// Takes each receiver's median first and then the largest, so a single late character does not
// decide it: medians of 40, 42 and 55 give 55.
double SlowestMedian(const Latency& l) {
  double slowest = 0;
  for (const auto& each : l.each) slowest = std::max(slowest, bench::Median(each));
  return slowest;
}

}  // namespace

int main(int argc, char** argv) {
  int keys = argc > 1 ? std::atoi(argv[1]) : 200;
  int lines = argc > 2 ? std::atoi(argv[2]) : 10000;
  platform::HeadlessDesktop desktop;
  // The library must be loaded before Mesh, which calls through g_SocketApi.
  if (LoadSocketLibrary("WSock32.dll") != 1 || !Mesh()) {
    std::printf("chat: the mesh of %d members did not form\n", kMembers);
    return 1;
  }
  Latency ours = Keystrokes(keys);
  double oursLines = PasteLinesPerSecond(lines);
  RawFan fan;
  Latency raw = RawKeystrokes(fan, keys);
  double rawLines = RawLinesPerSecond(fan, lines);
  double m = bench::Median(ours.all), rm = bench::Median(raw.all);
  double p = bench::Percentile(ours.all, 0.99), rp = bench::Percentile(raw.all, 0.99);
  double s = SlowestMedian(ours), rs = SlowestMedian(raw);
  std::printf("chat keystroke to nine members: median %.1f us (raw %.1f, ratio %.2f), 99th %.1f us (raw %.1f, %.2f), "
              "slowest of nine %.1f us (raw %.1f, %.2f)\n",
              m, rm, rm > 0 ? m / rm : 0, p, rp, rp > 0 ? p / rp : 0, s, rs, rs > 0 ? s / rs : 0);
  std::printf("chat paste of %d lines: %.0f lines/s (raw %.0f, ratio %.3f)\n", lines, oursLines, rawLines,
              rawLines > 0 ? oursLines / rawLines : 0);
  bench::ReportLine("chat_keystroke_median", m, rm, rm > 0 ? m / rm : 0, "us");
  bench::ReportLine("chat_keystroke_p99", p, rp, rp > 0 ? p / rp : 0, "us");
  bench::ReportLine("chat_paste_lines", oursLines, rawLines, rawLines > 0 ? oursLines / rawLines : 0, "lines/s");
  // The sessions are closed while the socket library is still loaded.
  CloseAllChatSessions();
  FreeSocketLibrary();
  return 0;
}
