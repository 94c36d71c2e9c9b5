// The .rc part of the resource compiler and the tables it made of resources/.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/ctl/WinControls.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/res/WinResources.h"
#include "support/TempHome.h"
#include "resources/ids.h"

namespace {

// Runs the resource compiler as a separate program on small scripts written to a temporary home,
// then looks at its exit code, messages and generated code.
class RcCompiler : public ::testing::Test {
 protected:
  void SetUp() override { home_ = std::make_unique<testsupport::TempHome>(); }

  // Binary mode keeps the bytes as given. The stream is a temporary that closes at the end of its
  // statement, so the file is complete before the compiler starts.
  std::string Write(const std::string& name, const std::string& content) {
    std::string path = home_->Path() + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  // The tool takes the output path first and the scripts after it; its error output goes to a log.
  // Both files are read back even on failure, and an output that was never written simply gives
  // empty text.
  int Compile(const std::string& files, std::string* code, std::string* messages) {
    std::string out = home_->Path() + "/out.cpp", log = home_->Path() + "/log.txt";
    std::string command = std::string(ZEL_RC_TOOL) + " " + out + " " + files + " 2>" + log;
    int status = std::system(command.c_str());
    std::ifstream c(out), l(log);
    std::stringstream cs, ls;
    cs << c.rdbuf();
    ls << l.rdbuf();
    *code = cs.str();
    *messages = ls.str();
    // The tool's own exit code, or -1 if it did not end normally, so a crash cannot be taken for
    // the ordinary failure code 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::unique_ptr<testsupport::TempHome> home_;
};

// Covers an include, doubled quotes, a style removed with NOT, an extended style, and string
// entries both with and without a comma after the id.
const char* const kGood =
    "#include \"ids.h\"\n"
    "IDD_ONE DIALOGEX 0, 0, 100, 50\n"
    "STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION\n"
    "CAPTION \"Say \"\"hi\"\"\"\n"
    "FONT 8, \"MS Sans Serif\"\n"
    "BEGIN\n"
    "  EDITTEXT 10, 1, 2, 3, 4, ES_AUTOHSCROLL | NOT WS_BORDER\n"
    "  CONTROL \"x\", 11, \"SysListView32\", WS_TABSTOP, 5, 6, 7, 8, WS_EX_CLIENTEDGE\n"
    "END\n"
    "STRINGTABLE\nBEGIN\n  900 \"nine hundred\"\n  901, \"tab\\there\"\nEND\n";

TEST_F(RcCompiler, CompilesDialogsStylesAndStrings) {
  // Written beside the script so that the include is found; the trailing comment must not become
  // part of the value.
  Write("ids.h", "#define IDD_ONE 42 // the first\n");
  std::string code, messages;
  ASSERT_EQ(Compile(Write("a.rc", kGood), &code, &messages), 0) << messages;
  // A doubled quote in the script is one quote in the text, and the generated literal spells it in
  // octal as \042.
  EXPECT_NE(code.find("\"Say \\042hi\\042\""), std::string::npos) << code;
  // EDITTEXT: WS_CHILD|WS_VISIBLE|WS_TABSTOP|ES_AUTOHSCROLL without WS_BORDER.
  EXPECT_NE(code.find("{\"Edit\", \"\", 0u, 10u, 0x50010080u"), std::string::npos) << code;
  // 0x50010000 is WS_CHILD, WS_VISIBLE and WS_TABSTOP together; 0x200 is WS_EX_CLIENTEDGE.
  EXPECT_NE(code.find("{\"SysListView32\", \"x\", 0u, 11u, 0x50010000u, 0x200u"), std::string::npos) << code;
  // 42 is IDD_ONE from the header. The style joins WS_POPUP 0x80000000, WS_CAPTION 0x00C00000 and
  // DS_MODALFRAME 0x80.
  EXPECT_NE(code.find("{42u, 0x80c00080u"), std::string::npos) << code;
  EXPECT_NE(code.find("{900u, \"nine hundred\""), std::string::npos);
}

TEST_F(RcCompiler, ToolbarsAreKeptAsWordsBesideTheirBitmap) {
  Write("ids.h", "#define IDR_BAR 300\n#define ID_GO 40001\n");
  std::string code, messages;
  const char* script =
      "#include \"ids.h\"\n"
      "IDR_BAR TOOLBAR DISCARDABLE 16, 15\nBEGIN\n  BUTTON ID_GO\n  SEPARATOR\n  BUTTON 40002\nEND\n";
  // The data is a run of 16-bit words, low byte first: 40001 is 0x9C41 and so appears as 65, 156.
  // A separator is the word 0.
  ASSERT_EQ(Compile(Write("bar.rc", script), &code, &messages), 0) << messages;
  // Version 1, 16 x 15, three entries: 40001 (0x9C41), a gap, 40002.
  EXPECT_NE(code.find("kData241_300[] = {\n    1,0,16,0,15,0,3,0,65,156,0,0,66,156,\n};"), std::string::npos) << code;
  // The last number is the size in bytes: version, width, height, count and three entries make 7
  // words, or 14 bytes.
  EXPECT_NE(code.find("{static_cast<BinaryKind>(241), 300u, kData241_300, 14u}"), std::string::npos) << code;
}

TEST_F(RcCompiler, BadResourcesFailWithFileAndLine) {
  struct Case {
    const char* what;
    const char* script;
    const char* message;
  } cases[] = {
      {"unknown control type", "5 DIALOGEX 0, 0, 10, 10\nBEGIN\n  SLIDER \"x\", 1, 0, 0, 1, 1\nEND\n",
       "bad.rc:3: unknown control type 'SLIDER'"},
      {"template id used twice", "5 DIALOGEX 0, 0, 10, 10\nBEGIN\nEND\n5 DIALOGEX 0, 0, 10, 10\nBEGIN\nEND\n",
       "bad.rc:4: dialog id 5 is already used at"},
      {"missing bitmap", "7 BITMAP \"nowhere.bmp\"\n", "bad.rc:1: cannot read the file 'nowhere.bmp'"},
      {"malformed line", "5 DIALOGEX 0, 0, 10 10\nBEGIN\nEND\n", "bad.rc:1: expected ',' before '10'"},
      {"unknown identifier", "IDD_NOPE DIALOGEX 0, 0, 1, 1\nBEGIN\nEND\n", "bad.rc:1: unknown identifier 'IDD_NOPE'"},
      {"unclosed text", "STRINGTABLE\nBEGIN\n 1 \"open\nEND\n", "bad.rc:3: a text without its closing quote"},
      {"string twice", "STRINGTABLE\nBEGIN\n 1 \"a\"\n 1 \"b\"\nEND\n", "bad.rc:4: string id 1 is already defined"},
      {"not a bitmap", "7 BITMAP \"bad.rc\"\n", "bad.rc:1: 'bad.rc' is not a BMP file"},
      {"unknown type", "7 RCDATA \"x\"\n", "bad.rc:1: unknown resource type 'RCDATA'"},
      {"toolbar entry", "7 TOOLBAR 16, 15\nBEGIN\n BUTTON 5\n MENUITEM 6\nEND\n",
       "bad.rc:4: expected BUTTON or SEPARATOR before 'MENUITEM'"},
      {"toolbar size", "7 TOOLBAR 16\nBEGIN\nEND\n", "bad.rc:2: expected ',' before 'BEGIN'"},
      {"toolbar without pictures", "7 TOOLBAR 0, 15\nBEGIN\nEND\n",
       "bad.rc:1: a toolbar's button pictures need a width and a height"},
      {"toolbar button 0", "7 TOOLBAR 16, 15\nBEGIN\n\n BUTTON 0\nEND\n",
       "bad.rc:4: a toolbar button needs a command id other than 0"},
      {"toolbar twice", "7 TOOLBAR 16, 15\nBEGIN\nEND\n7 TOOLBAR 16, 15\nBEGIN\nEND\n",
       "bad.rc:4: id 7 is already used at"},
      {"number past 32 bits", "5 DIALOGEX 0, 0, 99999999999999999999999, 10\nBEGIN\nEND\n",
       "bad.rc:1: the number 99999999999999999999999 is out of range"},
      {"hexadecimal past 32 bits", "5 DIALOGEX 0, 0, 10, 10\nSTYLE 0x100000000\nBEGIN\nEND\n",
       "bad.rc:2: the number 0x100000000 is out of range"},
      {"define past 32 bits", "#define BIG 99999999999999999999999\n", "bad.rc:1: the value of BIG is out of range"},
      {"position past a short", "5 DIALOGEX 0, 0, 10, 10\nBEGIN\n  LTEXT \"x\", 1, 70000, 0, 1, 1\nEND\n",
       "bad.rc:3: 70000 is out of range for a position or size"},
      {"size below a short", "5 DIALOGEX 0, 0, 10,\n -40000\nBEGIN\nEND\n",
       "bad.rc:2: -40000 is out of range for a position or size"},
      {"font size past a word", "5 DIALOGEX 0, 0, 10, 10\nFONT 70000, \"Sans\"\nBEGIN\nEND\n",
       "bad.rc:2: the font size 70000 is out of range"},
      {"toolbar unclosed", "7 TOOLBAR 16, 15\nBEGIN\n BUTTON 5\n", "bad.rc:4: expected BUTTON or SEPARATOR at the end"},
  };
  for (const Case& c : cases) {
    std::string code, messages;
    // A rejected script must end with code 1, not merely with something other than 0.
    EXPECT_EQ(Compile(Write("bad.rc", c.script), &code, &messages), 1) << c.what;
    // Only part of the output is compared, because some messages go on to name the place of the
    // first definition.
    EXPECT_NE(messages.find(c.message), std::string::npos) << c.what << ": " << messages;
  }
}

// Controls of a template that show together never cover each other (a
// group box or a frame encloses others; a drop-down combo box covers only
// its edit part, the list opens over the rest). Controls that take turns at
// one spot start hidden, and the dialog shows the one it wants.
TEST(Resources, VisibleControlsOfADialogTemplateDoNotOverlap) {
  using platform::res::DialogItem;
  // Tells whether a control is meant to have others inside it: a group box, a tab control, or a
  // static drawn as a rectangle, frame or etched line.
  auto encloses = [](const DialogItem& item) {
    const std::string cls = item.className;
    // The button kind is a number in the low four bits of the style, so it is masked out and
    // compared, not tested as a flag.
    const DWORD kind = item.style & 0xF;
    return (cls == "Button" && kind == BS_GROUPBOX) || cls == "SysTabControl32" ||
           (cls == "Static" && (item.style & SS_TYPEMASK) >= SS_BLACKRECT && (item.style & SS_TYPEMASK) <= SS_WHITEFRAME) ||
           (cls == "Static" && (item.style & SS_TYPEMASK) >= SS_ETCHEDHORZ && (item.style & SS_TYPEMASK) <= SS_ETCHEDFRAME);
  };
  // The area a control takes up while closed. The template height of a combo box with a drop-down
  // list includes that list, so it is cut to 12 dialog units; a simple combo box always shows its
  // list and keeps its full height.
  auto shown = [](const DialogItem& item) {
    RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
    if (std::string(item.className) == "ComboBox" && (item.style & 0x3) != CBS_SIMPLE) r.bottom = r.top + 12;
    return r;
  };
  // Runs over every compiled template, so a new dialog is checked without being added here.
  for (std::size_t d = 0; d < platform::res::kDialogCount; ++d) {
    const platform::res::DialogTemplate& t = platform::res::kDialogs[d];
    for (unsigned i = 0; i < t.itemCount; ++i)
      for (unsigned j = i + 1; j < t.itemCount; ++j) {
        const DialogItem &a = t.items[i], &b = t.items[j];
        // Pairs with a hidden or an enclosing control are allowed to overlap.
        if (!(a.style & WS_VISIBLE) || !(b.style & WS_VISIBLE) || encloses(a) || encloses(b)) continue;
        RECT ra = shown(a), rb = shown(b);
        // Strict comparisons let controls touch: spans 0 to 10 and 10 to 20 do not overlap, since
        // 10 < 10 is false.
        const bool overlap = ra.left < rb.right && rb.left < ra.right && ra.top < rb.bottom && rb.top < ra.bottom;
        EXPECT_FALSE(overlap) << t.source << ": controls " << a.id << " and " << b.id << " cover each other";
      }
  }
}

TEST(Resources, DialogTemplatesAreFoundById) {
  HRSRC found = FindResource(nullptr, MAKEINTRESOURCE(IDD_PASSWORD), RT_DIALOG);
  ASSERT_NE(found, nullptr);
  // The locked resource is the compiled DialogTemplate itself, so it can be read through a plain
  // pointer and needs no freeing.
  auto* t = static_cast<const platform::res::DialogTemplate*>(LockResource(LoadResource(nullptr, found)));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->id, static_cast<UINT>(IDD_PASSWORD));
  // Stays false if no control has the id, so the check covers both the control's presence and its
  // class.
  bool hasPassword = false;
  for (unsigned i = 0; i < t->itemCount; ++i)
    if (t->items[i].id == IDC_PASSWORD) hasPassword = std::string(t->items[i].className) == "Edit";
  EXPECT_TRUE(hasPassword);
  EXPECT_EQ(FindResource(nullptr, MAKEINTRESOURCE(9), RT_DIALOG), nullptr);
  // The identifier's spelling is not a resource name; templates are found by number.
  EXPECT_EQ(FindResource(nullptr, "IDD_PASSWORD", RT_DIALOG), nullptr);
}

// Checks the bitmap twice: as a loaded handle that remembers its source depth and yields a
// palette, and as raw resource data.
TEST(Resources, EightBitBitmapsComeWithTheirPalette) {
  HBITMAP first = LoadBitmap(nullptr, MAKEINTRESOURCE(IDB_ABOUT_FIRST));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(platform::BitmapSourceBits(first), 8);
  HPALETTE palette = platform::CreateBitmapPalette(first);
  ASSERT_NE(palette, nullptr);
  // Without a buffer the call returns how many entries the palette has.
  EXPECT_GE(GetPaletteEntries(palette, 0, 0, nullptr), 2u);
  // Both objects were created for this test, so it deletes them itself.
  DeleteObject(palette);
  DeleteObject(first);
  // The packed form the loaders see: info header first.
  HRSRC r = FindResource(nullptr, MAKEINTRESOURCE(IDB_ABOUT_FIRST), RT_BITMAP);
  auto* header = static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(nullptr, r)));
  ASSERT_NE(header, nullptr);
  // 40 is the size of BITMAPINFOHEADER, so the data starts with that header and not with a file
  // header.
  EXPECT_EQ(header->biSize, 40u);
  EXPECT_EQ(header->biBitCount, 8);
}

