// Compiles the program's resources into a C++ source.
//
//   zel_rc OUTPUT.cpp FILE...
//
// A .txt file is a string table: one string per line, a decimal id (0 to
// 65535), one TAB, then the text up to the end of the line. The text is
// UTF-8 and may use the escapes \n \t \r \\ \" \' and \xHH (not \x00).
// Empty lines and lines whose first character is '#' are skipped.
// A .rc file holds dialogs, menus, strings and picture references in the
// .rc syntax that RcScript.h describes. A string id given twice, in any
// files, is an error. The output defines platform::detail::kStringTable
// sorted by id and the tables of platform/res/ResourceTables.h.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "RcScript.h"

namespace {

using Entry = rc::StringDef;
using rc::Literal;
using rc::ValidUtf8;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Unescape(const std::string& in, std::string* out, std::string* error) {
  out->clear();
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out->push_back(in[i]);
      continue;
    }
    if (++i == in.size()) {
      *error = "backslash at the end of the line";
      return false;
    }
    switch (in[i]) {
      case 'n': out->push_back('\n'); break;
      case 't': out->push_back('\t'); break;
      case 'r': out->push_back('\r'); break;
      case '\\': out->push_back('\\'); break;
      case '"': out->push_back('"'); break;
      case '\'': out->push_back('\''); break;
      case 'x': {
        int hi = i + 1 < in.size() ? HexDigit(in[i + 1]) : -1;
        int lo = i + 2 < in.size() ? HexDigit(in[i + 2]) : -1;
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) {
          *error = "\\x needs two hex digits, not 00";
          return false;
        }
        out->push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default:
        *error = std::string("unknown escape \\") + in[i];
        return false;
    }
  }
  return true;
}

bool ParseId(const std::string& text, unsigned* id) {
  if (text.empty() || text.size() > 5) return false;
  unsigned v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned>(c - '0');
  }
  if (v > 65535) return false;
  *id = v;
  return true;
}

bool ReadTable(const std::string& file, std::map<unsigned, Entry>* table) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::cerr << file << ": cannot read\n";
    return false;
  }
  bool ok = true;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string where = file + ":" + std::to_string(number);
    size_t tab = line.find('\t');
    unsigned id = 0;
    std::string text, error;
    if (tab == std::string::npos || !ParseId(line.substr(0, tab), &id)) {
      std::cerr << where << ": expected an id (0-65535), a TAB and the text\n";
      ok = false;
    } else if (!Unescape(line.substr(tab + 1), &text, &error)) {
      std::cerr << where << ": " << error << "\n";
      ok = false;
    } else if (!ValidUtf8(text)) {
      std::cerr << where << ": the text is not UTF-8\n";
      ok = false;
    } else if (auto it = table->find(id); it != table->end()) {
      std::cerr << where << ": string id " << id << " is already defined at " << it->second.where << "\n";
      ok = false;
    } else {
      table->emplace(id, Entry{text, where});
    }
  }
  return ok;
}

std::string Generate(const std::map<unsigned, Entry>& table) {
  std::ostringstream out;
  out << "// Generated from resources/strings/*.txt. Do not edit.\n"
      << "#include \"platform/res/WinResources.h\"\n\n"
      << "namespace platform::detail {\n\n"
      << "extern const StringEntry kStringTable[] = {\n";
  for (const auto& [id, entry] : table)
    out << "    {" << id << "u, " << Literal(entry.text) << ", " << entry.text.size() << "u},\n";
  if (table.empty()) out << "    {0u, \"\", 0u},\n";
  out << "};\n"
      << "extern const std::size_t kStringTableSize = " << table.size() << ";\n\n"
      << "}  // namespace platform::detail\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: zel_rc OUTPUT.cpp FILE...\n";
    return 2;
  }
  std::map<unsigned, Entry> table;
  rc::ResourceSet set;
  bool ok = true;
  for (int i = 2; i < argc; ++i) {
    std::string file = argv[i];
    bool isRc = file.size() > 3 && file.compare(file.size() - 3, 3, ".rc") == 0;
    ok = (isRc ? rc::ReadRc(file, &set, &table) : ReadTable(file, &table)) && ok;
  }
  if (!ok) return 1;
  std::string code = Generate(table) + "\n" + rc::GenerateTables(set);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << code;
  if (!out) {
    std::cerr << argv[1] << ": cannot write\n";
    return 1;
  }
  return 0;
}
