// A small program of windows on the SDL display, for the display tests: it
// takes commands on standard input (one a line) and answers "state" with
// one line of what its windows and controls hold, so that a test can drive
// it from outside (xdotool, xclip) and check each step.
#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "display/XwdPng.h"
#include "platform/ctl/WinControls.h"
#include "platform/ctl/WinRichEdit.h"
#include "platform/display/AppBar.h"
#include "platform/display/DisplayChoice.h"
#include "platform/display/SdlDisplay.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/kernel/WinWaiter.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/system/WinClipboardDrop.h"
#include "platform/wm/WinPaint.h"
#include "resources/ids.h"

namespace {

// These handles stay null until the command that makes the window has run. They are not reset when
// a window is closed, which is why later uses test IsWindow as well.
HWND g_dialog = nullptr;
HWND g_keys = nullptr;  // a dialog for access keys: a label, an edit, a check box
constexpr int kKeysLabel = 10, kKeysName = 11, kKeysSave = 12;
HWND g_alpha = nullptr, g_beta = nullptr, g_tool = nullptr;
HWND g_list = nullptr;  // a window with a list box of contacts that scrolls
constexpr int kListBox = 20;
int g_clicks = 0, g_moving = 0, g_doubleClicks = 0, g_minimized = 0, g_restored = 0, g_closed = 0;
// Grows with each drop and is not cleared, so a state line lists the drops since the program
// started.
std::vector<std::string> g_drops;
std::string g_pasted;
// The rectangle that the last dock was given; empty before the first one and again after release
// or undock.
RECT g_bar{};

// A null window gives an empty title, so State can pass on GetActiveWindow's result unchecked.
std::string Title(HWND hwnd) {
  char text[256] = "";
  if (hwnd) GetWindowText(hwnd, text, sizeof text);
  return text;
}

std::string Rect(const RECT& r) {
  std::ostringstream o;
  o << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  return o.str();
}

RECT ScreenRectOf(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

void Drops(HWND, WPARAM wParam) {
  HDROP drop = reinterpret_cast<HDROP>(wParam);
  // The index 0xFFFFFFFF asks for the number of files instead of a name.
  UINT n = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    char name[4096];
    DragQueryFile(drop, i, name, sizeof name);
    g_drops.push_back(name);
  }
  // This frees the drop, so the names have to be copied into g_drops before it.
  DragFinish(drop);
}

// Both window procedures call this first and then go on as usual, so counting does not change how
// a message is handled. The low four bits of a WM_SYSCOMMAND are the system's own and are masked
// off: 0xF022 still counts as SC_MINIMIZE, 0xF020.
void Track(HWND, UINT message, WPARAM wParam) {
  if (message == WM_MOVING) ++g_moving;
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MINIMIZE) ++g_minimized;
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE) ++g_restored;
}

// Serves both the input form and the keys dialog, so the OK button of either adds to g_clicks.
// FALSE leaves a message to the dialog's default handling, which is how a tracked minimize or
// restore still takes place.
INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  Track(dialog, message, wParam);
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
    ++g_clicks;
    return TRUE;
  }
  if (message == WM_DROPFILES) {
    Drops(dialog, wParam);
    return TRUE;
  }
  return FALSE;
}

LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Track(hwnd, message, wParam);
  switch (message) {
    case WM_LBUTTONDBLCLK: ++g_doubleClicks; return 0;
    // Only counted here: the break leads to DefWindowProc, which destroys the window.
    case WM_CLOSE: ++g_closed; break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      // The fills differ so that a screenshot shows which window is on top: grey for the list, red
      // for Alpha, blue for the others of this class.
      if (hwnd == g_list) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
      } else {
        HBRUSH brush = CreateSolidBrush(hwnd == g_alpha ? RGB(200, 40, 40) : RGB(40, 60, 200));
        FillRect(dc, &r, brush);
        DeleteObject(brush);
      }
      EndPaint(hwnd, &ps);
      return 0;
    }
    default: break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// Goes by the title a window has now, in this fixed order, and returns null when none matches.
HWND Named(const std::string& title) {
  for (HWND w : {g_dialog, g_keys, g_alpha, g_beta, g_tool, g_list})
    if (w && Title(w) == title) return w;
  return nullptr;
}

