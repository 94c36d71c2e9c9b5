// zel-testserver [--address A] [--port P] [--seed N] [--drop RATE]
//                [--users FILE] [--config FILE] [--strict]
// Runs the project's server until interrupted. Without --strict a number the
// user directory does not know is taken as a new user with the password of
// its first log-in.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "testserver/TestServer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
  testserver::ServerOptions options;
  options.port = 4000;
  double drop = 0;
  bool strict = false;
  std::string users, config;
  for (int i = 1; i < argc; i += 2) {
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!std::strcmp(argv[i], "--strict")) {
      strict = true;
      --i;
    } else if (value && !std::strcmp(argv[i], "--users")) users = value;
    else if (value && !std::strcmp(argv[i], "--config")) config = value;
    else if (value && !std::strcmp(argv[i], "--address")) options.address = value;
    else if (value && !std::strcmp(argv[i], "--port")) options.port = static_cast<WORD>(std::atoi(value));
    else if (value && !std::strcmp(argv[i], "--seed")) options.seed = static_cast<unsigned>(std::atoi(value));
    else if (value && !std::strcmp(argv[i], "--drop")) drop = std::atof(value);
    else {
      std::fprintf(stderr,
                   "usage: %s [--address A] [--port P] [--seed N] [--drop RATE] [--users FILE] [--config FILE] "
                   "[--strict]\n",
                   argv[0]);
      return 2;
    }
  }
  testserver::TestServer server(options);
  std::string error;
  bool loaded = true;
  server.WithState([&](testserver::TestServer& s) {
    s.Directory().adoptUnknown = !strict;
    if (!users.empty()) loaded = s.Directory().LoadFile(users, &error);
    if (loaded && !config.empty()) loaded = s.Config().LoadFile(config, &error);
  });
  if (!loaded) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (drop > 0) server.SetFaults({drop, 0, 0}, {drop, 0, 0}, options.seed);
  if (!server.Start()) {
    std::fprintf(stderr, "cannot listen on %s:%u\n", options.address.c_str(), options.port);
    return 1;
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::printf("zel-testserver listening on %s:%u\n", options.address.c_str(), server.Port());
  std::fflush(stdout);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  server.Stop();
  return 0;
}
