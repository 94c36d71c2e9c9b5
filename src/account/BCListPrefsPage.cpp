/*
 * Carries the contact list settings between the owner's record and a page of check boxes, one
 * number and colour buttons. Loading copies the owner's values into the controls and then sets
 * what is enabled; no change reaches the owner until the commit, which relies on the query having
 * accepted the hide time first. The colour buttons and the table of rows are parallel arrays, so
 * one index links a control id, its button object and a list colour. Auto-hide and always-on-top
 * also go to the main window's bar when there is one.
 */
#include "account/BCListPrefsPage.h"

#include "data/BCOwner.h"
#include "platform/afx/AfxChooseDialogs.h"
#include "platform/ctl/WinCommonControls.h"
#include "resources/ids.h"
#include "ui/BCAppBarDialog.h"
#include "data/BCControllerState.h"

namespace {

constexpr DWORD kHelpId = 5;
constexpr int kHideTimeDigits = 4;
constexpr int kMoveSenderToTop = 0x08;  // of "All Options"
constexpr int kBackgroundColor = 9;     // the list's background among the list colours
constexpr int kLastStatusColor = 10;

struct BCColorRow {
  UINT id;
  int index;  // among the owner's list colours
};
// In the order the page writes them back.
constexpr BCColorRow kColorRows[BCListPrefsPage::kColorButtons] = {
    {IDC_LP_COLOR_LAST, kLastStatusColor}, {IDC_LP_COLOR_ONLINE, 0},    {IDC_LP_COLOR_OFFLINE, 2},
    {IDC_LP_COLOR_NOTIFY, 4},              {IDC_LP_COLOR_AUTHORIZE, 3}, {IDC_LP_COLOR_UNLISTED, 1},
    {IDC_LP_LIST_COLOR, kBackgroundColor},
};
// Rows below this index are written at every commit; the row at it, the background, is written
// only while the list colours are in use. A new group row therefore goes before the background's,
// with this count and kColorButtons raised together.
constexpr int kGroupColorRows = 6;  // the rows before the background's

}  // namespace

BEGIN_MESSAGE_MAP(BCListPrefsPage, BCPrefsPage)
  ON_COMMAND(IDC_LP_AUTO_HIDE, OnAutoHide)
  ON_COMMAND(IDC_LP_USE_COLOR, OnUseColor)
  ON_COMMAND_RANGE(IDC_LP_COLOR_ONLINE, IDC_LP_LIST_COLOR, OnColorButton)
  ON_NOTIFY(UDN_DELTAPOS, IDC_LP_HIDE_SPIN, OnHideSpin)
END_MESSAGE_MAP()

BCListPrefsPage::BCListPrefsPage(BCOwner* owner) : BCPrefsPage(owner, IDD_PREFS_LIST, kHelpId) {}

// Null without a main window or when it is of another class, so callers test the result.
BCAppBarDialog* BCListPrefsPage::MainBar() { return dynamic_cast<BCAppBarDialog*>(g_MainWnd); }

// The command range in the message map can pass an id that has no row; that gives null, and
// OnColorButton then does nothing.
BCColorButton* BCListPrefsPage::ColorButton(UINT id) {
  for (int i = 0; i < kColorButtons; ++i)
    if (kColorRows[i].id == id) return &m_colors[i];
  return nullptr;
}

BOOL BCListPrefsPage::OnInitDialog() {
  BCPrefsPage::OnInitDialog();
  for (int i = 0; i < kColorButtons; ++i) m_colors[i].SubclassDlgItem(kColorRows[i].id, this);
  Limit(IDC_LP_HIDE_TIME, kHideTimeDigits);
  LoadPage();
  return TRUE;
}

