// Opening the phone-book window over 5,000 contacts in 200 folders (the
// tree file read, the folders and contacts found again, every item put into
// the tree view with its node) against filling a bare tree view with the
// same 5,201 items and their texts directly, in the same run. Prints the
// time per item and the ratio.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BenchDesktop.h"
#include "BenchLine.h"
#include "core/BCAddressBook.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "phone/BCPhoneFrame.h"
#include "platform/ctl/WinTreeView.h"
#include "ui/BCSharedGdi.h"

namespace {

constexpr int kFolders = 200;
constexpr int kPerFolder = 25;
// One root, 200 folders and 200 x 25 = 5,000 contacts make 5,201. Both benchmarks divide by this
// count, so both have to put exactly that many items in.
constexpr int kItems = 1 + kFolders + kFolders * kPerFolder;
constexpr char kParentClass[] = "ZelBenchTreeParent";

// The figures the benchmarks leave for main, by name. The library may run a benchmark function
// more than once while it settles on an iteration count; each run overwrites its entry, so main
// sees the last one.
std::map<std::string, double>& NsPerItem() {
  static std::map<std::string, double> m;
  return m;
}

LRESULT CALLBACK Parent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(hwnd, message, wParam, lParam);
}

std::string FolderName(int f) { return "Folder " + std::to_string(f); }

// The owner, his contacts and a tree file that puts 25 of them in each of
// 200 folders.
platform::HeadlessDesktop& Desktop() {
  // Built on the first call, whichever benchmark makes it, and kept until the process ends; later
  // calls get the same desktop and the same contacts.
  static platform::HeadlessDesktop* desktop = [] {
    platform::HeadlessDesktop* made = &bench::ControlsDesktop(kParentClass, Parent);
    CreateSharedGdi();
    char folder[] = "/tmp/zel-bench-phonebook-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so folder has to be a writable array. The
    // database folder is set before the tree is saved below.
    if (mkdtemp(folder)) std::snprintf(g_DatabaseFolder, sizeof g_DatabaseFolder, "%s", folder);
    g_CurrentOwner = new BCOwner(1001);
    g_CurrentOwner->SetNick("Olga");
    for (int i = 0; i < kFolders * kPerFolder; ++i) {
      auto* c = new BCContact(KIND_LISTED_OFFLINE, 100000 + static_cast<DWORD>(i));
      // 7919 has no factor in common with 5,000, so the numbers 0 to 4999 each come up once but
      // out of order: contacts 1, 2 and 3 are named 2919, 838 and 3757.
      c->SetNick(("Contact " + std::to_string((i * 7919) % (kFolders * kPerFolder))).c_str());
      g_Contacts.Add(c);
    }
    FreeAddressBookTree(&g_AddressBookTree);
    g_AddressBookTree.m_id = kAddressBookRootId;
    g_AddressBookTree.m_expanded = 1;
    BCAddressBookNode* lastFolder = nullptr;
    for (int f = 0; f < kFolders; ++f) {
      auto* node = new BCAddressBookNode;
      node->m_id = kAddressBookFirstFolderId + f;
      // The folder added just before goes along as the second argument, null for the first one;
      // the entries below are chained the same way.
      g_AddressBookTree.InsertChild(node, lastFolder);
      lastFolder = node;
      BCAddressBookNode* last = nullptr;
      for (int i = 0; i < kPerFolder; ++i) {
        auto* entry = new BCAddressBookNode;
        // The ids repeat those given to the contacts above: folder 2, entry 3 is 100000 + 2 * 25 +
        // 3 = 100053, the contact made at i = 53. An id without a contact would leave the entry
        // with nothing to find.
        entry->m_id = 100000 + f * kPerFolder + i;
        node->InsertChild(entry, last);
        last = entry;
      }
    }
    SaveAddressBookTree();
    // Once saved, the tree in memory is dropped, so that an opening has to start from the file.
    FreeAddressBookTree(&g_AddressBookTree);
    return made;
  }();
  return *desktop;
}

