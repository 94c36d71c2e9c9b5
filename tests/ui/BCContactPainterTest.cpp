// One row of a contact list as the painter draws it, read back from the
// paint log of an owner-drawn list box on the headless desktop: separators,
// button rows and contacts in every state.
#include "ui/BCContactPainter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/BCLoginFlow.h"
#include "core/BCNotify.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "platform/ctl/WinControls.h"
#include "platform/display/HeadlessDesktop.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinImages.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/gdi/WinText.h"
#include "support/TempHome.h"
#include "ui/BCSharedGdi.h"

namespace {

using platform::gdi::PaintEntry;

// The list's child-window id. ParentProc does not look at it, because the list is the one control
// that sends it draw and measure messages.
constexpr int kListId = 12345;
constexpr int kWide = 200;

// An owner-drawn list box asks its parent for row heights and for the drawing, so this window
// procedure is where the list box meets the painter under test.
LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DRAWITEM) {
    auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    // Windows sends itemID -1 for an empty list box, to show focus alone. There is no row entry
    // behind it then, so the painter is not called.
    if (d->itemID != static_cast<UINT>(-1)) DrawContactItem(d->hDC, d);
    return TRUE;
  }
  if (message == WM_MEASUREITEM) {
    auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    // The list has no LBS_HASSTRINGS, so the pointer given to LB_ADDSTRING comes back as the item
    // data. With LBS_OWNERDRAWVARIABLE this message comes when a row is added, so the entry must
    // be filled in before that.
    auto* entry = reinterpret_cast<BCRowEntry*>(m->itemData);
    m->itemHeight = static_cast<UINT>(GetRowHeight(entry ? entry->item : nullptr));
    return TRUE;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// One TextOut from the log; x and y are the left and top of its logged rectangle.
struct Text {
  std::string text;
  int x, y;
  COLORREF color;
  bool italic;
  std::string font;
};
// One LineTo from the log. A single y is enough because the lines checked here are horizontal.
struct Line {
  int y, left, right;
  COLORREF color;
};

// What the painter drew for the row, from the list box's paint log.
struct Drawn {
  std::vector<PaintEntry> entries;
  // For an ImageList_Draw entry the log keeps the picture's index as text, hence the atoi. The
  // order of drawing is kept, so {33, 88} means picture 33 first and overlay 88 after it.
  std::vector<int> Icons() const {
    std::vector<int> out;
    for (const PaintEntry& e : entries)
      if (e.primitive == "ImageList_Draw") out.push_back(std::atoi(e.text.c_str()));
    return out;
  }
  std::vector<Text> Texts() const {
    std::vector<Text> out;
    for (const PaintEntry& e : entries)
      if (e.primitive == "TextOut") out.push_back({e.text, e.rect.left, e.rect.top, e.color, e.italic, e.font});
    return out;
  }
  std::vector<Line> Lines() const {
    std::vector<Line> out;
    for (const PaintEntry& e : entries)
      if (e.primitive == "LineTo") out.push_back({e.rect.top, e.rect.left, e.rect.right, e.color});
    return out;
  }
  // The colour the row was filled with first.
  COLORREF Fill() const {
    // The first FillRect counts, which is the row's own fill only because Draw has already removed
    // the list's background entry. CLR_INVALID means that nothing was filled.
    for (const PaintEntry& e : entries)
      if (e.primitive == "FillRect") return e.color;
    return CLR_INVALID;
  }
  bool Has(const char* primitive) const {
    for (const PaintEntry& e : entries)
      if (e.primitive == primitive) return true;
    return false;
  }
};

// The state a row is drawn in; each case changes what it needs.
struct Scene {
  // Draw copies this to g_CurrentOwner, so a case that leaves it null is drawn with no owner at
  // all.
  BCOwner* owner = nullptr;
  BCContact contact{KIND_LISTED_ONLINE, 7001, "Ann"};
  BCSeparatorItem separator{KIND_LISTED_ONLINE};
  BCButtonItem button{100, "Add Users To The List", "Add", nullptr};
  // Points into this same Scene. A copied Scene would still point at the contact of the original,
  // so scenes are passed by reference.
  BCListItem* item = &contact;
  int width = kWide;
  bool selected = false;
  int headerWidth(const char* text) const;
};

// Measures with the real header font on a memory DC, so the expected positions follow the font's
// metrics instead of fixed numbers. The shared GDI objects must exist, so call it after SetUp has
// made them and not from a static initialiser.
SIZE HeaderExtent(const char* text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetHeaderFont()->GetSafeHandle());
  SIZE size{};
  GetTextExtentPoint32(dc, text, static_cast<int>(std::string(text).size()), &size);
  // The header font is shared and outlives this DC, so it is taken out again before the DC is
  // deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  return size;
}

int Scene::headerWidth(const char* text) const { return HeaderExtent(text).cx; }

// Queues an unread event from the contact's own number. The urgent flag is set before the event is
// handed over, so the contact receives it complete.
BCEventRecord* QueueEvent(BCContact* contact, int kind, bool urgent) {
  auto* event = new BCEventRecord(kind, contact->m_number, "hello");
  if (urgent) event->m_flags |= EVF_URGENT;
  contact->QueueUnreadEvent(event);
  return event;
}