void BCListPrefsPage::LoadPage() {
  const BCOwner& o = *m_owner;
  Check(IDC_LP_SORT, o.m_sortLists != 0);
  const BCAppBarDialog* bar = MainBar();
  Check(IDC_LP_ON_TOP, bar && bar->GetState().alwaysOnTop != 0);
  Check(IDC_LP_FLOAT_TOP, o.m_floatTop != 0);
  Check(IDC_LP_BLINK, o.m_blinkInTray != 0);
  Check(IDC_LP_ONLINE_ONLY, o.m_showOnlineList != 0);
  Check(IDC_LP_MOVE_TOP, (o.m_allOptions & kMoveSenderToTop) != 0);
  Check(IDC_LP_AUTO_HIDE, o.m_autoHide != 0);
  SetNumber(IDC_LP_HIDE_TIME, o.m_autoHideTime);
  Check(IDC_LP_NO_ADD_FRIEND, o.m_removeAddFriend != 0);
  Check(IDC_LP_MENU_LEFT, o.m_menuLeftClick != 0);
  Check(IDC_LP_POPUP, o.m_contactListPopup != 0);
  Check(IDC_LP_USE_COLOR, o.m_useContactListColor != 0);
  for (int i = 0; i < kColorButtons; ++i) m_colors[i].SetColor(o.GetListColor(kColorRows[i].index));
  OnAutoHide();
  OnUseColor();
}

void BCListPrefsPage::OnAutoHide() {
  const bool on = Checked(IDC_LP_AUTO_HIDE);
  Enable(IDC_LP_HIDE_TIME, on);
  Enable(IDC_LP_HIDE_SPIN, on);
}

void BCListPrefsPage::OnUseColor() { Enable(IDC_LP_LIST_COLOR, Checked(IDC_LP_USE_COLOR)); }

void BCListPrefsPage::OnColorButton(UINT id) {
  BCColorButton* button = ColorButton(id);
  if (!button) return;
  CColorDialog chooser(button->GetColor(), 0, this);
  // The chooser lives on the stack, so the pointer to it is cleared as soon as DoModal returns.
  m_subDialog = &chooser;
  const INT_PTR answer = chooser.DoModal();
  m_subDialog = nullptr;
  if (answer == IDOK) button->SetColor(chooser.GetColor());
}

void BCListPrefsPage::OnHideSpin(NMHDR* header, LRESULT* result) { StepSpin(IDC_LP_HIDE_TIME, header, result); }

LRESULT BCListPrefsPage::QueryPage() {
  // The hide time matters only with auto-hide on: a bad number in the disabled field does not
  // block the page, and the commit then leaves the stored time alone.
  if (Checked(IDC_LP_AUTO_HIDE) && !CheckNumber(IDC_LP_HIDE_TIME, "Hide Time")) return 1;
  return 0;
}

LRESULT BCListPrefsPage::CommitPage() {
  BCOwner& o = *m_owner;
  for (int i = 0; i < kGroupColorRows; ++i) o.SetListColor(kColorRows[i].index, m_colors[i].GetColor());
  o.m_useContactListColor = Checked(IDC_LP_USE_COLOR);
  if (o.m_useContactListColor) o.SetListColor(kBackgroundColor, m_colors[kGroupColorRows].GetColor());
  o.m_contactListPopup = Checked(IDC_LP_POPUP);
  const int autoHide = Checked(IDC_LP_AUTO_HIDE);
  o.SaveAutoHide(autoHide);
  BCAppBarDialog* bar = MainBar();
  // The two dock options are set in separate calls, each passing the bar's current value for the
  // option it does not mean to change.
  if (bar) bar->SetDockOptions(autoHide, bar->GetState().alwaysOnTop, kEdgeNone);
  if (autoHide) o.m_autoHideTime = Number(IDC_LP_HIDE_TIME);
  // Replaces just the 0x08 bit: options of 0x0B with the box cleared become 0x03.
  o.m_allOptions = (o.m_allOptions & ~kMoveSenderToTop) | (Checked(IDC_LP_MOVE_TOP) ? kMoveSenderToTop : 0);
  o.m_blinkInTray = Checked(IDC_LP_BLINK);
  o.m_sortLists = Checked(IDC_LP_SORT);
  o.SetShowOnlineList(Checked(IDC_LP_ONLINE_ONLY));
  o.m_removeAddFriend = Checked(IDC_LP_NO_ADD_FRIEND);
  if (bar) bar->SetDockOptions(bar->GetState().autoHide, Checked(IDC_LP_ON_TOP), kEdgeNone);
  o.m_floatTop = Checked(IDC_LP_FLOAT_TOP);
  o.m_menuLeftClick = Checked(IDC_LP_MENU_LEFT);
  o.SaveMenuLeftClick();
  return 0;
}
