// The dialog keyboard, through the headless desktop's input routing: the
// same controls in a plain dialog and on a child page (WS_EX_CONTROLPARENT
// or DS_CONTROL) of a tabbed one, with and without edits.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <set>
#include <string>
#include <vector>

#include "platform/ctl/WinCommonControls.h"
#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/dlg/WinDialogs.h"
#include "ModelessLoop.h"

namespace {

namespace res = platform::res;

// Builds small dialogs from in-memory templates, plays keys and mouse clicks into them and checks
// the focus, the checked buttons, the push button commands and which button is drawn as the
// default. The fixture creates a dialog with Make, places the focus with Focus, and reads the
// outcome back through small query methods. The dialog procedure reports clicks through the global
// g_commands, which Make and Focus clear, so a check sees just what the strokes after them caused.
// The table tests describe a run as a Case and let Play repeat it in the three layouts; the later
// tests drive the fixture directly. A test that builds several dialogs destroys each before making
// the next, because the fixture remembers one at a time.
constexpr int kLabel = 10, kName = 11, kSave = 12, kRed = 13, kGreen = 14, kBlue = 15, kNotes = 16, kHelp = 17,
              kTabs = 20;

// The dialog and its page share this list, since both are created with Record as their procedure.
std::vector<int> g_commands;  // the push buttons clicked, in order

// Ends no dialog, even on OK or Cancel, so the window is still there for the focus and emphasis to
// be checked after a command. Returning TRUE for WM_INITDIALOG leaves the first focus to the
// dialog manager.
INT_PTR CALLBACK Record(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    int id = LOWORD(wParam);
    // Check boxes and radio buttons send BN_CLICKED too. Filtering by id keeps them out, so
    // checking one leaves the expected command list empty.
    if (id == IDOK || id == IDCANCEL || id == kHelp) g_commands.push_back(id);
    return TRUE;
  }
  return FALSE;
}

enum class Layout { Plain, Page, ControlPage };  // Page: DS_CONTROL; ControlPage: WS_EX_CONTROLPARENT

// The controls that a page holds (or the plain dialog before its buttons).
std::vector<res::DialogItem> PageItems(bool edits) {
  // The label is no tab stop and cannot take the focus, so its access key leads to the control
  // that follows: the name edit, or the check box when there are no edits.
  std::vector<res::DialogItem> items = {{"Static", "&Name:", 0, kLabel, WS_VISIBLE, 0, 4, 4, 30, 10}};
  if (edits) items.push_back({"Edit", "Alice", 0, kName, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 0, 36, 4, 60, 12});
  items.push_back({"Button", "&Save password", 0, kSave, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 4, 20, 80, 10});
  // WS_GROUP opens the radio group, which runs to the next control that has it. Of the three, Red
  // alone is a tab stop; the arrows reach the others.
  items.push_back({"Button", "&Red", 0, kRed, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 0, 4, 32, 40, 10});
  items.push_back({"Button", "&Green", 0, kGreen, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 4, 44, 40, 10});
  items.push_back({"Button", "&Blue", 0, kBlue, WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 4, 56, 40, 10});
  // WS_GROUP on this edit closes the radio group, so Up from Red wraps to Blue instead of running
  // on into other controls.
  if (edits)
    items.push_back({"Edit", "", 0, kNotes, WS_VISIBLE | WS_TABSTOP | WS_GROUP | WS_BORDER | ES_MULTILINE | ES_WANTRETURN,
                     0, 4, 68, 100, 24});
  return items;
}

std::vector<res::DialogItem> Buttons() {
  // WS_GROUP on OK does two jobs: it ends the radio group when no notes edit stands between, and
  // it makes the three push buttons an arrow group of their own, where Down from OK goes to
  // Cancel.
  return {{"Button", "OK", 0, IDOK, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 0, 120, 4, 40, 14},
          {"Button", "Cancel", 0, IDCANCEL, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 120, 20, 40, 14},
          {"Button", "&Help", 0, kHelp, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 120, 36, 40, 14}};
}

class DialogKeyboard : public ::testing::Test {
 protected:
  void SetUp() override { desktop_ = std::make_unique<platform::HeadlessDesktop>(); }
  // The window goes before the desktop that hosts it. Tests that have destroyed their dialog
  // already are covered by the IsWindow check, and a page goes with its parent dialog.
  void TearDown() override {
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    desktop_->Pump();
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
    desktop_.reset();
  }

