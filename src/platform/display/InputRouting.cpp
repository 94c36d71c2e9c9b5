/*
 * Turns simple calls into injected mouse, key and character events, then pumps the thread's queue
 * so that windows react before the call returns. Steps meant for a modal loop sit in script_, with
 * next_ marking the first one not yet run; a wait callback can run them from inside a nested loop,
 * and PressThen runs what remains. Hooks set by Install reach the modal handlers and menu answers
 * through static functions that get the object as context. The inspectors read window state and
 * screen pixels without sending input.
 */
#include "platform/display/InputRouting.h"

#include <algorithm>
#include <sstream>
#include <string>

#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinText.h"

namespace platform {

InputRouting::InputRouting(std::function<void()> betweenClicks) : betweenClicks_(std::move(betweenClicks)) {}

InputRouting::~InputRouting() {
  // An object that never called Install leaves alone the hooks it did not set.
  if (!installed_) return;
  SetModalStartHook(nullptr, nullptr);
  SetMenuTrackHook(nullptr, nullptr);
  SetDisplayOps(DisplayOps{nullptr, nullptr});
}

void InputRouting::Install(bool (*waitInput)(void* context), void* context) {
  installed_ = true;
  SetDisplayOps(DisplayOps{waitInput, context});
  SetModalStartHook(&InputRouting::ModalStarted, this);
  SetMenuTrackHook(&InputRouting::MenuTracked, this);
}

bool InputRouting::RunScriptStep() {
  if (next_ >= script_.size()) return false;
  // The step is copied out and next_ moved on before it runs, because a step may start a nested
  // loop that asks for the next one, or call Script and make the vector reallocate.
  std::function<void()> step = script_[next_++];
  step();
  return true;
}

void InputRouting::Script(std::function<void()> step) { script_.push_back(std::move(step)); }

void InputRouting::OnModal(UINT templateId, std::function<void(HWND)> handler) {
  modalHandlers_.emplace_back(templateId, std::move(handler));
}

void InputRouting::ModalStarted(HWND dialog, UINT templateId, void* context) {
  auto* self = static_cast<InputRouting*>(context);
  if (self->modalWatcher_) self->modalWatcher_(dialog, templateId);
  // The earliest handler left for the template is used, so two registrations for one template
  // serve two dialogs in turn.
  for (size_t i = 0; i < self->modalHandlers_.size(); ++i)
    if (self->modalHandlers_[i].first == templateId) {
      // Moved out and erased before the call, so that a handler which opens another dialog of the
      // same template meets the next handler and not itself.
      std::function<void(HWND)> handler = std::move(self->modalHandlers_[i].second);
      self->modalHandlers_.erase(self->modalHandlers_.begin() + static_cast<long>(i));
      handler(dialog);  // each handler drives one dialog
      return;
    }
}

bool InputRouting::MenuTracked(const MenuSnapshot&, UINT* command, void* context) {
  auto* self = static_cast<InputRouting*>(context);
  // Answers are used up oldest first. A queued 0 is still an answer and returns true.
  if (self->menuAnswers_.empty()) return false;
  *command = self->menuAnswers_.front();
  self->menuAnswers_.erase(self->menuAnswers_.begin());
  return true;
}

// As an application's loop does: the keys of a dialog go through
// IsDialogMessage first.
int InputRouting::Pump() {
  int total = 0;
  MSG msg;
  while (!QuitPending() && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ++total;
    if (msg.message == WM_QUIT) {
      // The quit is posted again with its exit code, so that an enclosing loop can still see it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (PreTranslateDialogMessage(&msg)) continue;
    // A thread message has no window: top stays null and the dialog test below is skipped.
    HWND top = msg.hwnd ? GetAncestorTopLevel(msg.hwnd) : nullptr;
    char cls[16] = "";
    if (top) GetClassName(top, cls, sizeof(cls));
    if (top && std::string(cls) == "#32770" && IsDialogMessage(top, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return total + PumpMessages();
}

void InputRouting::Route(std::function<void()> input) {
  input();
  // While a menu is tracked its own loop takes the input.
  if (!TrackedMenuWindow()) Pump();
  // The pointer goes where SetCursorPos put it, and the windows hear of it
  // as a mouse move, as on a real desktop.
  POINT warp;
  // A window may warp the pointer again in answer to the move, so warps are followed in turn; the
  // limit of eight keeps windows that warp on every move from hanging the call.
  for (int i = 0; i < 8 && TakeCursorWarp(&warp); ++i) {
    InjectMouseMove(warp);
    if (!TrackedMenuWindow()) Pump();
  }
}

void InputRouting::Move(POINT at) {
  Route([at] { InjectMouseMove(at); });
}

void InputRouting::Press(POINT at, MouseButton button) {
  Route([at, button] {
    InjectMouseMove(at);
    InjectMouseButton(button, true, at);
  });
}

void InputRouting::Release(POINT at, MouseButton button) {
  Route([at, button] { InjectMouseButton(button, false, at); });
}

void InputRouting::Click(POINT at, MouseButton button) {
  // Press pumps before the release exists, so a modal loop started by the press cannot find it in
  // the script; QueuedClick covers that case.
  Press(at, button);
  Release(at, button);
}

void InputRouting::Wheel(POINT at, int notches, bool horizontal) {
  Route([at, notches, horizontal] {
    InjectMouseMove(at);
    // A notch is WHEEL_DELTA, 120, so -2 notches inject -240.
    InjectMouseWheel(notches * WHEEL_DELTA, horizontal, at);
  });
}

void InputRouting::DoubleClick(POINT at) { QueuedClick(at, MouseButton::Left, true); }

void InputRouting::QueuedClick(POINT at, MouseButton button, bool twice) {
  std::vector<std::function<void()>> rest{[at, button] { InjectMouseButton(button, false, at); }};
  if (twice) {
    // An empty function is left out, since calling one throws. With it set, the queue holds
    // release, betweenClicks_, press, release.
    if (betweenClicks_) rest.push_back(betweenClicks_);
    rest.push_back([at, button] { InjectMouseButton(button, true, at); });
    rest.push_back([at, button] { InjectMouseButton(button, false, at); });
  }
  PressThen(at, button, std::move(rest));
}

void InputRouting::PressThen(POINT at, MouseButton button, std::vector<std::function<void()>> rest) {
  // Queued before the press, because Press pumps and a modal loop started there asks for its steps
  // before Press returns. Steps already in the script run first.
  for (std::function<void()>& step : rest) Script(std::move(step));
  Press(at, button);
  // What no modal loop took is delivered directly.
  while (next_ < script_.size()) {
    script_[next_++]();
    Pump();
  }
}

namespace {

bool Holds(const std::vector<UINT>& modifiers, UINT vk) {
  return std::find(modifiers.begin(), modifiers.end(), vk) != modifiers.end();
}

// The character a key types with these modifiers held, or 0. Letters and
// digits type only in an Alt chord (which makes them WM_SYSCHAR); text
// without Alt comes through Type.
char32_t Typed(UINT vk, const std::vector<UINT>& modifiers) {
  // Ctrl suppresses the character even for Enter or when Alt is held too.
  if (Holds(modifiers, VK_CONTROL)) return 0;
  switch (vk) {
    case VK_RETURN: return U'\r';
    case VK_TAB: return U'\t';
    case VK_ESCAPE: return 0x1B;
    case VK_BACK: return 8;
    case VK_SPACE: return U' ';
    default: break;
  }
  if (!Holds(modifiers, VK_MENU)) return 0;
  if (vk >= '0' && vk <= '9') return vk;
  // Letter key codes equal upper-case ASCII, so 'A' (65) without Shift becomes 65 - 65 + 97 = 97,
  // 'a'.
  if (vk >= 'A' && vk <= 'Z') return Holds(modifiers, VK_SHIFT) ? vk : vk - 'A' + 'a';
  return 0;
}

}  // namespace

void InputRouting::Key(UINT vk, std::vector<UINT> modifiers) {
  Route([vk, modifiers] {
    // Modifiers go down in the given order and come up in reverse, so they are still held when the
    // character is injected.
    for (UINT m : modifiers) InjectKey(m, true);
    InjectKey(vk, true);
    if (char32_t c = Typed(vk, modifiers)) InjectChar(c);
    InjectKey(vk, false);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) InjectKey(*it, false);
  });
}

void InputRouting::Type(const std::string& utf8) {
  Route([utf8] {
    // NextCodePoint moves pos past each character, so a multi-byte sequence gives one InjectChar.
    size_t pos = 0;
    while (pos < utf8.size()) InjectChar(NextCodePoint(utf8.data(), utf8.size(), &pos));
  });
}

void InputRouting::Drag(POINT from, POINT to, int steps) {
  // With a count below 1 no move would be queued; one step still brings the pointer to the end
  // point before the release.
  if (steps < 1) steps = 1;
  std::vector<std::function<void()>> rest;
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps rounding errors from adding up, and the last step lands
    // exactly on the end point: 0 to 10 in 4 steps gives 2, 5, 7, 10.
    POINT p{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
    rest.push_back([p] { InjectMouseMove(p); });
  }
  rest.push_back([to] { InjectMouseButton(MouseButton::Left, false, to); });
  PressThen(from, MouseButton::Left, std::move(rest));
}

namespace {

void Describe(HWND hwnd, int depth, std::ostringstream& out) {
  char cls[128] = "", text[256] = "";
  GetClassName(hwnd, cls, sizeof(cls));
  GetWindowText(hwnd, text, sizeof(text));
  RECT r{};
  GetWindowRect(hwnd, &r);
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << cls << " \"" << text << "\" id=" << GetWindowLong(hwnd, GWLP_ID)
      << " (" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")"
      << (IsWindowVisible(hwnd) ? "" : " hidden") << (IsWindowEnabled(hwnd) ? "" : " disabled") << "\n";
  // Depth first: a window's whole subtree is written, two spaces deeper, before its next sibling.
  for (HWND child : ChildrenInZOrder(hwnd)) Describe(child, depth + 1, out);
}

}  // namespace

std::string InputRouting::WindowTree() const {
  std::ostringstream out;
  for (HWND top : ChildrenInZOrder(nullptr)) Describe(top, 0, out);
  return out.str();
}

namespace {

ControlInfo DescribeControl(HWND parent, HWND child) {
  ControlInfo info;
  info.hwnd = child;
  info.id = static_cast<int>(GetWindowLong(child, GWLP_ID));
  char cls[128] = "";
  GetClassName(child, cls, sizeof(cls));
  info.className = cls;
  int n = GetWindowTextLength(child);
  // One byte more than the text, for the null that GetWindowText writes; the resize below drops it
  // again.
  std::string text(static_cast<size_t>(n) + 1, '\0');
  GetWindowText(child, text.data(), n + 1);
  text.resize(static_cast<size_t>(n));
  info.text = text;
  RECT r{};
  GetWindowRect(child, &r);
  // GetWindowRect answers in screen coordinates and ScreenToClient takes one point, so the corners
  // are converted one by one.
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  ScreenToClient(parent, &a);
  ScreenToClient(parent, &b);
  info.rect = RECT{a.x, a.y, b.x, b.y};
  info.visible = IsWindowVisible(child) != FALSE;
  info.enabled = IsWindowEnabled(child) != FALSE;
  return info;
}

}  // namespace

// Searches direct children only; if ids repeat, the first in z order wins. No match gives a
// default ControlInfo with a null hwnd.
ControlInfo InputRouting::Control(HWND parent, int id) const {
  for (HWND child : ChildrenInZOrder(parent))
    if (GetWindowLong(child, GWLP_ID) == id) return DescribeControl(parent, child);
  return ControlInfo{};
}

std::vector<ControlInfo> InputRouting::Controls(HWND parent) const {
  std::vector<ControlInfo> all;
  for (HWND child : ChildrenInZOrder(parent)) all.push_back(DescribeControl(parent, child));
  return all;
}

// One pixel is read on its own: tests walk whole controls pixel by pixel.
COLORREF InputRouting::Pixel(int x, int y) const {
  // Stays in pixel unless ReadScreen writes over it, and is then reported as CLR_INVALID.
  constexpr std::uint32_t kOutside = 0xFFFFFFFFu;
  std::uint32_t pixel = kOutside;
  ReadScreen(RECT{x, y, x + 1, y + 1}, &pixel, 1);
  return pixel == kOutside ? CLR_INVALID : gdi::ToColor(pixel);
}

namespace {
bool Save(const gdi::Surface& screen, const RECT& r, const std::string& path) {
  auto bitmap = std::make_shared<gdi::Bitmap>();
  // Clipped so that no pixel outside the screen is read: a window from x = -20 to 100 gives a
  // picture 100 wide, not 120.
  RECT c = gdi::Intersect(r, RECT{0, 0, screen.width, screen.height});
  bitmap->surface->Resize(c.right - c.left, c.bottom - c.top);
  for (int y = c.top; y < c.bottom; ++y)
    for (int x = c.left; x < c.right; ++x) bitmap->surface->Row(y - c.top)[x - c.left] = screen.At(x, y);
  // SaveBitmapPng takes a handle, so the bitmap is registered for the call and the handle deleted
  // whether or not the save worked.
  HBITMAP h = reinterpret_cast<HBITMAP>(gdi::AddObject(bitmap));
  bool ok = SaveBitmapPng(h, path.c_str());
  DeleteObject(h);
  return ok;
}
}  // namespace

bool InputRouting::Snapshot(const std::string& path) const {
  gdi::Surface s = ScreenPixels();
  return Save(s, RECT{0, 0, s.width, s.height}, path);
}

bool InputRouting::Snapshot(HWND hwnd, const std::string& path) const {
  RECT r{};
  // Without a rectangle nothing is written. The picture is cut from the screen, so other windows
  // lying over this one show in it.
  if (!GetWindowRect(hwnd, &r)) return false;
  return Save(ScreenPixels(), r, path);
}

}  // namespace platform
