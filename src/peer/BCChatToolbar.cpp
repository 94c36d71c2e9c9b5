/*
 * Turns clicks on the chat toolbar into changes of the session's own style, and mirrors that style
 * in its controls. OnCommand and OnWndMsg take the input and call the session; the Show methods
 * run the other way and touch only the controls. The colour menu lives outside the objects in one
 * static, counted by constructor and destructor. Commands that change the style mostly end by
 * handing the focus back to the input.
 */
#include "peer/BCChatToolbar.h"

#include <memory>
#include <vector>

#include "peer/BCChatCodes.h"
#include "platform/afx/AfxMenu.h"
#include "platform/ctl/WinCommonControls.h"
#include "resources/ids.h"
#include "ui/BCColorMenuItem.h"
#include "ui/BCOwnerDrawMenu.h"

namespace {

struct ColourEntry {
  const char* name;
  int palette;
};
// A row's position is its command offset in the menu, while palette is the index GetPaletteColor
// takes, and the two differ: Gray is row 7 with palette 12. MakeShared and ChooseColour both rely
// on the row order.
constexpr ColourEntry kColours[CHAT_COLOUR_COUNT] = {
    {"Black", 0},  {"Maroon", 1}, {"Green", 2}, {"Olive", 3},  {"Navy", 4},    {"Purple", 5},
    {"Teal", 6},   {"Gray", 12},  {"Silver", 7}, {"Red", 13},  {"Lime", 14},   {"Yellow", 15},
    {"Blue", 16},  {"Fuchsia", 17}, {"Aqua", 18}, {"White", 19}};
constexpr int kTargetBack = 1;
constexpr int kTargetText = 2;

// items owns the objects that the menu entries received as raw pointers, so it has to outlive
// menu.
struct SharedParts {
  int live = 0;
  std::unique_ptr<CMenu> menu;
  std::vector<std::unique_ptr<BCColorMenuItem>> items;
};

SharedParts& Shared() {
  static SharedParts parts;
  return parts;
}

void MakeShared() {
  SharedParts& s = Shared();
  // The test sees the count before the increment: only a toolbar that finds 0 builds the menu,
  // later ones are just counted.
  if (s.live++ > 0) return;
  s.menu = std::make_unique<CMenu>();
  s.menu->CreatePopupMenu();
  for (int i = 0; i < CHAT_COLOUR_COUNT; ++i) {
    auto item = std::make_unique<BCColorMenuItem>(ID_CHAT_COLOUR_FIRST + i, kColours[i].name, kColours[i].palette);
    AppendOwnerDrawItem(s.menu.get(), static_cast<UINT>(ID_CHAT_COLOUR_FIRST + i), item.get());
    s.items.push_back(std::move(item));
  }
}

void FreeShared() {
  SharedParts& s = Shared();
  if (--s.live > 0) return;
  if (s.menu) s.menu->DestroyMenu();
  s.menu.reset();
  s.items.clear();
}

}  // namespace

BCChatToolbar::BCChatToolbar(CWnd* chatWindow, BCChatSession* session)
    : BCChatChildDialog(IDD_CHAT_TOOLBAR, session, nullptr), m_chatWindow(chatWindow), m_session(session) {
  // Counted here and not in OnInitDialog, so the destructor's FreeShared balances even when the
  // dialog window was not created.
  MakeShared();
}

BCChatToolbar::~BCChatToolbar() { FreeShared(); }

CMenu* BCChatToolbar::SharedColourMenu() { return Shared().menu.get(); }
int BCChatToolbar::LiveToolbars() { return Shared().live; }

BOOL BCChatToolbar::OnInitDialog() {
  CDialog::OnInitDialog();
  m_size.SubclassDlgItem(IDC_CHAT_TB_SIZE, this);
  m_font.SubclassDlgItem(IDC_CHAT_TB_FONT, this);
  // Both lists are filled before the Show calls below, which select an entry in them.
  m_size.Fill(kChatFontSizes, CHAT_SIZES);
  m_font.Fill();
  const BCChatStyle& own = m_session->OwnStyle();
  ShowFontHeight(own.height);
  ShowFont(own.face, own.charset, own.pitch);
  ShowEffects(own.effects);
  ShowOverrideFormat(m_session->Settings().overrideFormat);
  ::SendDlgItemMessage(m_hWnd, IDC_CHAT_TB_SPIN, UDM_SETRANGE32, CHAT_LARGEST_SIZE, 0);  // up is -1: it grows the size
  return TRUE;
}

bool BCChatToolbar::Pressed(UINT id) const { return IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED; }

void BCChatToolbar::Press(UINT id, bool on) { CheckDlgButton(static_cast<int>(id), on ? BST_CHECKED : BST_UNCHECKED); }

void BCChatToolbar::ShowFontHeight(int points) { m_size.SetSize(points); }

void BCChatToolbar::ShowEffects(DWORD effects) {
  // The bold button carries the id IDC_CHAT_BAR_MENU. Strikeout has no button, so that effect is
  // not shown here.
  Press(IDC_CHAT_BAR_MENU, effects & CHAT_EFFECT_BOLD);
  Press(IDC_CHAT_TB_ITALIC, effects & CHAT_EFFECT_ITALIC);
  Press(IDC_CHAT_TB_UNDERLINE, effects & CHAT_EFFECT_UNDERLINE);
}

