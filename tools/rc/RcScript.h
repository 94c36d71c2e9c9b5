#pragma once
// The .rc reader of the resource compiler: a subset of the public .rc
// syntax (DIALOGEX and its controls, STRINGTABLE, MENU with POPUP, and
// BITMAP, ICON and CURSOR file references, TOOLBAR), with #include of id headers
// and #define. Every error names the file and the line.
#include <map>
#include <string>
#include <vector>

namespace rc {

struct Place {
  std::string file;
  int line = 0;
  std::string Text() const { return file + ":" + std::to_string(line); }
};

struct StringDef {
  std::string text;
  std::string where;
};
using StringMap = std::map<unsigned, StringDef>;

struct Control {
  std::string className;
  std::string text;
  unsigned textId = 0;
  unsigned id = 0;
  unsigned long style = 0, exStyle = 0;
  long x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
  unsigned id = 0;
  Place place;
  unsigned long style = 0, exStyle = 0;
  long x = 0, y = 0, cx = 0, cy = 0;
  unsigned long helpId = 0;
  std::string caption;
  bool hasFont = false;
  std::string fontFace;
  int fontSize = 0;
  unsigned menuId = 0;
  std::vector<Control> controls;
};

struct MenuEntry {
  bool separator = false;
  std::string text;
  unsigned id = 0;
  unsigned flags = 0;
  int depth = 0;
};

struct Menu {
  unsigned id = 0;
  Place place;
  std::vector<MenuEntry> items;
};

struct Binary {
  int kind = 0;  // 2 bitmap, 14 icon, 12 cursor, 256 animation, 241 toolbar
  unsigned id = 0;
  Place place;
  std::vector<unsigned char> bytes;
};

struct ResourceSet {
  std::map<unsigned, Dialog> dialogs;
  std::map<unsigned, Menu> menus;
  std::map<std::pair<int, unsigned>, Binary> binaries;
};

// Reads one .rc file into the set and its strings into the table; false
// after printing every error to stderr.
bool ReadRc(const std::string& path, ResourceSet* set, StringMap* strings);
// The C++ of the dialog, menu and picture tables.
std::string GenerateTables(const ResourceSet& set);
// Checks that a text is UTF-8.
bool ValidUtf8(const std::string& s);
// A C string literal of any bytes.
std::string Literal(const std::string& text);

}  // namespace rc
