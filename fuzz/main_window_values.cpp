// The main window's stored values as a damaged or hand-edited registry may
// hold them: the ads band's height, the docking state (always on top, the
// two dock widths, the floating rectangle, the edge) and the window's size.
// The window is made over them on a headless screen, loads its state, is
// sized and told the display changed; no sum with a stored value overflows.
//
// Input: ten little-endian dwords (ads height, left and right dock widths,
// the floating rectangle's left, top, right and bottom, the window's width
// and height, a flags word: bit 0 always on top, bits 1-2 the state), each
// zero past the end.
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "platform/display/AppBar.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/system/WinRegistry.h"
#include "ui/BCMainWnd.h"
#include "ui/BCMenuItems.h"
#include "ui/BCSharedGdi.h"

using fuzzsupport::Bytes;

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr const char* kStates[] = {"Floating", "LeftBar", "RightBar", "None"};

struct Values {
  DWORD ads, leftWidth, rightWidth;
  DWORD floating[4];
  DWORD width, height, flags;
};

Bytes Seed(const Values& v) {
  Bytes bytes;
  auto put = [&bytes](DWORD d) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(d >> (8 * i)));
  };
  for (DWORD d : {v.ads, v.leftWidth, v.rightWidth, v.floating[0], v.floating[1], v.floating[2], v.floating[3],
                  v.width, v.height, v.flags})
    put(d);
  return bytes;
}

struct NamedSeed {
  const char* name;
  Values values;
};

const NamedSeed kSeeds[] = {
    {"as-saved", {0, 150, 150, {300, 200, 500, 600}, 200, 420, 0}},
    {"docked-left", {40, 200, 150, {300, 200, 500, 600}, 200, 420, 3}},
    {"far-edges", {0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, {0x80000000, 0x80000000, 100, 100}, 180, 120, 0}},
    {"inverted", {0x80000000, 5000, 5000, {900, 700, 100, 50}, 0xFFFF, 0, 4}},
};

void WriteSeeds(const std::string& folder) {
  for (const NamedSeed& seed : kSeeds) fuzzsupport::WriteSeed(folder, seed.name, Seed(seed.values));
}

// Writes the stored values; the window's size is the answer.
SIZE Store(fuzzsupport::Input& in) {
  RegWriteDwordAt(HKEY_CURRENT_USER, kDefaultPrefsKey, "", "Ads Contact Height", in.Dword());
  BCRegKey key;
  if (!key.CreateJoined(HKEY_CURRENT_USER, g_OwnerKeyPath, "Main")) __builtin_trap();
  key.WriteDword("LeftBarWidth", in.Dword());
  key.WriteDword("RightBarWidth", in.Dword());
  DWORD edges[4];
  for (DWORD& edge : edges) edge = in.Dword();
  key.WriteRect("FloatBar", static_cast<LONG>(edges[0]), static_cast<LONG>(edges[1]), static_cast<LONG>(edges[2]),
                static_cast<LONG>(edges[3]));
  // Sizes the window manager could give it: up to twice the screen.
  const SIZE size{static_cast<LONG>(in.Dword() & 0x7FF), static_cast<LONG>(in.Dword() & 0x7FF)};
  const DWORD flags = in.Dword();
  key.WriteBool("AlwaysOnTop", static_cast<int>(flags & 1));
  key.WriteString("State", kStates[(flags >> 1) & 3]);
  return size;
}

// A loaded rectangle is within a screen's size of the screen.
bool Bounded(const RECT& r) {
  for (LONG x : {r.left, r.right})
    if (x < -kScreenWidth || x > 2 * kScreenWidth) return false;
  for (LONG y : {r.top, r.bottom})
    if (y < -kScreenHeight || y > 2 * kScreenHeight) return false;
  return true;
}

}  // namespace

static void Run(const uint8_t* data, size_t size);

// The font library keeps what it matches in caches whose pointers it
// stores as offsets, out of the leak checker's sight.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::SeedsIfAsked(WriteSeeds);
  fuzzsupport::PrivateHome();
  platform::ReopenRegistry();
  static platform::HeadlessDesktop* desktop = new platform::HeadlessDesktop(kScreenWidth, kScreenHeight);
  (void)desktop;
  if (!CreateSharedGdi()) __builtin_trap();
  InitMenuItems();
  std::atexit([] {
    FreeMenuItems();
    DeleteSharedGdi();
  });
  // The font library fills its caches on first use, which the leak check
  // of an input would take for a leak: every way of showing the window
  // is taken once first.
  for (const NamedSeed& seed : kSeeds) {
    const Bytes bytes = Seed(seed.values);
    Run(bytes.data(), bytes.size());
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run(data, size);
  return 0;
}

static void Run(const uint8_t* data, size_t size) {
  fuzzsupport::Input in(data, size);
  const SIZE windowSize = Store(in);
  {
    BCMainWnd wnd;
    if (!wnd.CreateMain()) __builtin_trap();
    const int ads = wnd.GetAdsHeight();
    if (ads < 0 || ads > kScreenHeight) __builtin_trap();
    wnd.LoadWindowState();
    const BCAppBarState& state = wnd.GetState();
    for (LONG dock : {state.dockSize[ABE_LEFT], state.dockSize[ABE_RIGHT]})
      if (dock < 0 || dock > kScreenWidth / 2) __builtin_trap();
    if (!Bounded(state.floating)) __builtin_trap();
    wnd.ShowWindow(SW_SHOW);
    wnd.MoveWindow(10, 10, windowSize.cx, windowSize.cy, TRUE);
    wnd.SendMessage(WM_DISPLAYCHANGE, 32, MAKELPARAM(kScreenWidth, kScreenHeight));
    wnd.DestroyWindow();
  }
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}
