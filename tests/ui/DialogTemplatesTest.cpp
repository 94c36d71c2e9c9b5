// Every dialog template of the program, made on the headless desktop in its
// own font: the text of each push button fits inside the button's frame
// (its focus rectangle, three pixels inside the raised edge, one more for
// a default button's black frame), so that no answer is drawn cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/display/HeadlessDesktop.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/gdi/WinText.h"
#include "platform/res/WinResourceLoad.h"
#include "platform/wm/WinWindowManager.h"

namespace {

INT_PTR CALLBACK Passive(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

bool IsPushButton(HWND child) {
  char name[32] = "";
  GetClassName(child, name, sizeof name);
  if (std::string(name) != "Button") return false;
  const LONG type = GetWindowLong(child, GWL_STYLE) & 0x0F;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// "template id: text" for each push button whose text is wider than its frame.
std::vector<std::string> ButtonsCut(int templateId, HWND dialog) {
  std::vector<std::string> cut;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsPushButton(child)) continue;
    char text[256] = "";
    GetWindowText(child, text, sizeof text);
    if (!*text) continue;
    RECT client{};
    GetClientRect(child, &client);
    HDC dc = GetDC(child);
    HFONT old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessage(child, WM_GETFONT, 0, 0)));
    // Measured as the button draws it, its & marks taken out.
    RECT extent{};
    DrawText(dc, text, -1, &extent, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(child, dc);
    if (extent.right - extent.left > client.right - 2 * (1 + 3))
      cut.push_back(std::to_string(templateId) + ": " + text);
  }
  return cut;
}

TEST(DialogTemplates, EveryPushButtonsTextFitsInsideItsFrame) {
  platform::HeadlessDesktop desktop;
  int made = 0;
  std::vector<std::string> cut;
  for (int id = 1; id < 0x10000; ++id) {
    if (!FindResource(nullptr, MAKEINTRESOURCE(id), RT_DIALOG)) continue;
    HWND dialog = CreateDialog(nullptr, MAKEINTRESOURCE(id), nullptr, Passive);
    EXPECT_NE(dialog, nullptr) << "template " << id;
    if (!dialog) continue;
    ++made;
    for (const std::string& c : ButtonsCut(id, dialog)) cut.push_back(c);
    DestroyWindow(dialog);
  }
  EXPECT_GE(made, 40) << "the program's templates are found";
  EXPECT_EQ(cut, std::vector<std::string>{});
}

}  // namespace