class ContactPainterTest : public ::testing::Test {
 protected:
  // The order matters: the desktop comes first, then the control classes, without which "LISTBOX"
  // could not be created, then the shared fonts and pictures, and last the windows that paint with
  // them.
  void SetUp() override {
    desktop_ = std::make_unique<platform::HeadlessDesktop>();
    platform::ctl::RegisterControls();
    ASSERT_TRUE(CreateSharedGdi());
    WNDCLASS existing{};
    // SetUp runs again for each test in the same process, while a class name can be registered
    // just once, so a class that is already there is reused.
    if (!GetClassInfo(nullptr, "ZelPainterParent", &existing)) {
      WNDCLASS wc{};
      wc.lpfnWndProc = ParentProc;
      wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
      wc.lpszClassName = "ZelPainterParent";
      RegisterClass(&wc);
    }
    top_ = CreateWindowEx(0, "ZelPainterParent", "", WS_POPUP | WS_VISIBLE, 20, 20, 600, 700, nullptr, nullptr,
                          nullptr, nullptr);
    // The variable owner-draw style lets separators (17 pixels) and buttons (20 pixels) differ in
    // height. LBS_NOINTEGRALHEIGHT keeps the list box from shrinking itself to whole rows, so
    // sizes set by the tests stay exact.
    list_ = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_NOINTEGRALHEIGHT, 0, 0,
                           kWide, 40, top_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), nullptr, nullptr);
    ASSERT_NE(list_, nullptr);
    desktop_->Pump();
    // The painter reads these globals and the cases change them. TearDown puts them back by
    // position, so the order here must match the indexes there.
    saved_ = {g_QuietReconnect, g_WasOnline, g_BlinkPhase};
    // Phase 1 is the lit half of the blinking; a case that wants the dark half sets 0.
    g_BlinkPhase = 1;
    g_QuietReconnect = 0;
    g_WasOnline = 0;
    owner_.m_statusFlags = 0;
  }
  void TearDown() override {
    // The global may point at owner_, which dies with the fixture, so it is cleared before
    // anything else.
    g_CurrentOwner = nullptr;
    g_QuietReconnect = saved_[0];
    g_WasOnline = saved_[1];
    g_BlinkPhase = saved_[2];
    // The windows go, and their last messages are pumped, while the shared objects still exist;
    // the desktop is the last to be released.
    DestroyWindow(top_);
    desktop_->Pump();
    EXPECT_EQ(desktop_->UnexpectedModals(), 0);
    DeleteSharedGdi();
    desktop_.reset();
  }

  // Shows the scene's item as the only row of the list and answers what the
  // painter drew for it (row coordinates: the row is at the list's top).
  Drawn Draw(Scene& scene) {
    g_CurrentOwner = scene.owner;
    // The list box keeps the address of this entry, not a copy, so it has to be a member that
    // outlives the call and later repaints.
    entry_ = BCRowEntry{scene.item, 0};
    // Emptying the list first makes the new row index 0, which the selection below relies on.
    SendMessage(list_, LB_RESETCONTENT, 0, 0);
    MoveWindow(list_, 0, 0, scene.width, 40, TRUE);
    SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&entry_));
    // Index -1 clears the selection in a single-selection list box.
    SendMessage(list_, LB_SETCURSEL, scene.selected ? 0 : static_cast<WPARAM>(-1), 0);
    // Invalidating the whole client area with erase makes the next paint a complete one, with the
    // background fill in front. The log then holds the full row and not just a changed part.
    InvalidateRect(list_, nullptr, TRUE);
    // Painting happens while messages are pumped; before this the log would still show the
    // previous paint.
    desktop_->Pump();
    Drawn drawn{desktop_->LastPaint(list_)};
    // The list's own background comes first; the row follows.
    if (!drawn.entries.empty() && drawn.entries.front().primitive == "FillRect")
      drawn.entries.erase(drawn.entries.begin());
    return drawn;
  }

  std::unique_ptr<platform::HeadlessDesktop> desktop_;
  HWND top_ = nullptr;
  HWND list_ = nullptr;
  BCRowEntry entry_;
  // Number 1001 is also the prefix of the list files that ListedNamesTest opens.
  BCOwner owner_{1001};
  std::vector<int> saved_;
};

// The row as described (what the driver lists) is the row as drawn: the
// same text, the same pictures (a waiting event's only while lit) and the
// same italics.
void ExpectLookAsDrawn(const BCRowLook& look, const Drawn& drawn) {
  std::vector<Text> texts = drawn.Texts();
  ASSERT_FALSE(texts.empty());
  // A button may show its long or its short text depending on the width, so its text is left to
  // the case's own check.
  if (look.kind != BCRowLook::Button) {
    EXPECT_EQ(texts[0].text, look.text);
  }
  // A doubled name is drawn as two separate texts, so the count alone shows whether it happened.
  EXPECT_EQ(texts.size(), look.doubled ? 2u : 1u);
  // Separators and buttons have no pictures or italics to compare.
  if (look.kind != BCRowLook::Record) return;
  EXPECT_EQ(texts[0].italic, look.italic);
  std::vector<int> shown;
  // A waiting event that has blinked off leaves no icons, and then none are expected here. Whether
  // it should have been lit is decided by the case's check. A negative index stands for no
  // picture.
  if (look.picture >= 0 && (!look.waiting || !drawn.Icons().empty())) shown.push_back(look.picture);
  // A waiting event pushes the overlay out. Without one, picture 33 and overlay 88 give {33, 88},
  // in the order they are drawn.
  if (!look.waiting && look.overlay >= 0) shown.push_back(look.overlay);
  EXPECT_EQ(drawn.Icons(), shown);
}

// A row of the table below: setup changes a fresh Scene, the owner or the globals before the
// drawing, and check looks at the result with the same Scene, so it can compute positions from the
// width that setup chose.
struct Case {
  const char* name;
  std::function<void(Scene&, BCOwner&)> setup;
  std::function<void(const Drawn&, const Scene&)> check;
};