TEST(Resources, IconsAndCursorsLoad) {
  // In Win32 a null instance asks for the system's own icons; a value other than null asks for the
  // program's.
  HICON icon = LoadIcon(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(IDI_MAIN));
  ASSERT_NE(icon, nullptr);
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm;
  GetObject(info.hbmColor, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 32);
  // GetIconInfo hands out bitmaps that the caller must delete; the icon itself is left alone.
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  EXPECT_NE(LoadCursor(nullptr, IDC_SIZEWE), nullptr);
  // Different system cursors have different handles, while loading the same one again gives the
  // same shared handle.
  EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), LoadCursor(nullptr, IDC_SIZENS));
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), LoadCursor(nullptr, IDC_ARROW));
}

// The tree is stored as a flat list in which depth gives the nesting: an entry at depth 1 right
// after one at depth 0 is its first child. The order of the items therefore matters.
TEST(Resources, MenusKeepTheirTree) {
  const platform::res::MenuTemplate* m = platform::res::FindMenu(IDR_CONTACT_MENU);
  ASSERT_NE(m, nullptr);
  ASSERT_GE(m->itemCount, 2u);
  EXPECT_EQ(m->items[0].depth, 0);
  EXPECT_EQ(m->items[1].depth, 1);
}

}  // namespace
