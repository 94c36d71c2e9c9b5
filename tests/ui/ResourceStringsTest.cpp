// Every string id the program asks for is in the compiled string table: the
// string and command ids that resources/ids.h names, and the string ids the
// sources still write as numbers (the core's launchers, notes and boxes).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/res/WinResources.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = ZEL_SOURCE_DIR;

// Ids in the ledger that are not shown as text: the bounds of command
// ranges whose items take their text from records, and the menu heading
// that is drawn as a line.
bool HasNoText(const std::string& name) {
  return name.rfind("ID_FIRST_", 0) == 0 || name.rfind("ID_LAST_", 0) == 0 || name == "ID_LINE_HEADING";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// "NAME = id" for each string or command id the ledger names.
std::vector<std::pair<std::string, unsigned>> LedgerStringIds() {
  std::vector<std::pair<std::string, unsigned>> ids;
  std::istringstream lines(ReadFile(kSourceDir / "resources" / "ids.h"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string define, name, value;
    words >> define >> name >> value;
    if (define != "#define" || value.empty() || !std::isdigit(static_cast<unsigned char>(value[0]))) continue;
    if ((name.rfind("IDS_", 0) == 0 || name.rfind("ID_", 0) == 0) && !HasNoText(name))
      ids.emplace_back(name, static_cast<unsigned>(std::stoul(value)));
  }
  return ids;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

// The numbers of a line in the string ids' block (61200 to 61999).
void AddStringIds(const std::string& where, const std::string& line,
                  std::vector<std::pair<std::string, unsigned>>* ids) {
  for (std::size_t i = 0; i < line.size();) {
    if (!std::isdigit(static_cast<unsigned char>(line[i])) || (i > 0 && IsWordChar(line[i - 1]))) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && IsWordChar(line[end])) ++end;
    const std::string word = line.substr(i, end - i);
    if (word.size() == 5 && word.rfind("61", 0) == 0 && word[2] >= '2' &&
        word.find_first_not_of("0123456789") == std::string::npos)
      ids->emplace_back(where, static_cast<unsigned>(std::stoul(word)));
    i = end;
  }
}

// The sources' own numbers in the string ids' block, with the file that
// asks for each; comments are left out.
std::vector<std::pair<std::string, unsigned>> LiteralStringIds() {
  std::vector<std::pair<std::string, unsigned>> ids;
  for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / "src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string where = fs::relative(entry.path(), kSourceDir).string();
    std::istringstream lines(ReadFile(entry.path()));
    std::string line;
    while (std::getline(lines, line)) AddStringIds(where, line.substr(0, line.find("//")), &ids);
  }
  return ids;
}

// The menu heading drawn as a plain line has no text.
constexpr unsigned kLineHeading = 61574;

std::vector<std::string> Missing(const std::vector<std::pair<std::string, unsigned>>& ids) {
  std::set<std::string> missing;
  for (const auto& [where, id] : ids)
    if (id != kLineHeading && !platform::FindString(id)) missing.insert(where + ": " + std::to_string(id));
  return {missing.begin(), missing.end()};
}

TEST(ResourceStrings, EveryIdTheLedgerNamesHasItsString) {
  const auto ids = LedgerStringIds();
  EXPECT_GE(ids.size(), 300u) << "the ledger's string and command ids are read";
  EXPECT_EQ(Missing(ids), std::vector<std::string>{});
}

TEST(ResourceStrings, EveryStringIdTheSourcesWriteAsANumberHasItsString) {
  const auto ids = LiteralStringIds();
  EXPECT_GE(ids.size(), 20u) << "the core's string ids are found";
  EXPECT_EQ(Missing(ids), std::vector<std::string>{});
}

TEST(ResourceStrings, TheFreeForChatWarningHasItsCaptionAndText) {
  for (unsigned id : {61721u, 61722u}) {
    const char* text = platform::FindString(id);
    ASSERT_NE(text, nullptr) << id;
    EXPECT_GT(std::string(text).size(), 5u) << id;
  }
}

}  // namespace