// Initialised with the program, before a fixture makes its desktop, so GetSysColor has to answer
// without one.
const COLORREF kShadow = GetSysColor(COLOR_BTNSHADOW);
const COLORREF kHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);

// Expects two shadow lines with two highlight lines directly below, each pair leaving 2 pixels on
// either side of the centred heading. In a 200-pixel row a heading 40 wide starts at 80, so the
// lines run from 1 to 78 and from 122 to 199.
void ExpectSeparatorLines(const Drawn& d, const Scene& s, const char* text) {
  // The row is 17 pixels high, so the shadow lies at y 8 and the highlight at 9.
  int t = s.headerWidth(text), x = (s.width - t) / 2, y = 17 / 2;
  auto lines = d.Lines();
  ASSERT_EQ(lines.size(), 4u);
  // The ends are compared in ascending order, hence min and max. With 5 free pixels x is 2, so the
  // left line goes from 1 back to 0 and is expected as 0 to 1, while the right one starts and ends
  // at t + 4 and has no length.
  const Line expected[] = {{y, std::min(1, x - 2), std::max(1, x - 2), kShadow},
                           {y, x + t + 2, s.width - 1, kShadow},
                           {y + 1, std::min(1, x - 2), std::max(1, x - 2), kHighlight},
                           {y + 1, x + t + 2, s.width - 1, kHighlight}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].y, expected[i].y) << i;
    EXPECT_EQ(lines[i].left, expected[i].left) << i;
    EXPECT_EQ(lines[i].right, expected[i].right) << i;
    EXPECT_EQ(lines[i].color, expected[i].color) << i;
  }
}

// Fails when the text is drawn twice as well as when it is missing, so it also proves that a name
// is not doubled.
void ExpectOneText(const Drawn& d, const std::string& text, int x) {
  auto texts = d.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, text);
  EXPECT_EQ(texts[0].x, x);
}

