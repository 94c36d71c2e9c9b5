// TRACE looks at ZEL_TRACE once per process, so each case runs in a child
// process that makes its first call; this process never calls it.
#include "platform/system/WinTrace.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

std::string StderrOfChild(const char* traceValue) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "<pipe failed>";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 2);
    ::close(pipeFds[0]);
    if (traceValue)
      ::setenv("ZEL_TRACE", traceValue, 1);
    else
      ::unsetenv("ZEL_TRACE");
    TRACE("Opened listen port %d\n", 4000);
    TRACE("BAD CRC\n");
    ::setenv("ZEL_TRACE", "1", 1);  // too late: looked at once
    TRACE("late %s\n", "text");
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof(buf))) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  ::waitpid(pid, nullptr, 0);
  return out;
}

TEST(Trace, PrintsOnlyWhenZelTraceIsSet) {
  struct Case {
    const char* value;
    const char* output;
  } cases[] = {
      {nullptr, ""},
      {"1", "Opened listen port 4000\nBAD CRC\nlate text\n"},
      {"", "Opened listen port 4000\nBAD CRC\nlate text\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(StderrOfChild(c.value), c.output) << (c.value ? c.value : "unset");
}

}  // namespace
