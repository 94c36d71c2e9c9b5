/*
 * Shows a message with up to four answer buttons and reports which one was pressed. The
 * constructor copies the texts, OnInitDialog puts them into the controls and hides the unused
 * buttons, and the window is narrowed once if the fourth has no text. A press then ends a modal
 * dialog with its number or closes a modeless one.
 */
#include "ui/BCChoiceDialog.h"

#include <cstdlib>

#include "data/BCContact.h"
#include "data/BCUtil.h"
#include "resources/ids.h"

namespace {

// The buttons by result, 1 to 4.
constexpr int kButtonIds[4] = {IDC_CHOICE_1, IDC_CHOICE_2, IDC_CHOICE_3, IDC_CHOICE_4};

// The button's rectangle in the dialog's client coordinates.
RECT ClientRectOf(HWND dialog, int id) {
  RECT r{};
  HWND control = ::GetDlgItem(dialog, id);
  // A missing control gives an all-zero rectangle, so a caller reading a margin from it gets 0.
  if (!control) return r;
  ::GetWindowRect(control, &r);
  POINT topLeft{r.left, r.top};
  POINT bottomRight{r.right, r.bottom};
  ::ScreenToClient(dialog, &topLeft);
  ::ScreenToClient(dialog, &bottomRight);
  return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace

BEGIN_MESSAGE_MAP(BCChoiceDialog, BCDialog)
  // 1023 to 1027: the four buttons and, between them, the message.
  ON_COMMAND_RANGE(IDC_CHOICE_2, IDC_CHOICE_4, OnChoice)
END_MESSAGE_MAP()

BCChoiceDialog::BCChoiceDialog(BCContact* context, const char* caption, const char* text, const char* button1,
                               const char* button2, const char* button3, const char* button4, CWnd* parent)
    : BCDialog(context, IDD_CHOICE, nullptr, nullptr, 0, parent),
      m_buttons{StrDupOrNull(button1), StrDupOrNull(button2), StrDupOrNull(button3), StrDupOrNull(button4)},
      m_caption(StrDupOrNull(caption)),
      m_text(StrDupOrNull(text)) {}

BCChoiceDialog::~BCChoiceDialog() {
  // The dialog owns these copies. Absent texts are null, which std::free accepts, so no test is
  // needed.
  for (char* text : m_buttons) std::free(text);
  std::free(m_caption);
  std::free(m_text);
}

BOOL BCChoiceDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  if (m_text) SetDlgItemText(IDC_CHOICE_TEXT, m_text);
  if (m_caption) SetWindowText(m_caption);
  // A choice about a random-chat user never offers the second answer.
  const bool randomUser = GetContext() && GetContext()->GetListKind() == KIND_RANDOM;
  ShowButton(IDC_CHOICE_1, m_buttons[0], m_buttons[0] != nullptr);
  // Text and visibility are passed separately because this button can have a text and still stay
  // hidden. Its place is then left empty, since only a missing fourth button changes the layout.
  ShowButton(IDC_CHOICE_2, m_buttons[1], m_buttons[1] != nullptr && !randomUser);
  ShowButton(IDC_CHOICE_3, m_buttons[2], m_buttons[2] != nullptr);
  ShowButton(IDC_CHOICE_4, m_buttons[3], m_buttons[3] != nullptr);
  if (!m_buttons[3]) NarrowToThreeButtons();
  return TRUE;
}

void BCChoiceDialog::ShowButton(int id, const char* text, bool shown) {
  if (shown)
    SetDlgItemText(id, text);
  else
    ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
}

// The right edge moves to where the fourth button began plus a margin as
// wide as the first button's from the left; the message loses that width.
void BCChoiceDialog::NarrowToThreeButtons() {
  HWND fourth = ::GetDlgItem(m_hWnd, IDC_CHOICE_4);
  if (!fourth) return;
  RECT fourthOnScreen;
  ::GetWindowRect(fourth, &fourthOnScreen);
  // Example: the window spans 100 to 500 on screen, the fourth button starts at 400 and the first
  // has a client left of 10. The new right edge is 410, so the window becomes 310 wide and the
  // message loses 90.
  const int margin = ClientRectOf(m_hWnd, IDC_CHOICE_1).left;
  RECT window;
  GetWindowRect(&window);
  const int right = fourthOnScreen.left + margin;
  const int lost = window.right - right;
  SetWindowPos(nullptr, 0, 0, right - window.left, window.bottom - window.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND text = ::GetDlgItem(m_hWnd, IDC_CHOICE_TEXT);
  if (!text) return;
  RECT r = ClientRectOf(m_hWnd, IDC_CHOICE_TEXT);
  ::SetWindowPos(text, nullptr, 0, 0, r.right - r.left - lost, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void BCChoiceDialog::OnChoice(UINT id) {
  for (int i = 0; i < 4; ++i) {
    // The command range also takes in the message control, so an id that matches no button falls
    // through the loop and does nothing.
    if (static_cast<UINT>(kButtonIds[i]) != id) continue;
    if (IsModal())
      EndDialog(i + 1);
    else
      OnClose();
    return;
  }
}
