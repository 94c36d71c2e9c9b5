#pragma once
// The driver's window commands: the program's windows read and driven
// through the desktop's input routing (tests/driver/README.md).
#include <string>

#include "platform/display/InputRouting.h"

namespace driver {

class WindowCommands {
 public:
  explicit WindowCommands(platform::InputRouting& input) : m_input(input) {}

  // True when command is a window command, with *answer its answer line;
  // "" when it was written already: an input command is answered before
  // its input is delivered, since that input may start a modal loop in
  // which the next commands run.
  bool Run(const std::string& command, const std::string& rest, std::string* answer);

 private:
  std::string Windows() const;
  std::string Controls(const std::string& args) const;
  std::string Rows(const std::string& args) const;
  std::string Snapshot(const std::string& args) const;
  std::string AnswerModal(const std::string& args);
  std::string AnswerMenu(const std::string& args);
  std::string Click(const std::string& args, bool atPoint);
  std::string Key(const std::string& args);
  std::string Drag(const std::string& args);
  std::string Open(const std::string& args);

  platform::InputRouting& m_input;
};

// A window handle as the window lines write it, and back (null when the
// text names no window).
std::string HandleText(HWND hwnd);
HWND ParseHandle(const std::string& text);

}  // namespace driver