// Builds one line of key=value fields parted by tabs. Fields of windows that have not been made
// are left out, so a reader should look fields up by key and not by position. It reads the live
// windows on each call; only the counters, drops, pasted text and bar come from stored values.
std::string State() {
  std::ostringstream o;
  o << "state\tactive=" << Title(GetActiveWindow()) << "\tfocus=" << (GetFocus() ? GetDlgCtrlID(GetFocus()) : 0);
  o << "\tz=";
  bool first = true;
  // Hidden windows are skipped, so the list holds just what could be seen on the screen, in the
  // order ChildrenInZOrder gives.
  for (HWND top : platform::ChildrenInZOrder(nullptr))
    if (IsWindowVisible(top)) {
      o << (first ? "" : ",") << Title(top);
      first = false;
    }
  o << "\tcapture=" << (GetCapture() ? 1 : 0);
  o << "\tclicks=" << g_clicks << "\tmoving=" << g_moving << "\tdouble=" << g_doubleClicks << "\tminimized=" << g_minimized
    << "\trestored=" << g_restored << "\tclosed=" << g_closed;
  for (HWND w : {g_dialog, g_alpha, g_beta}) {
    // A closed window keeps its old handle here, and its fields vanish from the line.
    if (!w || !IsWindow(w)) continue;
    o << "\trect." << Title(w) << "=" << Rect(ScreenRectOf(w)) << "\ticonic." << Title(w) << "=" << (IsIconic(w) ? 1 : 0);
  }
  // std::hex stays set on a stream, so std::dec must follow or the numbers after it would come out
  // in hexadecimal.
  for (const platform::HostInfo& h : platform::DisplayHosts())
    o << "\thost." << Title(h.hwnd) << "=0x" << std::hex << h.xWindow << std::dec << "\tshown." << Title(h.hwnd) << "="
      << (h.shown ? 1 : 0);
  if (g_dialog) {
    o << "\tok=" << Rect(ScreenRectOf(GetDlgItem(g_dialog, IDOK)));
    o << "\tedit=" << Rect(ScreenRectOf(GetDlgItem(g_dialog, IDC_INPUT_TEXT)));
  }
  if (g_keys) {
    char name[256] = "";
    GetDlgItemText(g_keys, kKeysName, name, sizeof name);
    o << "\tkeys.edit=" << Rect(ScreenRectOf(GetDlgItem(g_keys, kKeysName))) << "\tkeys.name=" << name << "\tkeys.save=" << IsDlgButtonChecked(g_keys, kKeysSave);
  }
  if (g_list) {
    HWND lb = GetDlgItem(g_list, kListBox);
    RECT c{};
    GetClientRect(lb, &c);
    // The scroll bar is outside the client area, just right of it. With a client 200 wide and a
    // bar 16 wide it covers x from 200 to 216, which is then turned into screen coordinates for a
    // pointer to aim at.
    POINT a{c.right, 0}, b{c.right + GetSystemMetrics(SM_CXVSCROLL), c.bottom};
    ClientToScreen(lb, &a);
    ClientToScreen(lb, &b);
    o << "\tlist.top=" << SendMessage(lb, LB_GETTOPINDEX, 0, 0) << "\tlist.rect=" << Rect(ScreenRectOf(lb))
      << "\tlist.bar=" << Rect(RECT{a.x, a.y, b.x, b.y});
  }
  RECT work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  o << "\twork=" << Rect(work) << "\tbar=" << Rect(g_bar);
  POINT cursor{};
  GetCursorPos(&cursor);
  o << "\tcursor=" << cursor.x << "," << cursor.y;
  o << "\tdrops=";
  for (size_t i = 0; i < g_drops.size(); ++i) o << (i ? "|" : "") << g_drops[i];
  o << "\tpasted=" << g_pasted;
  std::string text;
  if (g_dialog) {
    char buffer[1024] = "";
    GetDlgItemText(g_dialog, IDC_INPUT_TEXT, buffer, sizeof buffer);
    text = buffer;
  }
  o << "\ttext=" << text;  // last: it may hold anything but a tab or newline
  return o.str();
}

