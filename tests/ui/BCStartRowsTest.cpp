// The work of a start on the main window's lists, counted rather than
// timed: the rows the list boxes visit while N contacts load and U saved
// unread events are handed out grows with N + U (times the depth of a
// sorted insertion), never with N x U; the rows the events move end
// where one move per event leaves them; and the list paints when the
// owner's status changes, not at the next tick.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCController.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/BCEventQueues.h"
#include "core/BCNotify.h"
#include "core/CoreFixture.h"
#include "platform/wm/WinPaint.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "platform/ctl/ListBoxRows.h"
#include "platform/display/HeadlessDesktop.h"
#include "support/ScopedOps.h"
#include "ui/BCContactListBox.h"
#include "ui/BCMainWnd.h"
#include "ui/BCMenuItems.h"
#include "ui/BCSharedGdi.h"

namespace {

constexpr DWORD kOwner = 4200;
constexpr DWORD kFirstContact = 100000;
// "All Options": select the row of a new event, move it to the top.
constexpr int kSelectAndMoveRows = 2 | 8;

class StartRows : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ASSERT_TRUE(CreateSharedGdi());
    InitMenuItems();
    BCIntegrationSeamOps services = IntegrationSeamOps();
    services.NotifyOnlineListChange = [](int) {};
    m_services = std::make_unique<ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps>>(services);
  }
  void TearDown() override {
    Close();
    m_services.reset();
    FreeMenuItems();
    DeleteSharedGdi();
    CoreFixture::TearDown();
  }
  void Open(int options) {
    BCOwner* owner = MakeOwner(kOwner);
    owner->m_novice = 0;
    owner->m_allOptions = options;
    m_wnd = std::make_unique<BCMainWnd>();
    ASSERT_TRUE(m_wnd->CreateMain());
    g_MainWnd = m_wnd.get();
    m_wnd->ShowWindow(SW_SHOW);
    m_wnd->MoveWindow(50, 50, 220, 500, TRUE);
    m_desktop.Pump();
  }
  void Close() {
    if (m_wnd && m_wnd->m_hWnd) m_wnd->DestroyWindow();
    m_wnd.reset();
    g_MainWnd = nullptr;
    m_desktop.Pump();
    FreeControllerGlobals();
  }
  // Loads the contacts (offline, as at start) and saves one unread message
  // for every contact of the given numbers, in the order given.
  void LoadContacts(int contacts) {
    for (int i = 0; i < contacts; ++i) {
      auto* contact = new BCContact(KIND_LISTED_OFFLINE, kFirstContact + static_cast<DWORD>(i),
                                    ("user " + std::to_string(i)).c_str());
      InsertContact(contact, 0, 0);
    }
  }
  static void SaveUnread(const std::vector<DWORD>& senders) {
    if (!g_SavedUnreadEvents) g_SavedUnreadEvents = new BCPtrVector;
    // Handed out from the last saved to the first.
    for (auto it = senders.rbegin(); it != senders.rend(); ++it)
      g_SavedUnreadEvents->Add(new BCEventRecord(EVT_MESSAGE, *it, "waiting"));
  }
  // Rows visited by one start: the contacts load, the events are handed
  // out, the window paints.
  long long StartVisits(int contacts, int unread) {
    Open(kSelectAndMoveRows);
    const long long before = platform::ctl::ListBoxWorkDone().visited;
    LoadContacts(contacts);
    std::vector<DWORD> senders;
    for (int i = 0; i < unread; ++i) senders.push_back(kFirstContact + static_cast<DWORD>((i * 7919) % contacts));
    SaveUnread(senders);
    DeliverSavedUnreadEvents();
    m_desktop.Pump();
    const long long visited = platform::ctl::ListBoxWorkDone().visited - before;
    Close();
    return visited;
  }
  static std::vector<DWORD> Numbers(const BCUserListBox* list) {
    std::vector<DWORD> numbers;
    for (int i = 0; list && i < list->GetCount(); ++i) {
      BCListItem* item = list->ItemAt(i);
      if (item->m_tag == TAG_USER) numbers.push_back(static_cast<BCContact*>(item)->m_number);
    }
    return numbers;
  }

  platform::HeadlessDesktop m_desktop;
  std::unique_ptr<BCMainWnd> m_wnd;
  std::unique_ptr<ScopedOps<BCIntegrationSeamOps, InstallIntegrationSeamOps>> m_services;
};

}  // namespace

TEST_F(StartRows, RowsVisitedGrowWithContactsPlusEventsNotTheirProduct) {
  struct Size {
    int contacts, unread;
  };
  const Size small{500, 150}, large{2000, 600};
  const long long few = StartVisits(small.contacts, small.unread);
  const long long many = StartVisits(large.contacts, large.unread);
  // A sorted insertion reads about log2(n) rows; one visit per row per
  // event would be N x U.
  auto bound = [](const Size& s) {
    const double n = s.contacts + s.unread;
    return static_cast<long long>(8 * n * std::log2(n));
  };
  EXPECT_LT(few, bound(small)) << few;
  EXPECT_LT(many, bound(large)) << many;
  // Four times the contacts and events: about 4.9 times the rows at
  // n log n, 16 times at N x U.
  EXPECT_LT(many, few * 6) << few << " then " << many;
}

TEST_F(StartRows, SavedEventsLeaveTheRowsWhereOneMovePerEventWould) {
  Open(kSelectAndMoveRows);
  LoadContacts(8);
  const DWORD c = kFirstContact;
  // Contact 3 twice: his last event counts; 6 and 1 once each.
  SaveUnread({c + 3, c + 6, c + 3, c + 1});
  DeliverSavedUnreadEvents();
  m_desktop.Pump();
  const std::vector<DWORD> expected{c + 1, c + 3, c + 6, c + 7, c + 5, c + 4, c + 2, c + 0};
  EXPECT_EQ(Numbers(m_wnd->GetAllList()), expected);
  EXPECT_EQ(m_wnd->GetAllList()->GetSelectedContact(), FindListedContact(c + 1)) << "the last event's row";
}

TEST_F(StartRows, TheListWaitsToBePaintedOnceTheStatusChanges) {
  Open(0);
  LoadContacts(3);
  HWND list = m_wnd->GetAllList()->m_hWnd;
  const struct {
    int code;
    bool repaints;
  } steps[] = {{2, true}, {1, true}, {1, false}, {0, true}};
  for (const auto& step : steps) {
    m_desktop.Pump();
    RECT waiting{};
    ASSERT_FALSE(GetUpdateRect(list, &waiting, FALSE));
    mainwnd::ShowStatus(step.code);
    EXPECT_EQ(GetUpdateRect(list, &waiting, FALSE) != FALSE, step.repaints) << step.code;
  }
}
