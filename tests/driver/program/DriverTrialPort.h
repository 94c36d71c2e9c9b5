#pragma once
// The registration's trial port (53) of the server mapped to a port of the
// test's choosing, through the driver's own entry points of the socket
// library: the program's code runs as shipped, only the port its connect
// names is another.
#include <string>

namespace driver {

// "trial-port P": from now on a connect to port 53 goes to port P (1 to
// 65535, 0: to 53 again).
std::string SetTrialPort(const std::string& args);

}  // namespace driver