// Shows the window and makes it active, so of several made in a row the last one ends up active.
HWND MakePlain(const char* title, int x, int y) {
  HWND hwnd = CreateWindowEx(0, "ProbeWindow", title, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME,
                             x, y, 320, 220, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  SetActiveWindow(hwnd);
  return hwnd;
}

// The desktop's drop of a file, as SDL reports one that another program
// drops on the window under the pointer.
void PushDrop(const std::string& path, bool text) {
  SDL_Event e{};
  e.type = SDL_DROPBEGIN;
  SDL_PushEvent(&e);
  e.type = text ? SDL_DROPTEXT : SDL_DROPFILE;
  // SDL leaves the string to whoever takes the event from the queue, to be freed with SDL_free;
  // hence a copy from SDL's own allocator.
  e.drop.file = SDL_strdup(path.c_str());
  SDL_PushEvent(&e);
  // Cleared so that the closing event does not carry the pointer that the drop event already owns.
  e = SDL_Event{};
  e.type = SDL_DROPCOMPLETE;
  SDL_PushEvent(&e);
}

// The calls build on one another: ABM_NEW registers Alpha as a bar, ABM_QUERYPOS and ABM_SETPOS
// settle the rectangle in abd.rc, and only then is the window moved to it. The last step is needed
// because reserving a strip does not itself place the window.
void Dock(UINT edge, int thickness) {
  APPBARDATA abd{sizeof(APPBARDATA), g_alpha, WM_USER + 7, edge, {}, 0};
  SHAppBarMessage(ABM_NEW, &abd);
  // A square, so that the thickness is there in both directions, whether the edge is a side or the
  // top or bottom.
  abd.rc = RECT{0, 0, thickness, thickness};
  SHAppBarMessage(ABM_QUERYPOS, &abd);
  SHAppBarMessage(ABM_SETPOS, &abd);
  g_bar = abd.rc;
  MoveWindow(g_alpha, abd.rc.left, abd.rc.top, abd.rc.right - abd.rc.left, abd.rc.bottom - abd.rc.top, TRUE);
}

void Snapshot(const std::string& path) {
  platform::gdi::Surface s = platform::ScreenPixels();
  displaytest::Pixels p{s.width, s.height, s.pixels};
  displaytest::SavePng(p, path);
}

// The screen under a window, as a PNG.
void WindowShot(HWND hwnd, const std::string& path) {
  platform::gdi::Surface s = platform::ScreenPixels();
  RECT r = ScreenRectOf(hwnd);
  // Cut to the screen, since there are no pixels beyond it: a window from x = -10 to 310 gives an
  // image 310 wide.
  r = RECT{std::max<LONG>(0, r.left), std::max<LONG>(0, r.top), std::min<LONG>(s.width, r.right),
           std::min<LONG>(s.height, r.bottom)};
  displaytest::Pixels p{static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top), {}};
  // Row by row from the top, the order in which Pixels::At finds them.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) p.rgb.push_back(s.At(x, y));
  displaytest::SavePng(p, path);
}

