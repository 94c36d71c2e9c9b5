/*
 * Serves fixed texts and addresses from constant tables and keeps the link pictures in one global
 * image list. The indexed lookups check their range, so a caller can walk a table until the end
 * marker or null comes back. The link table sets the menu count and the number of pictures
 * expected. The image list getter gives null before a successful load and again after the list is
 * freed.
 */
#include "data/BCListOfData.h"

#include "platform/afx/AfxGdi.h"
#include "platform/afx/AfxThread.h"
#include "resources/ids.h"

namespace {
const char* const kSearchDirs[] = {"ZEL White Pages", "ZEL People Finder"};
const char* const kSearchDirPages[] = {"https://whitepages.zel.example/search", "https://people.zel.example/find"};
// Both arrays hold pointers, so equal sizes in bytes mean equal counts; a directory added without
// its page stops the build.
static_assert(sizeof kSearchDirs == sizeof kSearchDirPages);
// A negative index gets this marker too, not just one past the last directory.
const char kEndOfList[] = "@@END@@";

// The web links: caption and address; picture i of IDB_WEB_LINKS shows link i.
struct Link {
  const char* caption;
  const char* address;
};
const Link kLinks[] = {
    {"ZEL Community", "https://community.zel.example/"},
    {"ZEL Daily News", "https://news.zel.example/"},
    {"ZEL Downloads", "https://download.zel.example/"},
};
constexpr int kLinkCount = sizeof kLinks / sizeof kLinks[0];

// A block of command ids of its own: above the numbered ranges of the
// menus (33138 + i and the others) and below the class library's.
constexpr UINT kLinkHeading = 34899;
constexpr UINT kFirstLink = 34900;
constexpr UINT kLastLink = 34949;
// Three links use the ids 34900 to 34902. The range holds 50, and a 51st link would stop the
// build.
static_assert(kFirstLink + kLinkCount - 1 <= kLastLink);

// Only its address matters: it gives the library a handle value that no other object in the
// process shares.
const char kModuleTag = 0;
CImageList* g_linkImages = nullptr;

bool AddLinkPictures(CImageList* images) {
  constexpr COLORREF kMask = RGB(255, 0, 255);
  CBitmap bitmap;
  // The count must match exactly: a bitmap that splits into more or fewer pictures than there are
  // links would put pictures beside the wrong captions.
  return bitmap.LoadBitmap(IDB_WEB_LINKS) && images->Add(&bitmap, kMask) >= 0 &&
         images->GetImageCount() == kLinkCount;
}
}  // namespace

const char* GetDllVersionName() { return "1.0"; }

UINT GetMenuSystemStart() { return kFirstLink; }
UINT GetMenuSystemEnd() { return kLastLink; }
UINT GetMenuSystemSeperator() { return kLinkHeading; }

HINSTANCE GetMenuDataModule() { return reinterpret_cast<HINSTANCE>(const_cast<char*>(&kModuleTag)); }
void LoadResource() { AfxSetResourceHandle(GetMenuDataModule()); }

CImageList* GetiIconsImageList() { return g_linkImages; }

const char* BCListOfData::GetPopAddressName() { return "pop.mail.zel.example"; }

const char* BCListOfData::ReadSearchDirList(int i) {
  constexpr int count = sizeof kSearchDirs / sizeof kSearchDirs[0];
  return i >= 0 && i < count ? kSearchDirs[i] : kEndOfList;
}

const char* BCListOfData::GetEndListName() { return kEndOfList; }

const char* BCListOfData::ReadSearchDirListWWW(int i) {
  constexpr int count = sizeof kSearchDirPages / sizeof kSearchDirPages[0];
  return i >= 0 && i < count ? kSearchDirPages[i] : nullptr;
}

const char* BCListOfData::DirectoryName() { return "ZEL Global Directory"; }
const char* BCListOfData::OpenDirectorySearchURL() { return "https://directory.zel.example/search"; }

int BCMenuConectedToURL::GetNumberOfMenus() { return kLinkCount; }
const char* BCMenuConectedToURL::GetSeperatorName() { return "ZEL on the Web"; }
const char* BCMenuConectedToURL::GetMenuURLName(int i) { return i >= 0 && i < kLinkCount ? kLinks[i].caption : nullptr; }
const char* BCMenuConectedToURL::GetDirWWW(int i) { return i >= 0 && i < kLinkCount ? kLinks[i].address : nullptr; }

bool BCMenuSystemIconsLoad::LoadImages() {
  if (g_linkImages) return true;
  auto* images = new CImageList;
  if (!images->Create(16, 16, ILC_MASK | ILC_COLOR24, kLinkCount, 1) || !AddLinkPictures(images)) {
    delete images;
    return false;
  }
  // Set only when every picture is in, so a failed load leaves the global null and the next call
  // tries again.
  g_linkImages = images;
  return true;
}

void BCMenuSystemIconsLoad::FreeImages() {
  delete g_linkImages;
  g_linkImages = nullptr;
}

// The initializer runs before the body, so the old handle is noted before LoadResource replaces
// it. Nested guards must end in reverse order, or an inner handle comes back last.
BCLibraryResources::BCLibraryResources() : m_noted(AfxGetResourceHandle()) { LoadResource(); }
BCLibraryResources::~BCLibraryResources() { AfxSetResourceHandle(m_noted); }