// Each case states just what differs from the defaults: Ann on-line, a 200-pixel row, not
// selected, no owner, blink phase lit. Setups may change the blink and reconnect globals freely
// because the test resets them before each case.
const Case kCases[] = {
    // Separators: etched lines beside the heading when 5 pixels are free.
    {"separator with 5 free pixels gets its lines",
     [](Scene& s, BCOwner&) {
       s.item = &s.separator;
       // Five free pixels put the text at 5 / 2 = 2. The next case has four and also gets x 2, so
       // the pair isolates the limit for the lines.
       s.width = s.headerWidth("Online") + 5;
     },
     [](const Drawn& d, const Scene& s) {
       ExpectSeparatorLines(d, s, "Online");
       ExpectOneText(d, "Online", 2);
       EXPECT_EQ(d.Texts()[0].font, "Arial");
       EXPECT_EQ(d.Texts()[0].color, GetSysColor(COLOR_BTNTEXT));
       EXPECT_EQ(d.Texts()[0].y, (17 - HeaderExtent("Online").cy) / 2);
     }},
    {"separator with 4 free pixels gets none",
     [](Scene& s, BCOwner&) {
       s.item = &s.separator;
       s.width = s.headerWidth("Online") + 4;
     },
     [](const Drawn& d, const Scene&) {
       EXPECT_TRUE(d.Lines().empty());
       ExpectOneText(d, "Online", 2);
     }},
    {"separator on a wide row: lines on both sides of the centred text",
     [](Scene& s, BCOwner&) { s.item = &s.separator; },
     [](const Drawn& d, const Scene& s) {
       ExpectSeparatorLines(d, s, "Online");
       ExpectOneText(d, "Online", (s.width - s.headerWidth("Online")) / 2);
     }},
    {"separator wider than the row is drawn from x 0 without lines",
     [](Scene& s, BCOwner&) {
       s.separator.SetListKind(KIND_AWAITING_AUTH);
       s.item = &s.separator;
       // Ten pixels too narrow: plain centring would give x -5, but the text is expected at 0 so
       // that its beginning stays readable.
       s.width = s.headerWidth("Waiting Authorization From") - 10;
     },
     [](const Drawn& d, const Scene&) {
       EXPECT_TRUE(d.Lines().empty());
       ExpectOneText(d, "Waiting Authorization From", 0);
     }},
    {"separator while the controller reconnects quietly reads Last %s",
     [](Scene& s, BCOwner&) {
       s.separator.SetListKind(KIND_LISTED_OFFLINE);
       s.item = &s.separator;
       // Both flags are needed for the "Last" heading; the next case sets the first alone.
       g_QuietReconnect = 1;
       g_WasOnline = 1;
     },
     [](const Drawn& d, const Scene& s) {
       ExpectSeparatorLines(d, s, "Last Offline");
       ExpectOneText(d, "Last Offline", (s.width - s.headerWidth("Last Offline")) / 2);
     }},
    {"a quiet reconnection that was never on-line keeps the plain heading",
     [](Scene& s, BCOwner&) {
       s.item = &s.separator;
       g_QuietReconnect = 1;
     },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Texts().at(0).text, "Online"); }},
    {"a selected separator looks the same",
     [](Scene& s, BCOwner& o) {
       // The owner is set so that the fill can be compared with his list colour, which shows that
       // the selection brings no highlight to a separator.
       s.owner = &o;
       s.item = &s.separator;
       s.selected = true;
     },
     [](const Drawn& d, const Scene& s) {
       EXPECT_EQ(d.Fill(), s.owner->GetContactListColor());
       ExpectSeparatorLines(d, s, "Online");
     }},
    // Button rows.
    {"a button whose long text fits shows it centred",
     [](Scene& s, BCOwner&) {
       s.item = &s.button;
       // Four spare pixels are the least that keep the long text: x is (4 - 3) / 2 = 0. With
       // three, as in the next case, the short text takes over.
       s.width = s.headerWidth("Add Users To The List") + 4;
     },
     [](const Drawn& d, const Scene& s) {
       int w = s.headerWidth("Add Users To The List");
       ExpectOneText(d, "Add Users To The List", (s.width - w - 3) / 2);
       // The height depends on the font and not on the words, so measuring "Add" serves for the
       // long text too.
       EXPECT_EQ(d.Texts()[0].y, (20 - HeaderExtent("Add").cy) / 2);
       EXPECT_TRUE(d.Has("DrawFrameControl"));
     }},
    {"a button whose long text reaches the edge shows its short text",
     [](Scene& s, BCOwner&) {
       s.item = &s.button;
       s.width = s.headerWidth("Add Users To The List") + 3;
     },
     [](const Drawn& d, const Scene& s) { ExpectOneText(d, "Add", (s.width - s.headerWidth("Add") - 3) / 2); }},
    {"a selected button is pressed: its text one pixel right and down",
     [](Scene& s, BCOwner&) {
       s.item = &s.button;
       s.selected = true;
     },
     [](const Drawn& d, const Scene& s) {
       // The row is wide enough for the long text, so the added 1 is the shift of the pressed
       // state alone.
       ExpectOneText(d, "Add Users To The List", (s.width - s.headerWidth("Add Users To The List") - 3) / 2 + 1);
       EXPECT_EQ(d.Texts()[0].y, (20 - HeaderExtent("Add").cy) / 2 + 1);
     }},
    // A waiting event blinks, but stays lit while the owner should not be
    // disturbed by the blinking.
    {"a waiting event is drawn while the blink phase is on",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       QueueEvent(&s.contact, EVT_MESSAGE, false);
     },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), std::vector<int>{1}); }},
    {"a waiting event blinks off with the phase",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       QueueEvent(&s.contact, EVT_MESSAGE, false);
       g_BlinkPhase = 0;
     },
     [](const Drawn& d, const Scene&) { EXPECT_TRUE(d.Icons().empty()); }},
    {"an event on show in a window stays lit",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       // A URL event with the phase off would be dark; the mark set below is what keeps it lit.
       QueueEvent(&s.contact, EVT_URL, false);
       s.contact.m_showingEventMark = 1;
       g_BlinkPhase = 0;
     },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), std::vector<int>{3}); }},
    {"an occupied owner sees a common event lit",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       // Phase 0 would hide the picture, so seeing it proves that the occupied state overrides the
       // blinking. The next case differs only in the urgent flag.
       o.m_statusFlags = STATUS_OCCUPIED;
       QueueEvent(&s.contact, EVT_MESSAGE, false);
       g_BlinkPhase = 0;
     },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), std::vector<int>{1}); }},
    {"an occupied owner sees an urgent event blink",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       o.m_statusFlags = STATUS_OCCUPIED;
       QueueEvent(&s.contact, EVT_MESSAGE, true);
       g_BlinkPhase = 0;
     },
     [](const Drawn& d, const Scene&) { EXPECT_TRUE(d.Icons().empty()); }},
    {"an owner in do-not-disturb sees even an urgent event lit",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       o.m_statusFlags = STATUS_DND;
       // Urgent on purpose: that would make the event blink for an occupied owner, but not for one
       // in do-not-disturb.
       QueueEvent(&s.contact, EVT_FILE_REQUEST, true);
       g_BlinkPhase = 0;
     },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), std::vector<int>{2}); }},
    {"an away owner sees the event blink",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       o.m_statusFlags = STATUS_AWAY;
       QueueEvent(&s.contact, EVT_MESSAGE, false);
       g_BlinkPhase = 0;
     },
     [](const Drawn& d, const Scene&) { EXPECT_TRUE(d.Icons().empty()); }},
    {"without an owner the event blinks with the phase",
     [](Scene& s, BCOwner&) {
       // With no current owner there is no status that could hold the picture lit, so the phase
       // alone decides.
       QueueEvent(&s.contact, EVT_MESSAGE, false);
       g_BlinkPhase = 0;
     },
     [](const Drawn& d, const Scene&) { EXPECT_TRUE(d.Icons().empty()); }},
    {"a waiting event takes the place of the status overlay",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       // This status would add overlay 51 if no event waited; here picture 79 must stand alone.
       s.contact.m_statusFlags = STATUS_AWAY;
       QueueEvent(&s.contact, EVT_CONTACTS, false);
     },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), std::vector<int>{79}); }},
    // Without a waiting event: the read picture of the last kind, then one
    // overlay, the first status flag in the order DND, occupied, N/A, away,
    // invisible, free for chat.
    {"no event: the read picture of the kind read last",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       // The same kind shows picture 1 while an event waits and 28 once it has been read.
       s.contact.m_prevFirstEventKind = EVT_MESSAGE;
     },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), std::vector<int>{28}); }},
    {"no event ever: the picture of kind 0",
     [](Scene& s, BCOwner& o) { s.owner = &o; },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), std::vector<int>{33}); }},
    {"do-not-disturb comes before every other status",
     [](Scene& s, BCOwner&) { s.contact.m_statusFlags = 0x137; },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), (std::vector<int>{33, 88})); }},
    {"occupied before N/A",
     [](Scene& s, BCOwner&) { s.contact.m_statusFlags = STATUS_OCCUPIED | STATUS_NA | STATUS_AWAY; },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), (std::vector<int>{33, 60})); }},
    {"N/A before away",
     [](Scene& s, BCOwner&) { s.contact.m_statusFlags = STATUS_NA | STATUS_AWAY; },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), (std::vector<int>{33, 92})); }},
    {"away before invisible",
     [](Scene& s, BCOwner&) { s.contact.m_statusFlags = STATUS_AWAY | STATUS_INVISIBLE | STATUS_FREE_FOR_CHAT; },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), (std::vector<int>{33, 51})); }},
    {"invisible before free for chat",
     [](Scene& s, BCOwner&) { s.contact.m_statusFlags = STATUS_INVISIBLE | STATUS_FREE_FOR_CHAT; },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), (std::vector<int>{33, 62})); }},
    {"free for chat",
     [](Scene& s, BCOwner&) {
       // The web-aware flag has no overlay and must not disturb the choice of 82. The URL read
       // last changes the base picture to 30, which shows that the two are chosen independently.
       s.contact.m_statusFlags = STATUS_FREE_FOR_CHAT | STATUS_WEB_AWARE;
       s.contact.m_prevFirstEventKind = EVT_URL;
     },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), (std::vector<int>{30, 82})); }},
    {"flags without an overlay draw none",
     [](Scene& s, BCOwner&) { s.contact.m_statusFlags = STATUS_WEB_AWARE | STATUS_IP_HIDDEN; },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), std::vector<int>{33}); }},
    {"the owner's row shows overlay 70 when he accepts messages only from his list",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       // The owner's own row takes its overlay from this setting and not from his status:
       // do-not-disturb would give 88 on another contact's row.
       o.m_acceptOnlyFromList = 1;
       s.contact.SetListKind(KIND_OWNER);
       s.contact.m_statusFlags = STATUS_DND;
     },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), (std::vector<int>{33, 70})); }},
    {"the owner's row shows no status overlay",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       s.contact.SetListKind(KIND_OWNER);
       s.contact.m_statusFlags = STATUS_DND;
     },
     [](const Drawn& d, const Scene&) { EXPECT_EQ(d.Icons(), std::vector<int>{33}); }},
    // Names.
    {"a plain name in the normal font, the list colour of its kind",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       s.contact.SetListKind(KIND_LISTED_OFFLINE);
     },
     [](const Drawn& d, const Scene& s) {
       // The name starts at 21: one pixel of margin, the 16-pixel picture and a gap of four.
       ExpectOneText(d, "Ann", 21);
       EXPECT_FALSE(d.Texts()[0].italic);
       EXPECT_EQ(d.Texts()[0].font, "MS Sans Serif");
       EXPECT_EQ(d.Texts()[0].color, s.owner->GetListColor(KIND_LISTED_OFFLINE));
       EXPECT_EQ(d.Fill(), s.owner->GetContactListColor());
     }},
    {"a selected row: highlight behind white text",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       s.selected = true;
     },
     [](const Drawn& d, const Scene&) {
       EXPECT_EQ(d.Fill(), GetSysColor(COLOR_HIGHLIGHT));
       // Plain white is expected, not a system colour, in place of the colour of the contact's
       // kind.
       EXPECT_EQ(d.Texts().at(0).color, 0xFFFFFFu);
     }},
    {"without an owner: the button face behind the window text",
     [](Scene&, BCOwner&) {},
     [](const Drawn& d, const Scene&) {
       EXPECT_EQ(d.Fill(), GetSysColor(COLOR_BTNFACE));
       EXPECT_EQ(d.Texts().at(0).color, GetSysColor(COLOR_WINDOWTEXT));
     }},
    {"a contact who sees the owner away is named in italics",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       // Set by hand here; ListedNamesTest covers the other way into italics, through the owner's
       // stored lists.
       s.contact.m_awayToUser = 1;
     },
     [](const Drawn& d, const Scene&) {
       ExpectOneText(d, "Ann", 21);
       EXPECT_TRUE(d.Texts()[0].italic);
       EXPECT_EQ(d.Texts()[0].font, "MS Sans Serif");
     }},
    {"a new event in the history draws the name twice, one pixel apart",
     [](Scene& s, BCOwner& o) {
       s.owner = &o;
       s.contact.m_storedEventMark = 1;
     },
     [](const Drawn& d, const Scene&) {
       auto texts = d.Texts();
       ASSERT_EQ(texts.size(), 2u);
       // Drawing the name again one pixel to the right thickens it without another font.
       EXPECT_EQ(texts[0].x, 21);
       EXPECT_EQ(texts[1].x, 22);
       EXPECT_EQ(texts[0].y, texts[1].y);
       EXPECT_EQ(texts[1].text, "Ann");
     }},
    {"a name in UTF-8 is drawn whole",
     [](Scene& s, BCOwner&) { s.contact.SetAlias("Zoë 日本"); },
     [](const Drawn& d, const Scene&) { ExpectOneText(d, "Zoë 日本", 21); }},
    {"icons sit one pixel in and centred in the row",
     [](Scene& s, BCOwner&) { s.contact.m_statusFlags = STATUS_AWAY; },
     [](const Drawn& d, const Scene&) {
       for (const PaintEntry& e : d.entries)
         if (e.primitive == "ImageList_Draw") {
           // The picture and its overlay share one place, and both are checked since the contact
           // is away. The row is 20 pixels high, so a 16-pixel picture starts at (20 - 16) / 2 =
           // 2.
           EXPECT_EQ(e.rect.left, 1);
           EXPECT_EQ(e.rect.top, 2);
         }
     }},
};

