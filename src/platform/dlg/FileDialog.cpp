/*
 * Runs the open and save file dialogs on top of the modal dialog manager. Run puts the state on
 * its stack and passes its address through WM_INITDIALOG; FileDialogProc keeps it in DWLP_USER and
 * finds it there for later messages. Fill lists the current folder, Ok decides whether the typed
 * text is a pattern, a folder or a file, and Deliver copies an accepted path into the caller's
 * structure. Paths stay in the program's backslash form and go through HostPath only for file
 * system calls and for drawing the folder label.
 */
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dlg/WinFileDialogs.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/gdi/WinText.h"
#include "platform/system/WinFiles.h"
#include "platform/wm/WinOwnerDraw.h"

#ifndef LB_ADDSTRING
// The group is guarded by its first name alone, so a header that defines LB_ADDSTRING as a macro
// must define the others as well.
#define LB_ADDSTRING 0x0180
#define LB_RESETCONTENT 0x0184
#define LB_GETCURSEL 0x0188
#define LB_GETTEXT 0x0189
#define LB_GETTEXTLEN 0x018A
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#endif
#ifndef CB_ADDSTRING
#define CB_ADDSTRING 0x0143
#define CB_RESETCONTENT 0x014B
#define CB_SETCURSEL 0x014E
#endif

namespace fs = std::filesystem;

namespace platform {

namespace {

// Cleared at the start of a run, so after a cancelled dialog it reads 0. It is shared by the whole
// process, not kept per thread.
DWORD g_error = 0;

// Folds only ASCII letters, so the bytes of UTF-8 characters pass unchanged and the locale has no
// say.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A '*' first tries to match nothing, then takes one more character of the name and tries again.
// For "*.txt" and "a.TXT", '.' fails against 'a', the star takes 'a', and the rest matches without
// regard to case.
bool Glob(const char* p, const char* s) {
  if (*p == '\0') return *s == '\0';
  if (*p == '*') return Glob(p + 1, s) || (*s && Glob(p, s + 1));
  if (*s == '\0') return false;
  return (*p == '?' || Lower(*p) == Lower(*s)) && Glob(p + 1, s + 1);
}

struct FileDialog {
  // Belongs to the caller and must stay valid until the dialog closes, as the result is written
  // into it.
  OPENFILENAME* ofn = nullptr;
  bool save = false;
  std::string folder;   // in the program's form, without a trailing '\'
  std::string pattern = "*.*";
};

// Splits the caller's list of name and pattern pairs, which an empty string ends:
// "Text\0*.txt\0All\0*.*\0\0" gives two pairs. A last name without a pattern is dropped.
std::vector<std::pair<std::string, std::string>> Filters(LPCSTR filter) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const char* p = filter; p && *p;) {
    std::string name = p;
    p += name.size() + 1;
    if (!*p) break;
    std::string pat = p;
    p += pat.size() + 1;
    out.emplace_back(name, pat);
  }
  return out;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '\\' ? folder + name : folder + "\\" + name;
}

bool IsAbsolute(const std::string& name) {
  // Anything with a colon in second place counts, so "C:a" is not joined to the current folder.
  return (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() > 1 && name[1] == ':');
}

// "C:\a\b" gives "C:\a". A bare drive gets its backslash back, so "C:\a" gives "C:\", and a root
// is its own parent.
std::string Parent(const std::string& folder) {
  size_t cut = folder.find_last_of('\\');
  if (cut == std::string::npos) return folder;
  if (cut == 0) return "\\";
  std::string up = folder.substr(0, cut);
  return up.size() == 2 && up[1] == ':' ? up + "\\" : up;
}

bool IsFolder(const std::string& winPath) {
  // The overload with an error code doesn't throw; a path that can't be examined simply isn't a
  // folder.
  std::error_code ec;
  return fs::is_directory(HostPath(winPath.c_str()), ec);
}

// Names with a leading dot are hidden files here; they show when the
// caller asks or the typed pattern itself starts with a dot.
bool ShowsHidden(const FileDialog& d) {
  return (d.ofn->Flags & OFN_FORCESHOWHIDDEN) || (!d.pattern.empty() && d.pattern.front() == '.');
}

