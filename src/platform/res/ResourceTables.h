#pragma once
// The tables that the resource compiler (tools/rc) makes from resources/:
// dialog templates, menus and the bytes of pictures, each sorted by id.
#include <cstddef>

#include "platform/kernel/WinTypes.h"

namespace platform::res {

// One control of a dialog template, in dialog units.
struct DialogItem {
  const char* className;  // "Button", "Static", "Edit", "ListBox", "ComboBox" or a registered class
  const char* text;
  UINT textId;            // ICON controls name their icon by id (0: by text)
  UINT id;
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;
};

struct DialogTemplate {
  UINT id;
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;
  const char* caption;
  const char* fontFace;  // null: the system font
  int fontSize;          // points
  UINT menuId;
  DWORD helpId;
  const DialogItem* items;
  unsigned itemCount;
  const char* source;  // file:line of the template, for messages
};

// Menus flattened depth first: a popup's items follow it one level deeper.
struct MenuItem {
  const char* text;  // null: a separator
  UINT id;
  UINT flags;        // MF_POPUP, MF_GRAYED, MF_CHECKED, ...
  int depth;
};

struct MenuTemplate {
  UINT id;
  const MenuItem* items;
  unsigned itemCount;
};

// A picture as Win32 keeps it: a bitmap without its file header, an icon or
// cursor file whole. An animation is a bitmap of square frames side by side.
// A toolbar is WORDs: version 1, picture width and height, the button count,
// then each button's command id (0: a separator); its pictures are the
// bitmap of the same id.
enum class BinaryKind { Bitmap = 2, Icon = 14, Cursor = 12, Toolbar = 241, Animation = 256 };
struct BinaryResource {
  BinaryKind kind;
  UINT id;
  const unsigned char* data;
  unsigned size;
};

extern const DialogTemplate kDialogs[];
extern const std::size_t kDialogCount;
extern const MenuTemplate kMenus[];
extern const std::size_t kMenuCount;
extern const BinaryResource kBinaries[];  // sorted by kind, then id
extern const std::size_t kBinaryCount;

const DialogTemplate* FindDialog(UINT id);
const MenuTemplate* FindMenu(UINT id);
const BinaryResource* FindBinary(BinaryKind kind, UINT id);

}  // namespace platform::res
