#pragma once
// Counting the work of one phase of a benchmark from outside it, by the
// kernel's own counters: scripts/bench runs the benchmark under perf stat
// with its counters off (-D -1) and control fifos, and names the phase to
// count in ZEL_BENCH_COUNT (the fifos in ZEL_BENCH_CTL and ZEL_BENCH_ACK).
// The phase of that name turns the counters on for its round trips alone
// (the threads and programs it started count too) and prints how many it
// made, so that the counts can be given per round trip:
//   bench-count: NAME trips=N
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace bench {

class CountedPhase {
 public:
  explicit CountedPhase(const char* name) : m_name(name) {
    const char* wanted = std::getenv("ZEL_BENCH_COUNT");
    const char* ctl = std::getenv("ZEL_BENCH_CTL");
    const char* ack = std::getenv("ZEL_BENCH_ACK");
    if (!wanted || !ctl || !ack || m_name != wanted) return;
    m_ctl = ::open(ctl, O_WRONLY | O_CLOEXEC);
    m_ack = ::open(ack, O_RDONLY | O_CLOEXEC);
    m_on = m_ctl >= 0 && m_ack >= 0 && Say("enable\n");
  }
  ~CountedPhase() {
    if (m_ctl >= 0) ::close(m_ctl);
    if (m_ack >= 0) ::close(m_ack);
  }
  CountedPhase(const CountedPhase&) = delete;
  CountedPhase& operator=(const CountedPhase&) = delete;

  // The phase is over after trips round trips.
  void End(long trips) {
    if (!m_on || !Say("disable\n")) return;
    m_on = false;
    std::printf("bench-count: %s trips=%ld\n", m_name.c_str(), trips);
    std::fflush(stdout);
  }

 private:
  // A command to perf, and its acknowledgement.
  bool Say(const char* command) {
    if (::write(m_ctl, command, std::strlen(command)) < 0) return false;
    char answer[16];
    return ::read(m_ack, answer, sizeof answer) > 0;
  }

  std::string m_name;
  int m_ctl = -1, m_ack = -1;
  bool m_on = false;
};

}  // namespace bench
