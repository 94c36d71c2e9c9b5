#pragma once
// The place a received entry may take below the receive folder. The name
// and the sub-folder come from the peer: the sub-folder is split on both
// '/' and '\', and an entry is refused when a component is empty, "." or
// "..", holds a control character or a ':', when the sub-folder begins
// with a separator, or when the name holds a separator at all.
#include <string>
#include <vector>

struct BCReceivedPath {
  std::vector<std::string> folders;  // the sub-folder's components
  std::string name;
  // The folders and the name, for a folder entry that is to be made.
  std::vector<std::string> AllParts() const;
  // receiveFolder\sub\...\name in the program's form, for texts and questions.
  std::string Display(const std::string& receiveFolder) const;
};

// False (and out untouched) for an entry that would not stay inside.
bool ParseReceivedPath(const std::string& name, const std::string& subFolder, BCReceivedPath* out);