TEST_F(ContactPainterTest, DrawsEachRowAsItsStateSays) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh scene for each case, so contacts, queued events and marks do not leak into the next
    // one.
    auto scene = std::make_unique<Scene>();
    // The owner and the globals outlive a case, so whatever a setup may have changed is reset
    // before the next setup runs.
    owner_.m_statusFlags = 0;
    owner_.m_acceptOnlyFromList = 0;
    g_BlinkPhase = 1;
    g_QuietReconnect = 0;
    g_WasOnline = 0;
    c.setup(*scene, owner_);
    Drawn drawn = Draw(*scene);
    c.check(drawn, *scene);
    // Must come before the clean-up below: the description is asked for under the same owner,
    // blink phase and reconnect flags as the drawing.
    ExpectLookAsDrawn(DescribeContactItem(&entry_), drawn);
    // The list still refers to entry_, which points into the scene about to be destroyed. Emptying
    // it keeps a later repaint from reaching a dead item.
    SendMessage(list_, LB_RESETCONTENT, 0, 0);
    g_CurrentOwner = nullptr;
  }
}

TEST_F(ContactPainterTest, WithoutTheSharedObjectsTextTakesTheDCsOwnFontAndNoPictureIsDrawn) {
  // The fixture has just made the shared objects; taking them away shows how the painter falls
  // back. Header widths cannot be measured from here on, so only the names of the fonts are
  // checked.
  DeleteSharedGdi();
  Scene scene;
  // With the shared pictures this row would show two icons, so an empty result is not due to a
  // plain contact.
  scene.contact.m_statusFlags = STATUS_AWAY;
  Drawn contact = Draw(scene);
  EXPECT_TRUE(contact.Icons().empty());
  ASSERT_EQ(contact.Texts().size(), 1u);
  EXPECT_NE(contact.Texts()[0].font, "MS Sans Serif");
  scene.item = &scene.separator;
  Drawn separator = Draw(scene);
  ASSERT_EQ(separator.Texts().size(), 1u);
  EXPECT_NE(separator.Texts()[0].font, "Arial");
  // The etched lines do not depend on the shared objects and must still be there.
  EXPECT_EQ(separator.Lines().size(), 4u);
  // Made again so that the fixture's TearDown finds the objects it deletes.
  ASSERT_TRUE(CreateSharedGdi());
}

