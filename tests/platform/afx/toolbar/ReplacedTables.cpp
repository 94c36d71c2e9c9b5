// The toolbar tests' resource tables stand in for the program's. Where the
// platform is a shared library, the test program's tables and the library's
// are both loaded and the program's win (they come first in the lookup):
// AddressSanitizer would report the pair as a violation of the one
// definition rule, which here is meant.
extern "C" const char* __asan_default_options() { return "detect_odr_violation=0"; }
