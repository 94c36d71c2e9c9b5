#pragma once
// The desktop's primary selection: the text a user last selected, which a
// middle click pastes. Without a desktop it is kept in the program; the
// display backend installs the desktop's.
#include <string>

namespace platform {

struct PrimarySelectionOps {
  bool (*setText)(const std::string& utf8, void* context);
  bool (*getText)(std::string* utf8, void* context);
  void* context;
};
void SetPrimarySelectionOps(const PrimarySelectionOps* ops);

void SetPrimarySelection(const std::string& utf8);
// False when nothing is selected anywhere.
bool PrimarySelection(std::string* utf8);

}  // namespace platform