  // Builds the dialog with the page's controls either directly in it or on a child dialog beside a
  // tab control. It ends in a known state: dialog in the foreground, Red checked, no commands
  // recorded.
  void Make(Layout layout, bool edits) {
    // Item falls back on page_, so a handle left from an earlier layout must not survive into a
    // plain dialog.
    page_ = nullptr;
    std::vector<res::DialogItem> top;
    if (layout == Layout::Plain) top = PageItems(edits);
    else top.push_back({WC_TABCONTROL, "", 0, kTabs, WS_VISIBLE | WS_TABSTOP, 0, 2, 2, 112, 100});
    for (const res::DialogItem& b : Buttons()) top.push_back(b);
    // The template holds a bare pointer to the items. Keeping them in a member makes the array
    // outlive this call; pageItems_ does the same for the page.
    items_ = top;
    res::DialogTemplate t{0, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 20, 20, 170, 110, "Keys", nullptr, 8, 0, 0,
                          items_.data(), static_cast<unsigned>(items_.size()), "test"};
    dialog_ = CreateDialogIndirectParam(nullptr, &t, nullptr, Record, 0);
    ASSERT_NE(dialog_, nullptr);
    if (layout != Layout::Plain) {
      pageItems_ = PageItems(edits);
      // Each paged layout gets just one of the two marks, so the keyboard has to work with either
      // one alone.
      DWORD style = WS_CHILD | WS_VISIBLE | (layout == Layout::Page ? DS_CONTROL : 0);
      DWORD exStyle = layout == Layout::ControlPage ? WS_EX_CONTROLPARENT : 0;
      res::DialogTemplate p{0, style, exStyle, 6, 16, 104, 84, "", nullptr, 8, 0, 0,
                            pageItems_.data(), static_cast<unsigned>(pageItems_.size()), "test"};
      page_ = CreateDialogIndirectParam(nullptr, &p, dialog_, Record, 0);
      ASSERT_NE(page_, nullptr);
      // The page stands in tab order just after the tab control.
      SetWindowPos(page_, GetDlgItem(dialog_, kTabs), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    SetForegroundWindow(dialog_);
    desktop_->Pump();
    // Radio cases rely on this start: Alt+G must turn {Red} into {Green}, which shows that the old
    // choice was cleared as well.
    SendMessage(Item(kRed), BM_SETCHECK, BST_CHECKED, 0);
    g_commands.clear();
  }

  // GetDlgItem looks at direct children only, so controls on the page need a second lookup there.
  // The ids in the dialog and on the page do not overlap, so the order of the lookups cannot pick
  // the wrong control.
  HWND Item(int id) const {
    HWND h = GetDlgItem(dialog_, id);
    return h || !page_ ? h : GetDlgItem(page_, id);
  }
  int FocusId() const { return GetDlgCtrlID(GetFocus()); }
  std::set<int> Checked() const {
    std::set<int> on;
    for (int id : {kSave, kRed, kGreen, kBlue})
      if (SendMessage(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED) on.insert(id);
    return on;
  }
  // The push buttons drawn as the default one.
  std::set<int> Emphasised() const {
    // The low style bits hold a button type as a number, not as separate flags, so they are masked
    // and compared whole. Returning a set lets a test notice two emphasised buttons, or none.
    std::set<int> on;
    for (int id : {IDOK, IDCANCEL, kHelp})
      if ((GetWindowLong(Item(id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) on.insert(id);
    return on;
  }
  std::string Text(int id) const {
    HWND h = Item(id);
    if (!h) return "";
    // One extra character makes room for the terminating null, and the count GetWindowText returns
    // then trims it off: "Alice" needs a buffer of 6 and ends as a string of 5.
    std::string s(static_cast<size_t>(GetWindowTextLength(h)) + 1, '\0');
    s.resize(static_cast<size_t>(GetWindowText(h, s.data(), static_cast<int>(s.size()))));
    return s;
  }
  std::pair<DWORD, DWORD> Selection(int id) const {
    DWORD a = 0, b = 0;
    SendMessage(Item(id), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
  // Sets the focus directly, not through a key, and forgets the commands only after pumping, so
  // nothing the move itself set off is counted.
  void Focus(int id) {
    SetFocus(Item(id));
    desktop_->Pump();
    g_commands.clear();
  }

  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  std::vector<res::DialogItem> items_, pageItems_;
  HWND dialog_ = nullptr, page_ = nullptr;
};

// A stroke: a key with modifiers, or text typed (characters alone).
struct Stroke {
  // Deliberately usable without naming the type, so a table can write {VK_TAB, {VK_SHIFT}} for a
  // key with Shift held.
  Stroke(UINT key, std::vector<UINT> held = {}) : vk(key), modifiers(std::move(held)) {}
  UINT vk;
  std::vector<UINT> modifiers;
  // When set, this wins: Play types the text and ignores vk, which Typed leaves at 0.
  const char* text = nullptr;
};
Stroke Typed(const char* text) {
  Stroke s(0);
  s.text = text;
  return s;
}
bool IsPushButtonId(int id) { return id == IDOK || id == IDCANCEL || id == kHelp; }

struct Case {
  const char* what;
  int start;                       // the focus before
  std::vector<Stroke> strokes;
  int focus;                       // the focus after in the plain dialog
  // Zero can mean "the same" because no control here has the id 0. Tab from Help, for instance,
  // wraps to the name edit in the plain dialog but to the tab control in a tabbed one.
  int pagedFocus;                  // in the tabbed dialog (0: the same)
  std::set<int> checked;           // Red starts checked
  std::vector<int> commands;
};

}  // namespace

class DialogKeyboardTable : public DialogKeyboard {
 protected:
  // Makes a new dialog for each case in each layout, so checks, focus and emphasis never carry
  // over from the case before.
  void Play(const std::vector<Case>& cases, bool edits) {
    for (Layout layout : {Layout::Plain, Layout::Page, Layout::ControlPage}) {
      for (const Case& c : cases) {
        std::string where = std::string(c.what) + (layout == Layout::Plain ? " (dialog)"
                                                   : layout == Layout::Page ? " (DS_CONTROL page)"
                                                                            : " (WS_EX_CONTROLPARENT page)");
        Make(layout, edits);
        Focus(c.start);
        for (const Stroke& s : c.strokes) {
          if (s.text) desktop_->Type(s.text);
          else desktop_->Key(s.vk, s.modifiers);
        }
        int focus = layout != Layout::Plain && c.pagedFocus ? c.pagedFocus : c.focus;
        EXPECT_EQ(FocusId(), focus) << where;
        EXPECT_EQ(Checked(), c.checked) << where;
        EXPECT_EQ(g_commands, c.commands) << where;
        // The focused push button has the emphasis, else the default one.
        EXPECT_EQ(Emphasised(), std::set<int>{IsPushButtonId(focus) ? focus : IDOK}) << where;
        if (edits) {
          // Access keys must not leak into the edit as characters: after Alt+Q, which matches
          // nothing, the name still reads "Alice".
          std::string name = Text(kName);
          EXPECT_EQ(name, "Alice") << where;
        }
        DestroyWindow(dialog_);
        desktop_->Pump();
      }
    }
  }
};

TEST_F(DialogKeyboardTable, KeysInADialogWithEdits) {
  // The longest walk starts in the notes edit: four Tabs visit OK, Cancel and Help, then wrap to
  // the name edit or the tab control. As the focus is then on no push button, the emphasis must be
  // back on OK.
  const std::vector<Case> cases = {
      {"Alt+S checks the check box", kName, {{'S', {VK_MENU}}}, kSave, 0, {kSave, kRed}, {}},
      {"Alt+N on the label goes to the edit after it", kHelp, {{'N', {VK_MENU}}}, kName, 0, {kRed}, {}},
      {"Alt+G checks that radio button", kName, {{'G', {VK_MENU}}}, kGreen, 0, {kGreen}, {}},
      {"Alt+H clicks the push button", kName, {{'H', {VK_MENU}}}, kHelp, 0, {kRed}, {kHelp}},
      {"a letter on a check box is an access key", kRed, {Typed("s")}, kSave, 0, {kSave, kRed}, {}},
      {"Alt and a letter without an access key does nothing", kName, {{'Q', {VK_MENU}}, {'W', {VK_MENU}}}, kName, 0,
       {kRed}, {}},
      {"Tab from the edit goes to the check box", kName, {{VK_TAB}}, kSave, 0, {kRed}, {}},
      {"Tab leaves the multi-line edit", kNotes, {{VK_TAB}}, IDOK, 0, {kRed}, {}},
      {"Enter in a single-line edit takes the default button", kName, {{VK_RETURN}}, kName, 0, {kRed}, {IDOK}},
      {"Enter in a multi-line edit with ES_WANTRETURN stays there", kNotes, {{VK_RETURN}}, kNotes, 0, {kRed}, {}},
      {"Esc is Cancel", kNotes, {{VK_ESCAPE}}, kNotes, 0, {kRed}, {IDCANCEL}},
      {"Shift+Tab from the first control wraps, or goes to the tab control", kName, {{VK_TAB, {VK_SHIFT}}}, kHelp,
       kTabs, {kRed}, {}},
      {"Tab from the last control wraps to the first, or to the tab control", kHelp, {{VK_TAB}}, kName, kTabs, {kRed},
       {}},
      {"the emphasis follows the push buttons and comes back", kNotes,
       {{VK_TAB}, {VK_TAB}, {VK_TAB}, {VK_TAB}}, kName, kTabs, {kRed}, {}},
      {"Enter on a focused push button takes it", kNotes, {{VK_TAB}, {VK_TAB}, {VK_RETURN}}, IDCANCEL, 0, {kRed},
       {IDCANCEL}},
      {"Down moves through the group and checks", kRed, {{VK_DOWN}}, kGreen, 0, {kGreen}, {}},
      {"Up wraps round the group", kRed, {{VK_UP}}, kBlue, 0, {kBlue}, {}},
      {"Right twice and Left", kRed, {{VK_RIGHT}, {VK_RIGHT}, {VK_LEFT}}, kGreen, 0, {kGreen}, {}},
      {"arrows among the push buttons move the emphasis", IDOK, {{VK_DOWN}}, IDCANCEL, 0, {kRed}, {}},
  };
  Play(cases, true);
}

TEST_F(DialogKeyboardTable, KeysInADialogWithoutEdits) {
  // With no edit to take characters, a letter works as an access key without Alt. The label's "n"
  // moves the focus to the check box but does not check it, so the checked set stays {Red}. Red is
  // the page's last tab stop, which is why Tab from it reaches OK and Shift+Tab from OK returns to
  // it.
  const std::vector<Case> cases = {
      {"a letter alone checks the check box", IDOK, {Typed("s")}, kSave, 0, {kSave, kRed}, {}},
      {"a letter alone on the label goes to the next tab stop", kHelp, {Typed("n")}, kSave, 0, {kRed}, {}},
      {"Alt+N too", IDCANCEL, {{'N', {VK_MENU}}}, kSave, 0, {kRed}, {}},
      {"a letter alone clicks a push button", kSave, {Typed("h")}, kHelp, 0, {kRed}, {kHelp}},
      {"a letter alone checks a radio button", kSave, {Typed("b")}, kBlue, 0, {kBlue}, {}},
      {"a letter without an access key does nothing", kSave, {Typed("q")}, kSave, 0, {kRed}, {}},
      {"Tab from the last wraps to the first, or to the tab control", kHelp, {{VK_TAB}}, kSave, kTabs, {kRed}, {}},
      {"Tab from the page's last control leaves the page", kRed, {{VK_TAB}}, IDOK, 0, {kRed}, {}},
      {"Shift+Tab from OK goes back into the page", IDOK, {{VK_TAB, {VK_SHIFT}}}, kRed, 0, {kRed}, {}},
  };
  Play(cases, false);
}

TEST_F(DialogKeyboard, TabIntoAnEditSelectsItsWholeText) {
  for (Layout layout : {Layout::Plain, Layout::ControlPage}) {
    Make(layout, true);
    // An empty selection at 2 is set first, so the {0, 5} found later, the five letters of
    // "Alice", must come from the keyboard move.
    SendMessage(Item(kName), EM_SETSEL, 2, 2);
    Focus(kSave);
    desktop_->Key(VK_TAB, {VK_SHIFT});
    EXPECT_EQ(FocusId(), kName);
    EXPECT_EQ(Selection(kName), (std::pair<DWORD, DWORD>{0, 5}));
    // So does an access key that leads to it.
    SendMessage(Item(kName), EM_SETSEL, 1, 1);
    Focus(kSave);
    desktop_->Key('N', {VK_MENU});
    EXPECT_EQ(Selection(kName), (std::pair<DWORD, DWORD>{0, 5}));
    DestroyWindow(dialog_);
  }
}

TEST_F(DialogKeyboard, MultiLineEditTakesEnterAndCtrlTabButNotTab) {
  for (Layout layout : {Layout::Plain, Layout::ControlPage}) {
    Make(layout, true);
    Focus(kNotes);
    desktop_->Type("a");
    desktop_->Key(VK_RETURN);
    desktop_->Type("b");
    desktop_->Key(VK_TAB, {VK_CONTROL});
    desktop_->Type("c");
    // Enter adds a carriage return and line feed, Ctrl+Tab a tab character. The plain Tab further
    // down must move on to OK and leave this text as it is.
    EXPECT_EQ(Text(kNotes), "a\r\nb\tc");
    EXPECT_EQ(FocusId(), kNotes);
    desktop_->Key(VK_TAB);
    EXPECT_EQ(FocusId(), IDOK);
    EXPECT_EQ(Text(kNotes), "a\r\nb\tc");
    // An Enter that had also reached the dialog would have left IDOK here.
    EXPECT_TRUE(g_commands.empty());
    DestroyWindow(dialog_);
  }
}

// A multi-line edit without ES_WANTRETURN, typed into or read-only, leaves
// Enter to the dialog, which presses its default button.
TEST_F(DialogKeyboard, EnterInAMultiLineEditWithoutWantReturnIsTheDialogs) {
  // Builds its own dialog because the notes edit that Make creates has ES_WANTRETURN.
  for (DWORD readOnly : {DWORD{0}, DWORD{ES_READONLY}}) {
    SCOPED_TRACE(readOnly ? "read-only" : "editable");
    res::DialogItem items[] = {
        {"Edit", "", 0, kNotes, static_cast<DWORD>(WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_MULTILINE | WS_VSCROLL | readOnly), 0, 4, 4, 100, 30},
        {"Button", "OK", 0, IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 4, 40, 40, 14}};
    res::DialogTemplate t{0, WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 20, 20, 120, 60, "Notes", nullptr, 8, 0, 0, items, 2,
                          "test"};
    dialog_ = CreateDialogIndirectParam(nullptr, &t, nullptr, Record, 0);
    ASSERT_NE(dialog_, nullptr);
    SetForegroundWindow(dialog_);
    SetDlgItemText(dialog_, kNotes, "Back at noon");
    Focus(kNotes);
    // The "x" shows whether the edit accepts typing: the editable one gains it, the read-only one
    // keeps its text. Neither text gains a line break, so Enter went to the dialog in both.
    desktop_->Type("x");
    desktop_->Key(VK_RETURN);
    EXPECT_EQ(g_commands, std::vector<int>{IDOK});
    EXPECT_EQ(Text(kNotes), readOnly ? "Back at noon" : "Back at noonx");
    DestroyWindow(dialog_);
  }
}

TEST_F(DialogKeyboard, AClickedPushButtonTakesTheEmphasisAndAClickedEditGivesItBack) {
  Make(Layout::Plain, true);
  Focus(kName);
  RECT r;
  GetWindowRect(Item(IDCANCEL), &r);
  // Press and release are split so that the emphasis can be checked while the button is still held
  // down. The point is the middle of the button's window rectangle, in screen coordinates.
  desktop_->Press(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  EXPECT_EQ(Emphasised(), std::set<int>{IDCANCEL});
  desktop_->Release(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  EXPECT_EQ(g_commands, std::vector<int>{IDCANCEL});
  GetWindowRect(Item(kName), &r);
  desktop_->Click(POINT{r.left + 3, r.top + 3});
  EXPECT_EQ(FocusId(), kName);
  EXPECT_EQ(Emphasised(), std::set<int>{IDOK});
  // DM_SETDEFID names another default, which the emphasis then returns to.
  SendMessage(dialog_, DM_SETDEFID, kHelp, 0);
  EXPECT_EQ(Emphasised(), std::set<int>{kHelp});
  // The focus is still in the name edit, so Enter presses the new default button, Help. The list
  // is not cleared in between, hence the earlier IDCANCEL before it.
  desktop_->Key(VK_RETURN);
  EXPECT_EQ(g_commands, (std::vector<int>{IDCANCEL, kHelp}));
}

TEST_F(DialogKeyboard, APagesOwnLoopAskingForItsKeysStillLeavesThePage) {
  Make(Layout::ControlPage, true);
  Focus(kNotes);
  platform::InjectKey(VK_TAB, true);
  platform::InjectKey(VK_TAB, false);
  // The loop is given the page, not the dialog around it. OK is a child of the dialog, so the Tab
  // has to find its next stop beyond the window that asked.
  ServeModeless(page_);
  EXPECT_EQ(FocusId(), IDOK);
}
