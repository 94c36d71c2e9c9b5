#pragma once
// Reading the account wizards of a whole client (zel-driver): a control of
// a window or of one of its pages, as the driver lists it.
#include <string>
#include <vector>

#include "e2e/MessagingWindowsDriving.h"
#include "support/DriverProcess.h"

namespace accountdriving {

struct Control {
  bool visible = false;
  bool enabled = false;
  std::string text;
};

// The control of the id in the window (a HANDLE/PAGE path too).
inline Control ControlOf(testsupport::DriverProcess& client, const std::string& window, int id) {
  std::vector<std::string> lines;
  client.Ask("controls? " + window, &lines);
  for (const std::string& line : testsupport::LinesStarting(lines, "control " + std::to_string(id) + " ")) {
    std::vector<std::string> w = msgdriving::Words(line);
    Control c;
    c.visible = w[3] == "1";
    c.enabled = w[4] == "1";
    std::size_t at = 0;
    for (int i = 0; i < 9 && at != std::string::npos; ++i) at = line.find(' ', at + 1);
    c.text = at == std::string::npos ? "" : line.substr(at + 1);
    return c;
  }
  return {};
}

}  // namespace accountdriving
