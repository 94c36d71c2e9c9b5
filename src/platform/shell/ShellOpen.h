#pragma once
// Opening addresses, documents and programs for the user, without a shell.
//
// Every start is posix_spawn with a fixed argument list: a name with blanks
// or quotes stays one argument, and nothing in it is ever interpreted by a
// command interpreter. Addresses, folders and documents go to the desktop's
// opener, xdg-open (looked up on PATH at each call), as its one argument.
// Started programs get an empty signal mask and default signal actions (the
// program blocks its ending signals for the thread that waits for them) and
// /dev/null as input; they are reaped in the background.
#include <string>
#include <vector>

namespace platform {

// Where an address comes from decides which schemes it may have.
enum class AddressSource {
  Network,   // sent by another user: http, https, ftp, mailto
  HomePage,  // a user's home page: http, https, ftp
  Local,     // chosen by this program: those and file
};

// The address as it is opened, or empty when it is refused: blanks around it
// are dropped; one without a scheme (or a host with a port) gets "http://"
// in front; one with a control character or a scheme outside its source's
// list is refused; a mailto: address keeps only its recipients, escaped as
// MailtoAddress does (no headers).
std::string CheckedAddress(const std::string& address, AddressSource source);

// Whether the text begins with a scheme ("name:"; one letter is a drive and
// "host:port" a host).
bool HasScheme(const std::string& text);

// "mailto:" and the recipients (a leading "mailto:" is dropped, as is
// anything from '?' on), every byte escaped (%XX) except letters, digits,
// "-._~!$'()*+,;:@" and valid %XX escapes. Empty for an empty address.
std::string MailtoAddress(const std::string& address);

// Hands the checked address to the opener. False when it is refused or the
// opener cannot be started.
bool OpenAddress(const std::string& address, AddressSource source);
// The escaped mailto: address of a mail address, to the opener.
bool OpenMailAddress(const std::string& address);

// Starts a mail program (a path in the program's form) with its parameter
// template split into arguments; the first "%e" in them is replaced by the
// address (escaped when its argument begins with "mailto:"), and without
// one the address is the last argument. An address that begins with '-' is
// refused. False when nothing was started.
bool StartMailProgram(const std::string& program, const std::string& parameters, const std::string& address);

// A command line split as Win32 splits one: blanks separate arguments,
// double quotes group, a backslash escapes a quote ("\"" and "\\\"").
std::vector<std::string> SplitCommandLine(const std::string& line);

// Starts a host program with the given arguments (argv[0] is the program),
// in folder when it is not empty. Answers the process id, or -1.
int StartProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder = {});
// Hands one target (an absolute path or a checked address) to the opener.
bool OpenWithDesktop(const std::string& target);

// The host path of an executable name on PATH (a name with '/' is taken as
// it is), or empty.
std::string FindOnPath(const std::string& name);

// For tests: waits up to timeoutMs real milliseconds until every program
// started here has ended. True when none runs.
bool WaitStartedPrograms(int timeoutMs);

}  // namespace platform