// Pictures for people, written beside the test programs.
std::string SnapshotPath(const char* name) {
  const char* dir = std::getenv("ZEL_TEST_BINARY_DIR");
  return std::string(dir ? dir : ".") + "/" + name;
}

constexpr int kSheetColumns = 8, kCellWidth = 64, kCellHeight = 22;

// The numbered sheet of the shared pictures: each picture and its number.
LRESULT CALLBACK SheetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  SetBkMode(dc, TRANSPARENT);
  for (int i = 0; i < kSharedIconCount; ++i) {
    // Pictures fill the sheet row by row: number 10 is in column 2 of row 1, so x is 2 * 64 + 4 =
    // 132 and y is 22 + 3 = 25.
    int x = (i % kSheetColumns) * kCellWidth + 4, y = (i / kSheetColumns) * kCellHeight + 3;
    ImageList_Draw(*GetSharedImageList(), i, dc, x, y, ILD_TRANSPARENT);
    std::string number = std::to_string(i);
    // Twenty pixels to the right clears the 16-pixel picture and leaves a gap of four before its
    // number.
    TextOut(dc, x + 20, y + 1, number.c_str(), static_cast<int>(number.size()));
  }
  // Ends the paint and leaves the window valid; without it WM_PAINT would keep coming.
  EndPaint(hwnd, &ps);
  return 0;
}

TEST_F(ContactPainterTest, SnapshotOfTheNumberedSheetOfThe103Pictures) {
  WNDCLASS wc{};
  wc.lpfnWndProc = SheetProc;
  wc.lpszClassName = "ZelIconSheet";
  RegisterClass(&wc);
  // Rounds up so that a partly filled last row has its place: 103 pictures give (103 + 7) / 8 = 13
  // rows.
  int rows = (kSharedIconCount + kSheetColumns - 1) / kSheetColumns;
  HWND sheet = CreateWindowEx(0, "ZelIconSheet", "", WS_POPUP | WS_VISIBLE, 0, 0, kSheetColumns * kCellWidth,
                              rows * kCellHeight + 4, nullptr, nullptr, nullptr, nullptr);
  desktop_->Pump();
  std::vector<int> drawn;
  for (const PaintEntry& e : desktop_->LastPaint(sheet))
    if (e.primitive == "ImageList_Draw") drawn.push_back(std::atoi(e.text.c_str()));
  // One logged drawing for each shared picture; a missing one would otherwise show only to
  // somebody looking at the image.
  ASSERT_EQ(drawn.size(), static_cast<size_t>(kSharedIconCount));
  std::string path = SnapshotPath("shared-icons.png");
  ASSERT_TRUE(desktop_->Snapshot(sheet, path));
  platform::DibImage image;
  // Reading the file back proves that a usable PNG was written, not merely that the call
  // succeeded.
  ASSERT_TRUE(platform::ReadPng(path.c_str(), &image));
  EXPECT_EQ(image.width, kSheetColumns * kCellWidth);
  DestroyWindow(sheet);
}

