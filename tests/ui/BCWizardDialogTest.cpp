// The wizard: what each page answer to Next and Back does, the buttons the
// pages enable, the closing notice to every page, the page area beside the
// side picture or without one, and the picture drawn only with a palette.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/BCContact.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCWizardDialog.h"
#include "ui/DialogFixture.h"

using uitest::DialogFixture;
using uitest::g_deleted;
using uitest::g_pageLog;
using uitest::g_pagesDeleted;
using uitest::TestPage;

namespace {

// Its palette is what makes the wizard draw it, so this one stands for the pictures that are
// shown.
constexpr UINT kPicture8Bit = IDB_REGISTRATION_SIDE;  // 88 x 200, 8 bits with its palette
// A 24-bit bitmap has no colour table to make a palette from, so the wizard gets no palette and
// does not draw it.
constexpr UINT kPicture24Bit = 105;  // 32 x 32, 24 bits

// Page changes as "old>new", in the order they were reported. The first showing of page 10 adds no
// entry, so a newly opened wizard leaves this empty.
std::vector<std::string> g_changes;

// Pages 10, 20 and 30; 10 is shown first.
class TestWizard : public BCWizardDialog {
 public:
  // A picture of 0 means a wizard without a side picture.
  explicit TestWizard(UINT picture = 0) : BCWizardDialog(nullptr, IDD_TEST_WIZARD, nullptr, picture, nullptr, 0) {}
  // Uses the same counter as the fixture's other dialogs, so a test that expects 1 must start from
  // 0.
  ~TestWizard() override { ++g_deleted; }
  // Runs inside CreateModeless, so the pages exist by the time Open returns.
  BOOL OnInitDialog() override {
    BCWizardDialog::OnInitDialog();
    for (int id : {10, 20, 30}) {
      auto* page = new TestPage(id);
      // The answers are set before ShowPage, which asks the page shown and sets the buttons by
      // them. Each page allows Next, and each but the first allows Back.
      page->m_query = 1;
      page->m_canBack = id != 10;
      AddPage(id, IDD_TEST_PAGE, page);
    }
    ShowPage(10);
    return TRUE;
  }
  void OnPageChanged(int oldId, int newId) override {
    g_changes.push_back(std::to_string(oldId) + ">" + std::to_string(newId));
  }
  // The cast holds because OnInitDialog adds nothing but TestPage objects.
  TestPage* Page(int id) const { return static_cast<TestPage*>(FindPage(id)); }
};

// Tests open a wizard, set the answers of its pages, then click its buttons or send it messages.
// What happened is read from the page log, the list of changes and the state of the controls.
class WizardTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    g_changes.clear();
  }
  // The wizard is allocated here and deletes itself when its window is destroyed. Tests must not
  // use the pointer after closing it.
  TestWizard* Open(UINT picture = 0) {
    auto* wizard = new TestWizard(picture);
    EXPECT_TRUE(wizard->CreateModeless(IDD_TEST_WIZARD));
    ShowWindow(wizard->m_hWnd, SW_SHOW);
    m_desktop->Pump();
    return wizard;
  }
  // Reads the page's own style bit. IsWindowVisible would also depend on its parents being
  // visible.
  bool Shown(TestWizard* w, int id) { return (GetWindowLong(w->Page(id)->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0; }
  bool Enabled(TestWizard* w, int control) { return m_desktop->Control(w->m_hWnd, control).enabled; }
  // GetWindowRect gives screen coordinates, so both corners are turned into the client coordinates
  // of the child's parent, the ones GetPageArea uses.
  static RECT ClientRectOf(HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ScreenToClient(GetParent(child), &corners[0]);
    ScreenToClient(GetParent(child), &corners[1]);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Each row gets a new wizard and one click on Next. The answer 20, for example, makes 20 current
// and 10 previous and logs "10>20", while 99 names no page and leaves all as it was.
TEST_F(WizardTest, EachPageAnswerToNextDecidesWhatTheWizardShows) {
  struct Row {
    const char* name;
    LRESULT answer;
    int current;
    int previous;
    std::vector<std::string> changes;
    bool backEnabled;
    bool closed;
  };
  // Page 10 is shown, page 10 was the previous one too (the first entry).
  const Row rows[] = {
      {"-1 stays", PAGE_STAY, 10, 10, {}, false, false},
      {"-2 closes", PAGE_CLOSE_WIZARD, 10, 10, {}, false, true},
      {"another page", 20, 20, 10, {"10>20"}, true, false},
      {"the same page", 10, 10, 10, {"10>10"}, true, false},
      {"an unknown page", 99, 10, 10, {}, false, false},
  };
  for (const Row& row : rows) {
    g_pageLog.clear();
    g_changes.clear();
    // Wizards closed by earlier rows have been counted too, so the counter starts again for each
    // row.
    g_deleted = 0;
    TestWizard* wizard = Open();
    HWND w = wizard->m_hWnd;
    wizard->Page(10)->m_next = row.answer;
    // The same page refreshes the buttons: its Back answer has changed.
    if (row.answer == 10) wizard->Page(10)->m_canBack = 1;
    // Back is still off although page 10 may already answer otherwise: the buttons are set when a
    // page is shown, not when its answer changes.
    ASSERT_FALSE(Enabled(wizard, IDC_WIZARD_BACK)) << row.name;
    m_desktop->Click(Inside(w, IDC_WIZARD_NEXT));
    // The wizard object is deleted by now, so this branch looks only at the old handle and the
    // logs. The page is asked first, then all three are told of the closing in the order they were
    // added.
    if (row.closed) {
      EXPECT_FALSE(IsWindow(w)) << row.name;
      EXPECT_EQ(g_pageLog, (std::vector<std::string>{"next 10", "closing 10", "closing 20", "closing 30"})) << row.name;
      EXPECT_EQ(g_deleted, 1) << row.name;
      EXPECT_EQ(g_changes, row.changes) << row.name;
      continue;
    }
    // Only the current page was asked, and no page was told of a closing.
    EXPECT_EQ(g_pageLog, std::vector<std::string>{"next 10"}) << row.name;
    EXPECT_EQ(wizard->GetCurrentPageId(), row.current) << row.name;
    EXPECT_EQ(wizard->GetPreviousPageId(), row.previous) << row.name;
    EXPECT_EQ(g_changes, row.changes) << row.name;
    EXPECT_EQ(Enabled(wizard, IDC_WIZARD_BACK), row.backEnabled) << row.name;
    // Exactly one page is visible, the current one, even when the answer was refused.
    for (int id : {10, 20, 30}) EXPECT_EQ(Shown(wizard, id), id == row.current) << row.name << " page " << id;
    DestroyWindow(w);
    m_desktop->Pump();
  }
}

TEST_F(WizardTest, BackGoesWhereThePageSaysAndTheButtonsFollowThePages) {
  TestWizard* wizard = Open();
  HWND w = wizard->m_hWnd;
  // The answers lead from 10 over 20 to 30 and back the same way. Page 10 needs no Back answer,
  // since its Back button is off.
  wizard->Page(10)->m_next = 20;
  wizard->Page(20)->m_next = 30;
  wizard->Page(20)->m_back = 10;
  wizard->Page(30)->m_back = 20;
  wizard->Page(30)->m_query = 0;  // the last page: no Next
  m_desktop->Click(Inside(w, IDC_WIZARD_NEXT));
  m_desktop->Click(Inside(w, IDC_WIZARD_NEXT));
  EXPECT_EQ(wizard->GetCurrentPageId(), 30);
  EXPECT_EQ(wizard->GetPreviousPageId(), 20);
  EXPECT_FALSE(Enabled(wizard, IDC_WIZARD_NEXT));
  EXPECT_TRUE(Enabled(wizard, IDC_WIZARD_BACK));
  m_desktop->Click(Inside(w, IDC_WIZARD_BACK));
  EXPECT_EQ(wizard->GetCurrentPageId(), 20);
  // The previous page is the one just left, not the one before in order: after going back from 30
  // to 20 it is 30.
  EXPECT_EQ(wizard->GetPreviousPageId(), 30);
  EXPECT_TRUE(Enabled(wizard, IDC_WIZARD_NEXT));
  m_desktop->Click(Inside(w, IDC_WIZARD_BACK));
  EXPECT_EQ(wizard->GetCurrentPageId(), 10);
  EXPECT_FALSE(Enabled(wizard, IDC_WIZARD_BACK));
  // Each click asked just the page that was current at that moment.
  EXPECT_EQ(g_pageLog, (std::vector<std::string>{"next 10", "next 20", "back 30", "back 20"}));
  EXPECT_EQ(g_changes, (std::vector<std::string>{"10>20", "20>30", "30>20", "20>10"}));
  // Pages change the Cancel button's caption through their wizard.
  wizard->Page(10)->SendMessage(WM_PAGE_LOAD);
  SendMessage(w, WM_WIZARD_CAPTION_DONE, 0, 0);
  EXPECT_EQ(m_desktop->Control(w, IDCANCEL).text, "Done");
  SendMessage(w, WM_WIZARD_CAPTION_CLOSE, 0, 0);
  EXPECT_EQ(m_desktop->Control(w, IDCANCEL).text, "Close");
  SendMessage(w, WM_WIZARD_CAPTION_CANCEL, 0, 0);
  EXPECT_EQ(m_desktop->Control(w, IDCANCEL).text, "Cancel");
  EXPECT_EQ(g_pageLog.size(), 4u) << "the caption message is no closing notice to a page";
  // Closing by the close box tells every page.
  m_desktop->Click(CloseBox(w));
  EXPECT_FALSE(IsWindow(w));
  // The first four entries are the answers to Next and Back from above, so the closing notices
  // start at the fifth.
  EXPECT_EQ(std::vector<std::string>(g_pageLog.begin() + 4, g_pageLog.end()),
            (std::vector<std::string>{"closing 10", "closing 20", "closing 30"}));
  // The wizard owns its pages and deletes them when it closes, so nothing else may delete them.
  EXPECT_EQ(g_pagesDeleted, 3);
}

TEST_F(WizardTest, ThePageAreaLiesBesideThePictureFrameOrFillsTheClientArea) {
  struct Row {
    const char* name;
    UINT picture;
  };
  const Row rows[] = {{"without a picture", 0}, {"with a picture", kPicture8Bit}};
  for (const Row& row : rows) {
    TestWizard* wizard = Open(row.picture);
    HWND w = wizard->m_hWnd;
    RECT client{};
    GetClientRect(w, &client);
    RECT line = ClientRectOf(GetDlgItem(w, IDC_BUTTON_LINE));
    RECT frame = ClientRectOf(GetDlgItem(w, IDC_PICTURE_FRAME));
    // With a picture the area starts 2 to the right of the frame and at its top, so a frame ending
    // at 98 gives a left edge of 100. Without one it starts at 2, 2. Both end at the client's
    // right edge, 1 above the button line.
    RECT expected = row.picture ? RECT{frame.right + 2, frame.top, client.right, line.top - 1}
                                : RECT{2, 2, client.right, line.top - 1};
    EXPECT_TRUE(SameRect(wizard->GetPageArea(), expected)) << row.name;
    // Hidden pages are placed as well, so a page already fits when it is shown.
    for (int id : {10, 20, 30}) EXPECT_TRUE(SameRect(ClientRectOf(wizard->Page(id)->m_hWnd), expected)) << row.name;
    DestroyWindow(w);
    m_desktop->Pump();
  }
}

TEST_F(WizardTest, APictureWithAPaletteIsStretchedIntoItsFrameAndADeeperOneIsNotDrawn) {
  struct Row {
    const char* name;
    UINT picture;
    bool drawn;
  };
  const Row rows[] = {{"8 bits", kPicture8Bit, true}, {"24 bits", kPicture24Bit, false}, {"none", 0, false}};
  for (const Row& row : rows) {
    TestWizard* wizard = Open(row.picture);
    HWND w = wizard->m_hWnd;
    // Forces a full repaint, so the last paint read below covers the picture as well.
    InvalidateRect(w, nullptr, TRUE);
    m_desktop->Pump();
    RECT frame = ClientRectOf(GetDlgItem(w, IDC_PICTURE_FRAME));
    // The picture goes inside the frame's edge, 1 in on each side.
    InflateRect(&frame, -1, -1);
    int stretched = 0;
    for (const auto& entry : m_desktop->LastPaint(w)) {
      if (entry.primitive != "StretchBlt") continue;
      // Counted, so that a picture drawn twice fails as well as one not drawn at all.
      ++stretched;
      EXPECT_TRUE(SameRect(entry.rect, frame)) << row.name;
    }
    EXPECT_EQ(stretched, row.drawn ? 1 : 0) << row.name;
    EXPECT_EQ(wizard->GetPalette() != nullptr, row.drawn) << row.name;
    if (row.drawn) {
      // The picture's own colours, not the dialog's face, inside the frame.
      RECT r{};
      GetWindowRect(GetDlgItem(w, IDC_PICTURE_FRAME), &r);
      // This point lies 20 to the right of the frame and must stay plain background, since it
      // serves as the colour to compare with. A control placed there would spoil the check.
      COLORREF face = m_desktop->Pixel(r.right + 20, r.top + 20);
      EXPECT_NE(m_desktop->Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), face) << row.name;
      EXPECT_TRUE(m_desktop->Snapshot(w, SnapshotPath("wizard-with-picture.png")));
    }
    DestroyWindow(w);
    m_desktop->Pump();
  }
}

// A wizard's side picture is a tall one made for the frame: stretched into
// it, its shape changes by less than a quarter either way.
TEST_F(WizardTest, TheSidePicturesKeepTheirShapeInTheFrame) {
  // The ratio of the two scales is tested both ways, since either can be the larger. A picture of
  // 88 x 200 in a frame of 110 x 200 is scaled by 1.25 across and 1 down, which just fails.
  constexpr double kMostStretch = 1.25;
  for (UINT picture : {IDB_REGISTRATION_SIDE, IDB_SEARCH_SIDE}) {
    SCOPED_TRACE(picture);
    TestWizard* wizard = Open(picture);
    EXPECT_NE(wizard->GetPalette(), nullptr) << "drawn only with its palette";
    // Loaded a second time on its own, just to learn its size in pixels.
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(picture));
    BITMAP shape{};
    bitmap.GetBitmap(&shape);
    // A reference into the wizard, so it must not be read after the window is destroyed below.
    const RECT& frame = wizard->GetPictureFrame();
    const double across = static_cast<double>(frame.right - frame.left) / shape.bmWidth;
    const double down = static_cast<double>(frame.bottom - frame.top) / shape.bmHeight;
    EXPECT_GT(shape.bmHeight, shape.bmWidth);
    EXPECT_LT(down / across, kMostStretch);
    EXPECT_LT(across / down, kMostStretch);
    DestroyWindow(wizard->m_hWnd);
    m_desktop->Pump();
  }
}

// Page 10 is the current one, as Open leaves it. Each F1 must ask for exactly one topic, with the
// command's own topic going before the page's.
TEST_F(WizardTest, F1OverAMenuItemShowsItsCommandsTopicOrTheCurrentPages) {
  TestWizard* wizard = Open();
  HWND w = wizard->m_hWnd;
  struct Row {
    UINT command;
    ULONG_PTR topic;
  };
  // 61218 has topic 4; 61341 has none, so page 10's own (910).
  for (const Row& row : {Row{61218, 4}, Row{61341, 910}})
    EXPECT_EQ(HelpForMenuItem(w, row.command), std::vector<ULONG_PTR>{row.topic}) << row.command;
  DestroyWindow(w);
}

TEST_F(WizardTest, OneMessageNumberMeansOneThingToAPageAndAnotherToItsWizard) {
  TestWizard* wizard = Open();
  HWND w = wizard->m_hWnd;
  // Page 20 is not the current page, so what it answers for itself can be told from what the
  // wizard finds out by asking page 10.
  HWND page = wizard->Page(20)->m_hWnd;
  // WM_USER + 59: to a page the wizard's closing notice, to the wizard the
  // caption "Close" of its Cancel button.
  static_assert(WM_PAGE_WIZARD_CLOSING == WM_WIZARD_CAPTION_CLOSE);
  SendMessage(page, WM_PAGE_WIZARD_CLOSING, 0, 0);
  EXPECT_EQ(g_pageLog, std::vector<std::string>{"closing 20"});
  // The page took the message as its own, so the wizard's Cancel button is untouched.
  EXPECT_EQ(m_desktop->Control(w, IDCANCEL).text, "Cancel");
  SendMessage(w, WM_WIZARD_CAPTION_CLOSE, 0, 0);
  EXPECT_EQ(m_desktop->Control(w, IDCANCEL).text, "Close");
  EXPECT_EQ(g_pageLog.size(), 1u);
  // WM_USER + 33: to a page a question (its answer), to the wizard the
  // order to ask the current page and set Next by it.
  wizard->Page(10)->m_query = 0;
  EXPECT_EQ(SendMessage(page, WM_PAGE_CAN_NEXT, 0, 0), 1) << "page 20 answers for itself";
  // Asking a page directly leaves the button alone, and page 10's new answer has not been asked
  // for yet.
  EXPECT_TRUE(Enabled(wizard, IDC_WIZARD_NEXT));
  // The wizard returns the current page's answer as well as setting Next by it.
  EXPECT_EQ(SendMessage(w, WM_PAGE_CAN_NEXT, 0, 0), 0);
  EXPECT_FALSE(Enabled(wizard, IDC_WIZARD_NEXT)) << "the wizard asked page 10, the current one";
  DestroyWindow(w);
}

TEST_F(WizardTest, ANewContextReachesEveryPageAndASubDialogOfAPage) {
  TestWizard* wizard = Open();
  BCContact user(KIND_LISTED_ONLINE, 2001, nullptr);
  // This dialog has no window, only the page's pointer to it, so the context has to be passed on
  // through that pointer.
  auto* sub = new uitest::TestDialog(nullptr);
  wizard->Page(30)->m_subDialog = sub;
  // Set on the wizard alone; the pages and the dialog below page 30 must get it from there,
  // including the pages that are not shown.
  SetWindowContext(wizard, &user);
  EXPECT_EQ(wizard->GetContext(), &user);
  for (int id : {10, 20, 30}) EXPECT_EQ(wizard->Page(id)->m_context, &user) << id;
  EXPECT_EQ(sub->GetContext(), &user);
  // Cleared before the delete, so that page 30 is not left with a pointer to a deleted dialog
  // while the wizard closes.
  wizard->Page(30)->m_subDialog = nullptr;
  delete sub;
  DestroyWindow(wizard->m_hWnd);
}