void BCChatToolbar::ShowOverrideFormat(int on) { Press(IDC_CHAT_TB_OVERRIDE, on != 0); }

void BCChatToolbar::ShowFont(const char* face, BYTE charset, BYTE) { m_font.SelectFont(face, charset); }

void BCChatToolbar::OpenColourMenu(UINT button, int target) {
  CMenu* menu = SharedColourMenu();
  CWnd* b = GetDlgItem(static_cast<int>(button));
  if (!menu || !b) return;
  RECT r{};
  b->GetWindowRect(&r);
  // TPM_RETURNCMD gives the chosen command back as the result, so target is still at hand. 0 means
  // that the menu was closed without a choice.
  UINT chosen = static_cast<UINT>(::TrackPopupMenu(menu->m_hMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                                   r.left, r.bottom, 0, m_hWnd, nullptr));
  if (chosen) ChooseColour(chosen, target);
}

void BCChatToolbar::ChooseColour(UINT command, int target) {
  int index = static_cast<int>(command) - ID_CHAT_COLOUR_FIRST;
  // ID_CHAT_COLOUR_FIRST + 9 gives index 9, Red, and so palette 13. Commands outside the 16 rows
  // are ignored.
  if (index < 0 || index >= CHAT_COLOUR_COUNT) return;
  COLORREF colour = GetPaletteColor(kColours[index].palette);
  if (target == kTargetBack) {
    m_session->SetBackColour(colour);
  } else {
    m_session->SetTextColour(colour);
  }
}

void BCChatToolbar::ChooseFont() {
  std::string text = m_font.Text();
  if (text.empty()) return;
  // A listed font brings its own charset and pitch; a typed name without an entry gets the default
  // charset and pitch 0.
  if (const BCChatFontEntry* e = m_font.Chosen()) {
    m_session->SetFont(e->face.c_str(), e->charset, e->pitch, 0);
  } else {
    m_session->SetFont(text.c_str(), CHAT_DEFAULT_CHARSET, 0, 0);
  }
}

void BCChatToolbar::TakeSize() { m_session->SetFontHeight(m_size.TakeSize(), 0); }

void BCChatToolbar::StepSize(int delta) {
  int size = m_size.GetSize();
  // With no usable size in the box, the first click only brings back the remembered one and leaves
  // the session alone.
  if (size <= 0) {
    m_size.SetSize(m_size.Remembered());
    return;
  }
  // The up arrow sends -1, so 12 becomes 12 - (-1) = 13, held between the smallest and largest
  // size.
  int next = std::clamp(size - delta, CHAT_SMALLEST_SIZE, CHAT_LARGEST_SIZE);
  m_size.SetSize(next);
  m_session->SetFontHeight(next, 0);
}

BOOL BCChatToolbar::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  UINT code = HIWORD(wParam);
  // A case that breaks gives the focus to the input; one that returns leaves it where it is.
  switch (id) {
    case IDC_CHAT_TB_SLEEP:
      m_session->SetSleeping(true);
      if (m_chatWindow) m_chatWindow->ShowWindow(SW_MINIMIZE);
      return TRUE;
    case IDC_CHAT_TB_OVERRIDE:
      m_session->SetOverrideFormat(Pressed(id));
      break;
    case IDC_CHAT_BAR_MENU:
      m_session->SetBold(Pressed(id));
      break;
    case IDC_CHAT_TB_ITALIC:
      m_session->SetItalic(Pressed(id));
      break;
    case IDC_CHAT_TB_UNDERLINE:
      m_session->SetUnderline(Pressed(id));
      break;
    case IDC_CHAT_TB_BACK:
      OpenColourMenu(id, kTargetBack);
      break;
    case IDC_CHAT_TB_COLOR:
      OpenColourMenu(id, kTargetText);
      break;
    case IDC_CHAT_TB_STYLE:
      if (m_chatWindow) m_chatWindow->PostMessage(WM_CHAT_STYLE_DIALOG);
      return TRUE;
    case IDC_CHAT_TB_FONT:
      if (code != CBN_CLOSEUP) return TRUE;
      ChooseFont();
      break;
    case IDC_CHAT_TB_SIZE:
      if (code == CBN_DROPDOWN) {
        if (m_size.GetSize() <= 0) m_size.SetSize(m_size.Remembered());
        return TRUE;
      }
      if (code != CBN_CLOSEUP && code != CBN_KILLFOCUS) return TRUE;
      TakeSize();
      // The user has already moved the focus elsewhere, so the size is taken but the focus is not
      // pulled back.
      if (code == CBN_KILLFOCUS) return TRUE;
      break;
    default:
      return BCChatChildDialog::OnCommand(wParam, lParam);
  }
  FocusInput();
  return TRUE;
}

BOOL BCChatToolbar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // lParam may be read as NMUPDOWN only once both id and code match.
    if (header && header->idFrom == IDC_CHAT_TB_SPIN && header->code == UDN_DELTAPOS) {
      StepSize(reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta);
      FocusInput();
      *result = 1;  // the control's own position stays
      return TRUE;
    }
  }
  return BCChatChildDialog::OnWndMsg(message, wParam, lParam, result);
}