// The folder records the owner database would give.
void LoadFolders() {
  // The ids have to equal those of the tree's root and folder nodes, since they are what ties a
  // name to a node.
  g_AddressBookFolders.Add(new BCGroupItem(kAddressBookRootId, "Olga's Address Book"));
  for (int f = 0; f < kFolders; ++f)
    g_AddressBookFolders.Add(new BCGroupItem(kAddressBookFirstFolderId + f, FolderName(f).c_str()));
}

void OpenPhoneBook(benchmark::State& state) {
  platform::HeadlessDesktop& desktop = Desktop();
  double ns = 0;
  long rounds = 0;
  for (auto _ : state) {
    // Filled again for each round, before the clock starts, so making the records is not counted.
    LoadFolders();
    auto t0 = std::chrono::steady_clock::now();
    CWnd* frame = OpenAddressBookWindow(&g_Contacts, 0);
    // Messages the opening left in the queue are handled inside the measured time; the closing
    // below falls outside it.
    desktop.Pump();
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    ++rounds;
    if (frame) frame->SendMessage(WM_CLOSE);
    desktop.Pump();
  }
  // Total over rounds, then over items: 10,402,000 ns in 2 rounds is 5,201,000 ns a round and
  // 1,000 ns an item. The key must match the one main reads.
  NsPerItem()["phone book"] = ns / static_cast<double>(rounds) / kItems;
}

void FillTreeDirectly(benchmark::State& state) {
  platform::HeadlessDesktop& desktop = Desktop();
  // Texts are collected ahead of the loop, so that the baseline times the tree view and not the
  // name lookups.
  std::vector<std::string> names;
  for (int i = 0; i < g_Contacts.GetCount(); ++i)
    names.emplace_back(static_cast<BCContact*>(g_Contacts.GetAt(i))->GetDisplayName());
  double ns = 0;
  long rounds = 0;
  for (auto _ : state) {
    HWND parent = CreateWindowEx(0, kParentClass, "", WS_POPUP | WS_VISIBLE, 10, 10, 490, 290, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND tree = CreateWindowEx(0, WC_TREEVIEW, "", WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES,
                               0, 0, 120, 290, parent, nullptr, nullptr, nullptr);
    desktop.Pump();
    auto t0 = std::chrono::steady_clock::now();
    TVINSERTSTRUCT insert{};
    insert.hParent = TVI_ROOT;
    // Appending at the end keeps the items in order without passing the previous handle, and holds
    // for every insertion below.
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<char*>("Olga's Address Book");
    HTREEITEM root = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
    for (int f = 0; f < kFolders; ++f) {
      const std::string folder = FolderName(f);
      // insert is reused throughout, and the contacts loop leaves hParent at the previous folder,
      // so it goes back to the root here.
      insert.hParent = root;
      insert.item.pszText = const_cast<char*>(folder.c_str());
      HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert)));
      for (int i = 0; i < kPerFolder; ++i) {
        insert.hParent = item;
        insert.item.pszText = const_cast<char*>(names[static_cast<size_t>(f * kPerFolder + i)].c_str());
        SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&insert));
      }
    }
    // Only the root is expanded, as only the root is marked expanded in the saved tree.
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    desktop.Pump();
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    ++rounds;
    // Destroying the parent takes its child tree view along, so the next round starts with an
    // empty one.
    DestroyWindow(parent);
    desktop.Pump();
  }
  NsPerItem()["tree view"] = ns / static_cast<double>(rounds) / kItems;
}

BENCHMARK(OpenPhoneBook)->Unit(benchmark::kMillisecond);
BENCHMARK(FillTreeDirectly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  auto& m = NsPerItem();
  const double ours = m["phone book"], base = m["tree view"];
  // A benchmark that did not run, as under a filter, leaves its entry at 0; the ratio is then
  // reported as 0 instead of dividing by it.
  if (base > 0)
    std::printf("phone book: %.0f ns per item over %d items, %.2fx filling a tree view directly\n", ours, kItems,
                ours / base);
  bench::ReportLine("phone_book", ours, base, base > 0 ? ours / base : 0, "ns");
  return 0;
}