// Makes a list that has to scroll: 40 rows of an 11-pixel font need at least 440 pixels and the
// box is 256 high. Focus goes to the list box at the end, so keys reach it without a click.
void MakeList() {
  platform::ctl::RegisterControls();
  g_list = CreateWindowEx(0, "ProbeWindow", "Contacts", WS_POPUP | WS_CAPTION | WS_SYSMENU, 200, 150, 240, 300, nullptr,
                          nullptr, nullptr, nullptr);
  HWND lb = CreateWindowEx(WS_EX_CLIENTEDGE, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, 8, 8, 220,
                           256, g_list, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListBox)), nullptr, nullptr);
  HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  SendMessage(lb, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  static const char* const kNames[] = {"Ada", "Boris", "Chen", "Dalia", "Emeka", "Farah", "Goran", "Hana"};
  for (int i = 0; i < 40; ++i) {
    // The number keeps rows apart when the eight names repeat: row 0 is "Ada 1", row 8 is "Ada 9"
    // and row 39 is "Hana 40".
    std::string row = std::string(kNames[i % 8]) + " " + std::to_string(i + 1);
    SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  ShowWindow(g_list, SW_SHOW);
  SetActiveWindow(g_list);
  SetFocus(lb);
}

// A list, an edit and a rich edit holding text in four scripts, drawn and
// saved as a PNG: Latin, Chinese, Hebrew and Arabic.
void ScriptsShot(const std::string& path) {
  platform::ctl::RegisterControls();
  static const char* const kLines[] = {
      "Hello, world",
      "\xE4\xBD\xA0\xE5\xA5\xBD\xEF\xBC\x8C\xE4\xB8\x96\xE7\x95\x8C",                  // Chinese
      "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D (1)",         // Hebrew
      "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85"};  // Arabic
  HWND w = CreateWindowEx(0, "ProbeWindow", "Scripts", WS_POPUP | WS_CAPTION | WS_SYSMENU, 100, 100, 560, 200, nullptr,
                          nullptr, nullptr, nullptr);
  HFONT font = CreateFont(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HWND list = CreateWindowEx(WS_EX_CLIENTEDGE, "ListBox", "", WS_CHILD | WS_VISIBLE, 8, 8, 170, 150, w, nullptr, nullptr,
                             nullptr);
  // The list box takes one row for each line, while the two edits take a single text with \r\n
  // between the lines and none in front.
  std::string all;
  for (const char* line : kLines) {
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    all += std::string(all.empty() ? "" : "\r\n") + line;
  }
  HWND edit = CreateWindowEx(WS_EX_CLIENTEDGE, "Edit", all.c_str(), WS_CHILD | WS_VISIBLE | ES_MULTILINE, 186, 8, 170,
                             150, w, nullptr, nullptr, nullptr);
  HWND rich = CreateWindowEx(WS_EX_CLIENTEDGE, RICHEDIT_CLASS, all.c_str(), WS_CHILD | WS_VISIBLE | ES_MULTILINE, 364, 8,
                             180, 150, w, nullptr, nullptr, nullptr);
  for (HWND c : {list, edit, rich}) SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ShowWindow(w, SW_SHOW);
  // Paints the window and its controls at once. The shot is taken inside this same command, before
  // the message loop could deliver a paint.
  RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  WindowShot(w, path);
  DestroyWindow(w);
  // After the window is gone, because its controls draw with this font until then.
  DeleteObject(font);
}

// Runs one line: the first word is the verb, and the rest keeps its inner spaces, so "copy a b"
// copies "a b". A verb's own output comes before the closing "done" line, which is printed for
// unknown verbs too, so a test can wait for it after whatever it sends.
void Command(const std::string& line) {
  std::istringstream in(line);
  std::string verb, rest;
  in >> verb;
  std::getline(in >> std::ws, rest);
  if (verb == "state") {
    std::printf("%s\n", State().c_str());
  } else if (verb == "dialog") {
    g_dialog = CreateDialog(nullptr, MAKEINTRESOURCE(IDD_INPUT), nullptr, DialogProc);
    // The program gives the form its caption and prompt when it opens it.
    SetWindowText(g_dialog, "Input");
    SetDlgItemText(g_dialog, IDC_INPUT_PROMPT, "Enter the text:");
    // The zero width and height are ignored because of SWP_NOSIZE; only the position changes.
    SetWindowPos(g_dialog, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    DragAcceptFiles(g_dialog, TRUE);
    ShowWindow(g_dialog, SW_SHOW);
    SetFocus(GetDlgItem(g_dialog, IDC_INPUT_TEXT));
  } else if (verb == "keys") {
    // The order matters: a label cannot take the focus, so its access key, Alt+N, goes to the next
    // control, the edit. The check box has its own key, Alt+S.
    static const platform::res::DialogItem items[] = {
        {"Static", "&Name:", 0, kKeysLabel, WS_VISIBLE, 0, 4, 6, 30, 10},
        {"Edit", "", 0, kKeysName, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 36, 4, 80, 12},
        {"Button", "&Save password", 0, kKeysSave, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 22, 90, 10},
        {"Button", "OK", 0, IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 80, 40, 40, 14}};
    // The 4 is the length of items and must change with it.
    static const platform::res::DialogTemplate t{0, WS_POPUP | WS_CAPTION, 0, 0, 0, 130, 60, "Keys", nullptr, 8, 0,
                                                 0, items, 4, "probe"};
    g_keys = CreateDialogIndirectParam(nullptr, &t, nullptr, DialogProc, 0);
    SetWindowPos(g_keys, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ShowWindow(g_keys, SW_SHOW);
    SetFocus(GetDlgItem(g_keys, kKeysName));
  } else if (verb == "pair") {
    // Alpha covers 640,120 to 960,340 and Beta starts at 760,220, so they overlap and their
    // stacking order can be seen.
    g_alpha = MakePlain("Alpha", 640, 120);
    g_beta = MakePlain("Beta", 760, 220);
  } else if (verb == "tool") {
    g_tool = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ProbeWindow", "Tool", WS_POPUP | WS_CAPTION | WS_SYSMENU, 40,
                            500, 200, 120, nullptr, nullptr, nullptr, nullptr);
    // Shown without being activated, so the window that was active stays so.
    ShowWindow(g_tool, SW_SHOWNA);
  } else if (verb == "minimize" || verb == "restore") {
    ShowWindow(Named(rest), verb == "minimize" ? SW_MINIMIZE : SW_RESTORE);
  } else if (verb == "copy") {
    platform::SetClipboardText(g_dialog, rest);
  } else if (verb == "paste") {
    // Emptied first so that text from an earlier paste is not taken for this one's.
    g_pasted.clear();
    platform::ClipboardText(g_dialog, &g_pasted);
  } else if (verb == "drop" || verb == "droptext") {
    PushDrop(rest, verb == "droptext");
  } else if (verb == "warp") {
    // Stays at 0,0 when the line holds no numbers.
    int x = 0, y = 0;
    std::sscanf(rest.c_str(), "%d %d", &x, &y);
    SetCursorPos(x, y);
  } else if (verb == "dock") {
    UINT edge = 0;
    int thickness = 0;
    std::sscanf(rest.c_str(), "%u %d", &edge, &thickness);
    Dock(edge, thickness);
  } else if (verb == "release") {  // a bar that floats: no strip of its own
    APPBARDATA abd{sizeof(APPBARDATA), g_alpha, 0, ABE_LEFT, {}, 0};
    SHAppBarMessage(ABM_SETPOS, &abd);
    g_bar = RECT{};
  } else if (verb == "undock") {
    APPBARDATA abd{sizeof(APPBARDATA), g_alpha, 0, 0, {}, 0};
    SHAppBarMessage(ABM_REMOVE, &abd);
    g_bar = RECT{};
  } else if (verb == "metrics") {
    HDC dc = GetDC(nullptr);
    std::printf("metrics dpi=%d\n", GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(nullptr, dc);
  } else if (verb == "snapshot") {
    Snapshot(rest);
  } else if (verb == "list") {
    MakeList();
  } else if (verb == "scripts") {
    ScriptsShot(rest);
  } else if (verb == "listshot") {
    // Two rows below the first visible one, so the selection falls inside the picture: with row 5
    // on top, row 7 is selected.
    SendMessage(GetDlgItem(g_list, kListBox), LB_SETCURSEL, SendMessage(GetDlgItem(g_list, kListBox), LB_GETTOPINDEX, 0, 0) + 2, 0);
    // Draws the new selection now, before the screen is read.
    UpdateWindow(GetDlgItem(g_list, kListBox));
    WindowShot(g_list, rest);
  } else if (verb == "quit") {
    // Only posts the end: the "done" line is still printed, and the message loop stops afterwards.
    PostQuitMessage(0);
  }
  std::printf("done %s\n", verb.c_str());
}

// Input that has not yet made up a whole line; it is kept between reads.
std::string g_input;

// Called when standard input has something to read. One read may bring part of a line or several:
// "sta" followed by "te\nquit\n" runs state and then quit. End of input or a failed read ends the
// program, so it does not outlive the test that drives it.
void ReadInput(int fd, short) {
  char buffer[4096];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n <= 0) {
    PostQuitMessage(0);
    return;
  }
  g_input.append(buffer, static_cast<size_t>(n));
  for (size_t nl; (nl = g_input.find('\n')) != std::string::npos;) {
    std::string line = g_input.substr(0, nl);
    // Taken out before the command runs, so that the buffer holds just what is still to be done.
    g_input.erase(0, nl + 1);
    Command(line);
  }
}

}  // namespace

// Commands and window messages share one thread: the descriptor watch feeds ReadInput while the
// loop below waits for messages. The "ready" line comes after the class is registered and the
// watch is set, so a test that waits for it can send commands straight away.
int main() {
  // Standard output to a pipe is otherwise held back in full blocks, and a test would wait for an
  // answer still in the buffer.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (platform::StartDisplay() != platform::DisplayKind::Sdl) {
    std::printf("error no display\n");
    return 2;
  }
  WNDCLASS wc{};
  // Without this style a window gets no WM_LBUTTONDBLCLK, and g_doubleClicks would stay at 0.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "ProbeWindow";
  RegisterClass(&wc);
  platform::WatchId input = platform::WatchDescriptor(0, POLLIN, &ReadInput);
  std::printf("ready wm=%d\n", platform::DesktopHasWindowManager() ? 1 : 0);
  MSG msg;
  while (GetMessage(&msg, nullptr, 0, 0)) {
    // Dialogs see a message first, for Tab, Enter and access keys. One that they have handled must
    // not be dispatched a second time, hence the continue.
    if (platform::PreTranslateDialogMessage(&msg)) continue;
    if (g_dialog && IsWindow(g_dialog) && IsDialogMessage(g_dialog, &msg)) continue;
    if (g_keys && IsWindow(g_keys) && IsDialogMessage(g_keys, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  // The watch is removed before the display it ran beside is shut down.
  platform::UnwatchDescriptor(input);
  platform::StopDisplay();
  return 0;
}