bool IsRunnable(const fs::path& file) {
  std::error_code ec;
  // Folders can carry the execute permission too, so the file type is tested as well.
  return fs::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

void Fill(HWND dialog, FileDialog& d) {
  SetDlgItemText(dialog, stc1, d.folder.c_str());
  SendDlgItemMessage(dialog, lst1, LB_RESETCONTENT, 0, 0);
  SendDlgItemMessage(dialog, lst2, LB_RESETCONTENT, 0, 0);
  std::vector<std::string> files, folders;
  std::error_code ec;
  // A folder that can't be opened gives no entries, and an error on the way ends the listing with
  // what was read so far.
  for (fs::directory_iterator it(HostPath(d.folder.c_str()), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.front() == '.' && !ShowsHidden(d)) continue;
    // Separate from ec, so that one entry that can't be examined doesn't end the loop; it is
    // treated as a file.
    std::error_code kind;
    if (it->is_directory(kind))
      folders.push_back(name);
    else if (MatchesFilePatterns(name, d.pattern) && (!(d.ofn->Flags & OFN_EXECUTABLESONLY) || IsRunnable(it->path())))
      files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  std::sort(folders.begin(), folders.end());
  // Added ahead of the sorted folders, and also when the folder couldn't be read, so there is a
  // way back up.
  SendDlgItemMessage(dialog, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
  for (const std::string& f : folders) SendDlgItemMessage(dialog, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
  for (const std::string& f : files) SendDlgItemMessage(dialog, lst1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.c_str()));
}

std::string ListText(HWND dialog, int id) {
  LRESULT at = SendDlgItemMessage(dialog, id, LB_GETCURSEL, 0, 0);
  // Without a selection the list answers a negative value.
  if (at < 0) return "";
  LRESULT len = SendDlgItemMessage(dialog, id, LB_GETTEXTLEN, static_cast<WPARAM>(at), 0);
  if (len < 0) return "";
  // One byte more for the terminator that LB_GETTEXT writes; the resize below removes it again.
  std::string text(static_cast<size_t>(len) + 1, '\0');
  SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

void Enter(HWND dialog, FileDialog& d, const std::string& name) {
  d.folder = name == ".." ? Parent(d.folder) : (IsAbsolute(name) ? name : Join(d.folder, name));
  Fill(dialog, d);
}

// Copies the chosen path out, bounded by the caller's buffers; answers false
// (FNERR_BUFFERTOOSMALL) when it does not fit.
bool Deliver(FileDialog& d, const std::string& path) {
  OPENFILENAME& o = *d.ofn;
  // The terminator must fit too, and the 0xFFFF limit is there because both offsets are handed
  // back as 16-bit values.
  if (!o.lpstrFile || path.size() + 1 > o.nMaxFile || path.size() > 0xFFFF) {
    g_error = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::memcpy(o.lpstrFile, path.c_str(), path.size() + 1);
  size_t slash = path.find_last_of('\\');
  size_t offset = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of('.');
  o.nFileOffset = static_cast<WORD>(offset);
  // In "C:\docs\a.txt" the name starts at 8 and the extension at 10. A dot before the name belongs
  // to a folder and doesn't count; without an extension the offset points at the terminator.
  o.nFileExtension = static_cast<WORD>(dot == std::string::npos || dot < offset ? path.size() : dot + 1);
  if (o.lpstrFileTitle && o.nMaxFileTitle > 0) {
    std::string title = path.substr(offset);
    // The title is cut to its buffer, stepping back so that no UTF-8 character is split: "abé" is
    // four bytes, and a buffer of 4 leaves room for three, which would halve the é, so "ab" is
    // stored.
    size_t n = std::min<size_t>(title.size(), o.nMaxFileTitle - 1);
    while (n > 0 && n < title.size() && (static_cast<unsigned char>(title[n]) & 0xC0) == 0x80) --n;
    std::memcpy(o.lpstrFileTitle, title.data(), n);
    o.lpstrFileTitle[n] = '\0';
  }
  return true;
}

// Acts on the text of the name box. Every outcome except an accepted file leaves the dialog open
// with the state updated or unchanged.
void Ok(HWND dialog, FileDialog& d) {
  char buf[1024] = "";
  GetDlgItemText(dialog, edt1, buf, sizeof(buf));
  std::string name = buf;
  while (!name.empty() && name.front() == ' ') name.erase(name.begin());
  while (!name.empty() && name.back() == ' ') name.pop_back();
  // With no name typed, OK opens the selected folder.
  if (name.empty()) {
    std::string folder = ListText(dialog, lst2);
    if (!folder.empty()) Enter(dialog, d, folder);
    return;
  }
  if (name.find_first_of("*?") != std::string::npos) {
    d.pattern = name;
    Fill(dialog, d);
    return;
  }
  std::string path = IsAbsolute(name) ? name : Join(d.folder, name);
  // ".." is tested by name because Enter turns it into the parent folder rather than appending it
  // to the path.
  if (name == ".." || IsFolder(path)) {
    Enter(dialog, d, name);
    // Emptied so that the next OK doesn't act on the folder's name again.
    SetDlgItemText(dialog, edt1, "");
    return;
  }
  const OPENFILENAME& o = *d.ofn;
  size_t slash = path.find_last_of('\\');
  // The search starts at the last backslash, so in "C:\a.b\c" the folder's dot doesn't keep the
  // extension from being added. It is added before the existence test, which must see the final
  // name.
  if (o.lpstrDefExt && *o.lpstrDefExt && path.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos)
    path += std::string(".") + o.lpstrDefExt;
  std::error_code ec;
  bool exists = fs::exists(HostPath(path.c_str()), ec);
  if ((o.Flags & OFN_FILEMUSTEXIST) && !exists) {
    MessageBox(dialog, (path + "\nFile not found.\nPlease verify the correct filename was given.").c_str(),
               o.lpstrTitle ? o.lpstrTitle : (d.save ? "Save As" : "Open"), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (d.save && (o.Flags & OFN_OVERWRITEPROMPT) && exists &&
      MessageBox(dialog, (path + " already exists.\nDo you want to replace it?").c_str(),
                 o.lpstrTitle ? o.lpstrTitle : "Save As", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  // Run takes anything but IDOK as failure, so -2 closes the dialog with the error that Deliver
  // has set.
  EndDialog(dialog, Deliver(d, path) ? IDOK : -2);
}

// The current folder's label shows the path as this system writes it,
// shortened in its middle when it does not fit.
constexpr DWORD kStaticTypeMask = 0x1F;
constexpr DWORD kStaticOwnerDraw = 0x0D;

// Only the drawing uses the system's form of the path; the control's own text stays in the
// program's form.
void DrawFolderLabel(const DRAWITEMSTRUCT& item) {
  char text[1024] = "";
  GetWindowText(item.hwndItem, text, sizeof text);
  std::string shown = HostPath(text);
  RECT r = item.rcItem;
  FillRect(item.hDC, &r, GetSysColorBrush(COLOR_3DFACE));
  SetBkMode(item.hDC, TRANSPARENT);
  SetTextColor(item.hDC, GetSysColor(COLOR_WINDOWTEXT));
  // DT_NOPREFIX keeps an '&' in a folder name from being taken as a shortcut mark.
  DrawText(item.hDC, shown.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS);
}

void InitLabels(HWND dialog, const FileDialog& d) {
  const OPENFILENAME& o = *d.ofn;
  // As the system's own: without a title, the dialog says what it does.
  SetWindowText(dialog, o.lpstrTitle ? o.lpstrTitle : d.save ? "Save As" : "Open");
  // Changed at run time so that a caller's own template gets the same label; one without stc1
  // works too.
  if (HWND label = GetDlgItem(dialog, stc1)) {
    DWORD style = static_cast<DWORD>(GetWindowLong(label, GWL_STYLE));
    SetWindowLong(label, GWL_STYLE, static_cast<LONG>((style & ~kStaticTypeMask) | kStaticOwnerDraw));
  }
}

FileDialog* Of(HWND dialog) { return reinterpret_cast<FileDialog*>(GetWindowLongPtr(dialog, DWLP_USER)); }

INT_PTR CALLBACK FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* d = reinterpret_cast<FileDialog*>(lParam);
    SetWindowLongPtr(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
    OPENFILENAME& o = *d->ofn;
    InitLabels(dialog, *d);
    auto filters = Filters(o.lpstrFilter);
    for (const auto& f : filters) SendDlgItemMessage(dialog, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.first.c_str()));
    if (!filters.empty()) {
      // nFilterIndex counts from 1. Zero or a number past the end selects the first filter: with
      // two filters, 3 gives index 0.
      size_t index = o.nFilterIndex >= 1 && o.nFilterIndex <= filters.size() ? o.nFilterIndex - 1 : 0;
      d->pattern = filters[index].second;
      SendDlgItemMessage(dialog, cmb1, CB_SETCURSEL, index, 0);
    }
    if (o.lpstrFile && *o.lpstrFile) SetDlgItemText(dialog, edt1, o.lpstrFile);
    Fill(dialog, *d);
    // The hook runs after the controls are filled, so it can change them. It receives the caller's
    // structure instead of the internal state, and its answer decides whether the dialog manager
    // sets the focus.
    if ((o.Flags & OFN_ENABLEHOOK) && o.lpfnHook) return static_cast<INT_PTR>(o.lpfnHook(dialog, message, wParam, reinterpret_cast<LPARAM>(&o)));
    return TRUE;
  }
  FileDialog* d = Of(dialog);
  // Messages that come before WM_INITDIALOG has stored the state are left to the default handling.
  if (!d) return FALSE;
  const OPENFILENAME& o = *d->ofn;
  // The caller's hook sees later messages first, and a nonzero answer keeps the code below from
  // handling them.
  if ((o.Flags & OFN_ENABLEHOOK) && o.lpfnHook && o.lpfnHook(dialog, message, wParam, lParam)) return TRUE;
  if (message == WM_DRAWITEM && wParam == stc1 && lParam) {
    DrawFolderLabel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  if (message != WM_COMMAND) return FALSE;
  int id = LOWORD(wParam);
  int code = HIWORD(wParam);
  if (id == IDOK) {
    Ok(dialog, *d);
    return TRUE;
  }
  if (id == IDCANCEL) {
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  if (id == lst1 && code == LBN_SELCHANGE) {
    // The name box is what Ok reads, so a file picked in the list must be copied there; the double
    // click below counts on this.
    SetDlgItemText(dialog, edt1, ListText(dialog, lst1).c_str());
    return TRUE;
  }
  if ((id == lst1 || id == lst2) && code == LBN_DBLCLK) {
    if (id == lst2) {
      std::string folder = ListText(dialog, lst2);
      if (!folder.empty()) Enter(dialog, *d, folder);
    } else {
      Ok(dialog, *d);
    }
    return TRUE;
  }
  return FALSE;
}

// The built-in layout, as the caller's own template must keep it.
const res::DialogItem kFileItems[] = {
    {"Static", "File &name:", 0, stc3, WS_CHILD | WS_VISIBLE, 0, 6, 6, 76, 9},
    {"Edit", "", 0, edt1, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | 0x80, 0, 6, 16, 90, 12},
    {"ListBox", "", 0, lst1, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | 1, 0, 6, 32, 90, 68},
    {"Static", "&Folders:", 0, 0xFFFF, WS_CHILD | WS_VISIBLE, 0, 110, 6, 96, 9},
    {"Static", "", 0, stc1, WS_CHILD | WS_VISIBLE | 0x80, 0, 110, 18, 96, 9},
    {"ListBox", "", 0, lst2, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | 1, 0, 110, 32, 96, 68},
    {"Static", "List files of &type:", 0, stc2, WS_CHILD | WS_VISIBLE, 0, 6, 104, 90, 9},
    {"ComboBox", "", 0, cmb1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | 3, 0, 6, 114, 90, 36},
    {"Button", "OK", 0, IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 212, 6, 50, 14},
    {"Button", "Cancel", 0, IDCANCEL, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP, 0, 212, 24, 50, 14},
};
// The caption is only a placeholder that InitLabels replaces. A caller's own template must keep
// these control ids, since the code finds its controls by them.
const res::DialogTemplate kFileTemplate = {0, DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0,
                                           36, 24, 268, 134, "Open", nullptr, 8, 0, 0, kFileItems,
                                           sizeof(kFileItems) / sizeof(kFileItems[0]), __FILE__};

BOOL Run(LPOPENFILENAME ofn, bool save) {
  g_error = 0;
  if (!ofn) {
    g_error = CDERR_DIALOGFAILURE;
    return FALSE;
  }
  FileDialog d;
  d.ofn = ofn;
  d.save = save;
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
    d.folder = ofn->lpstrInitialDir;
  } else {
    char cwd[1024] = "";
    GetCurrentDirectory(sizeof(cwd), cwd);
    d.folder = cwd;
  }
  // Trailing backslashes go, but a root keeps its own: "C:\docs\" becomes "C:\docs", while "C:\"
  // and "\" stay as they are.
  while (d.folder.size() > 1 && d.folder.back() == '\\' && !(d.folder.size() == 3 && d.folder[1] == ':'))
    d.folder.pop_back();
  const res::DialogTemplate* t = &kFileTemplate;
  if ((ofn->Flags & OFN_ENABLETEMPLATE) && ofn->lpTemplateName) {
    int id = ResourceId(ofn->lpTemplateName);
    t = id < 0 ? nullptr : res::FindDialog(static_cast<UINT>(id));
    if (!t) {
      g_error = CDERR_DIALOGFAILURE;
      return FALSE;
    }
  }
  // d may live on the stack because this call returns only after the dialog is gone.
  INT_PTR r = DialogBoxIndirectParam(ofn->hInstance, t, ofn->hwndOwner, &FileDialogProc, reinterpret_cast<LPARAM>(&d));
  return r == IDOK;
}

}  // namespace

// Tries the patterns between semicolons in turn, without their leading blanks, until one matches:
// "*.c; *.h" accepts "a.h" on the second. An empty piece matches nothing.
bool MatchesFilePatterns(const std::string& name, const std::string& patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string p = patterns.substr(start, end - start);
    while (!p.empty() && p.front() == ' ') p.erase(p.begin());
    // "*.*" is tested apart because it must also accept names without a dot, which Glob would
    // refuse.
    if (p == "*.*" || p == "*" || (!p.empty() && Glob(p.c_str(), name.c_str()))) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace platform

BOOL GetOpenFileName(LPOPENFILENAME ofn) { return platform::Run(ofn, false); }
BOOL GetSaveFileName(LPOPENFILENAME ofn) { return platform::Run(ofn, true); }
DWORD CommDlgExtendedError() { return platform::g_error; }