TEST_F(ContactPainterTest, SnapshotOfRowsInEveryState) {
  // This test fills the list itself instead of calling Draw, so it has to set the owner itself.
  g_CurrentOwner = &owner_;
  owner_.m_acceptOnlyFromList = 1;
  g_BlinkPhase = 1;
  std::vector<std::unique_ptr<BCListItem>> items;
  // Builds a contact and hands it to items. An event kind of 0 queues nothing. The returned
  // pointer lets the caller set further marks, and it stays valid as the vector grows because only
  // the unique_ptr moves, not the contact.
  auto contact = [&](const char* name, int kind, DWORD status, int eventKind, int readKind) {
    // The current count makes each number different, starting at 7100 for the first row.
    auto c = std::make_unique<BCContact>(kind, 7100 + static_cast<DWORD>(items.size()), name);
    c->m_statusFlags = status;
    c->m_prevFirstEventKind = readKind;
    if (eventKind) QueueEvent(c.get(), eventKind, false);
    BCContact* raw = c.get();
    items.push_back(std::move(c));
    return raw;
  };
  contact("Me, only from my list", KIND_OWNER, 0, 0, 0);
  items.push_back(std::make_unique<BCSeparatorItem>(KIND_LISTED_ONLINE));
  contact("Ann, on-line", KIND_LISTED_ONLINE, 0, 0, 0);
  contact("Bob, a message waits", KIND_LISTED_ONLINE, 0, EVT_MESSAGE, 0);
  contact("Cid, read a URL", KIND_LISTED_ONLINE, 0, 0, EVT_URL);
  contact("Dee, away", KIND_LISTED_ONLINE, STATUS_AWAY, 0, 0);
  contact("Eve, N/A", KIND_LISTED_ONLINE, STATUS_NA, 0, 0);
  contact("Fay, occupied", KIND_LISTED_ONLINE, STATUS_OCCUPIED, 0, 0);
  contact("Gus, do not disturb", KIND_LISTED_ONLINE, STATUS_DND, 0, 0);
  contact("Hal, free for chat", KIND_LISTED_ONLINE, STATUS_FREE_FOR_CHAT, 0, 0);
  contact("Ivy, invisible", KIND_LISTED_ONLINE, STATUS_INVISIBLE, 0, 0);
  contact("Jon, sees me away", KIND_LISTED_ONLINE, 0, 0, 0)->m_awayToUser = 1;
  contact("Kim, new in history", KIND_LISTED_ONLINE, 0, 0, EVT_MESSAGE)->m_storedEventMark = 1;
  items.push_back(std::make_unique<BCSeparatorItem>(KIND_LISTED_OFFLINE));
  contact("Lou, off-line", KIND_LISTED_OFFLINE, 0, 0, 0);
  contact("Mia, selected", KIND_LISTED_OFFLINE, 0, 0, EVT_FILE_REQUEST);
  items.push_back(std::make_unique<BCSeparatorItem>(KIND_AWAITING_AUTH));
  contact("Ned, wants authorization", KIND_AWAITING_AUTH, 0, 0, 0);
  items.push_back(std::make_unique<BCButtonItem>(100, "Add Users To The List", "Add", nullptr));
  items.push_back(std::make_unique<BCButtonItem>(110, "A long button text that can never fit in this row", "Short", nullptr));
  // Filled completely before an address is given to the list box; a later push_back could move the
  // entries and leave the list with stale pointers.
  std::vector<BCRowEntry> entries;
  for (auto& item : items) entries.push_back(BCRowEntry{item.get(), 0});
  int height = 0;
  // The sum of the row heights lets the whole list show without scrolling, so the picture holds
  // each row.
  for (auto& item : items) height += GetRowHeight(item.get());
  MoveWindow(list_, 0, 0, 220, height, TRUE);
  for (BCRowEntry& e : entries) SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(&e));
  // Counting from 0 with the separators included, row 15 is "Mia, selected"; a row inserted above
  // her must change this number.
  SendMessage(list_, LB_SETCURSEL, 15, 0);
  desktop_->Pump();
  std::string path = SnapshotPath("contact-rows.png");
  ASSERT_TRUE(desktop_->Snapshot(list_, path));
  platform::DibImage image;
  ASSERT_TRUE(platform::ReadPng(path.c_str(), &image));
  EXPECT_EQ(image.height, height);
  // The entries and items are locals, so the list lets go of them before they are destroyed.
  SendMessage(list_, LB_RESETCONTENT, 0, 0);
}

// The owner's invisible and visible lists, opened in the test's home.
class ListedNamesTest : public ContactPainterTest {
 protected:
  // The base fixture comes first; then both global stores are opened on files in the temporary
  // home, and their index is loaded before anything is saved.
  void SetUp() override {
    ContactPainterTest::SetUp();
    for (auto [store, suffix] : {std::pair{&g_InvisibleStore, "inv"}, std::pair{&g_VisibleStore, "vis"}}) {
      // The file name joins the owner's number and the suffix, as in "1001inv".
      store->Open((home_.Path() + "/1001" + suffix).c_str(), 1001, 1, 5);
      store->LoadIndex();
    }
    // The entry with number 0 is saved on purpose, so that the test can show it does not make a
    // contact without a number italic.
    for (auto [store, number] : {std::pair{&g_InvisibleStore, 7002u}, std::pair{&g_VisibleStore, 7003u},
                                 std::pair{&g_InvisibleStore, 0u}}) {
      // The kind of the copy has to match the store that it goes into.
      BCContact entry(store == &g_InvisibleStore ? KIND_INVISIBLE_COPY : KIND_VISIBLE_COPY, number);
      ASSERT_NE(store->Save(1, static_cast<std::int32_t>(number), &entry), nullptr);
    }
  }
  void TearDown() override {
    // The stores are global, so they are closed here and do not stay open for the next test. The
    // temporary home still exists at this point, as it goes with the fixture itself.
    g_InvisibleStore.Close();
    g_VisibleStore.Close();
    ContactPainterTest::TearDown();
  }
  testsupport::TempHome home_;
};

