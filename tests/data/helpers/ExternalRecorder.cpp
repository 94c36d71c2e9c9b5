// A stand-in for an external application: appends its working folder, its
// arguments and, for a file it was given that exists, the file's first line
// to the file named by $ZEL_RECORDER_OUT, then exits. One record:
//   cwd <folder>
//   arg <argument>          (one line each, argv[0] first)
//   file <first line>       (only for an argument naming a readable file)
//   end
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  const char* out = std::getenv("ZEL_RECORDER_OUT");
  if (!out) return 2;
  std::ofstream record(out, std::ios::app);
  char cwd[PATH_MAX];
  record << "cwd " << (getcwd(cwd, sizeof cwd) ? cwd : "?") << "\n";
  for (int i = 0; i < argc; ++i) record << "arg " << argv[i] << "\n";
  for (int i = 1; i < argc; ++i) {
    std::ifstream file(argv[i]);
    std::string line;
    if (file && std::getline(file, line)) record << "file " << line << "\n";
  }
  record << "end\n";
  return 0;
}
