#pragma once
// What the mail and update cases of a whole client share: finding the
// window the client made from a template.
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/DriverProcess.h"

namespace maildriving {

// The handle of the driver's top-level window made from the template,
// waiting up to tries times 50 ms for it; "" when there is none.
inline std::string WindowOf(testsupport::DriverProcess& driver, int templateId, int tries = 200) {
  for (int attempt = 0; attempt < tries; ++attempt) {
    std::vector<std::string> lines;
    driver.Ask("windows?", &lines);
    for (const std::string& line : testsupport::LinesStarting(lines, "window ")) {
      std::istringstream in(line.substr(7));
      std::string handle;
      int id = 0;
      in >> handle >> id;
      if (id == templateId) return handle;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

}  // namespace maildriving