TEST_F(ListedNamesTest, ANumberOnTheOwnersInvisibleOrVisibleListIsNamedInItalics) {
  struct Row {
    const char* name;
    DWORD number;
    bool italic;
  };
  // One number from each list, one from neither, and 0, which is plain although it is stored.
  const Row rows[] = {{"on the invisible list", 7002, true},
                      {"on the visible list", 7003, true},
                      {"on neither", 7004, false},
                      {"number 0, though the list holds 0", 0, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Scene scene;
    scene.owner = &owner_;
    // The alias stays "Ann" and the away mark stays unset, so the number alone decides the
    // italics.
    scene.contact.SetNumber(r.number);
    Drawn drawn = Draw(scene);
    ASSERT_EQ(drawn.Texts().size(), 1u);
    EXPECT_EQ(drawn.Texts()[0].italic, r.italic);
    SendMessage(list_, LB_RESETCONTENT, 0, 0);
  }
}

}  // namespace

namespace {

// The same rows on a display of twice the resolution.
class ContactPainterAt192Test : public ContactPainterTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, so that the desktop, the shared fonts and pictures and the
    // windows are all made for 192 dpi.
    platform::SetDisplayDpi(192);
    ContactPainterTest::SetUp();
  }
  void TearDown() override {
    ContactPainterTest::TearDown();
    // The resolution is global, so it goes back to 96 for later tests, once everything made at 192
    // is gone.
    platform::SetDisplayDpi(96);
  }
};

// The 16-pixel picture as drawn at 96 dpi on white.
std::vector<COLORREF> PictureAt96(int index) {
  // Draws on a memory bitmap of the picture's own size, so the result is the undoubled source to
  // compare the screen with.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, kSharedIconSize, kSharedIconSize);
  HBITMAP old = SelectObject(dc, bitmap);
  RECT all{0, 0, kSharedIconSize, kSharedIconSize};
  HBRUSH white = CreateSolidBrush(0xFFFFFF);
  // A white ground turns transparent pixels white, and the comparison skips those.
  FillRect(dc, &all, white);
  DeleteObject(white);
  ImageList_Draw(*GetSharedImageList(), index, dc, 0, 0, ILD_TRANSPARENT);
  // Stored row by row, so pixel (x, y) is at y * kSharedIconSize + x, the way the test below reads
  // it.
  std::vector<COLORREF> pixels;
  for (int y = 0; y < kSharedIconSize; ++y)
    for (int x = 0; x < kSharedIconSize; ++x) pixels.push_back(GetPixel(dc, x, y));
  // A bitmap cannot be deleted properly while it is selected into a DC, so the old one goes back
  // first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

}  // namespace

// At 192 dpi a contact's picture is its 16-pixel picture doubled, pixel for
// pixel, in a row twice as tall, and the name starts after it.
TEST_F(ContactPainterAt192Test, TheRowsPictureIsDoubledAndTheNameFollowsIt) {
  g_CurrentOwner = &owner_;
  Scene scene;
  scene.owner = &owner_;
  // A URL read last and no status flags give exactly one picture, so no overlay covers the pixels
  // compared below.
  scene.contact.m_prevFirstEventKind = EVT_URL;
  Drawn drawn = Draw(scene);
  // These point into drawn.entries, so drawn must stay unchanged while they are used.
  std::vector<const PaintEntry*> pictures;
  for (const PaintEntry& e : drawn.entries)
    if (e.primitive == "ImageList_Draw") pictures.push_back(&e);
  ASSERT_EQ(pictures.size(), 1u);
  const RECT at = pictures[0]->rect;
  const int height = GetRowHeight(&scene.contact);
  // Twice the 20 pixels of a contact row at 96 dpi.
  EXPECT_EQ(height, 40);
  EXPECT_EQ(at.right - at.left, 2 * kSharedIconSize);
  EXPECT_EQ(at.bottom - at.top, 2 * kSharedIconSize);
  EXPECT_GE(at.top, 0);
  EXPECT_LE(at.bottom, height) << "the picture is not cut";
  std::vector<Text> texts = drawn.Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_GE(texts[0].x, at.right + 2) << "the name starts after the picture";

  // The pixels on the screen: each source pixel is a 2 x 2 block.
  std::string path = SnapshotPath("contact-row-192.png");
  // The snapshot is of the list itself, so the row coordinates from the log serve directly as
  // pixel positions in the image.
  ASSERT_TRUE(desktop_->Snapshot(list_, path));
  platform::DibImage image;
  ASSERT_TRUE(platform::ReadPng(path.c_str(), &image));
  // The picture's number comes from the log, so the comparison is with whatever picture the
  // painter chose.
  const int index = std::atoi(pictures[0]->text.c_str());
  const std::vector<COLORREF> source = PictureAt96(index);
  int compared = 0;
  for (int y = 0; y < kSharedIconSize; ++y) {
    for (int x = 0; x < kSharedIconSize; ++x) {
      COLORREF want = source[static_cast<size_t>(y * kSharedIconSize + x)];
      if (want == 0xFFFFFF) continue;  // transparent or white: the background may show
      for (int d = 0; d < 4; ++d) {
        // d counts through the 2 x 2 block: d % 2 is the column and d / 2 the row. Source pixel
        // (3, 2) with d = 3 is read at left + 7, top + 5.
        const int px = at.left + 2 * x + d % 2, py = at.top + 2 * y + d / 2;
        std::uint32_t p = image.pixels[static_cast<size_t>(py * image.width + px)];
        // The image keeps red in bits 16 to 23, whereas a COLORREF has it in the lowest byte, so
        // the channels are repacked before comparing.
        COLORREF got = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        ASSERT_EQ(got, want) << "pixel " << x << "," << y << " block " << d;
      }
      ++compared;
    }
  }
  // White pixels are skipped, so a blank picture would pass the loop without one comparison; this
  // count rules that out.
  EXPECT_GT(compared, 20) << "the picture has pixels of its own";
}
