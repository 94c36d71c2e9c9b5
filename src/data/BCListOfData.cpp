#include "data/BCListOfData.h"

#include "platform/afx/AfxGdi.h"
#include "platform/afx/AfxThread.h"

namespace {
const char* const kSearchDirs[] = {"ZEL White Pages", "ZEL People Finder"};
const char kEndOfList[] = "@@END@@";

// The web links: caption, address and the colour of the picture.
struct Link {
  const char* caption;
  const char* address;
  COLORREF colour;
};
const Link kLinks[] = {
    {"ZEL Community", "https://community.zel.example/", RGB(0, 128, 0)},
    {"ZEL Daily News", "https://news.zel.example/", RGB(0, 64, 192)},
    {"ZEL Downloads", "https://download.zel.example/", RGB(192, 96, 0)},
};
constexpr int kLinkCount = sizeof kLinks / sizeof kLinks[0];

// A block of command ids of its own: above the numbered ranges of the
// menus (33138 + i and the others) and below the class library's.
constexpr UINT kLinkHeading = 34899;
constexpr UINT kFirstLink = 34900;
constexpr UINT kLastLink = 34949;
static_assert(kFirstLink + kLinkCount - 1 <= kLastLink);

const char kModuleTag = 0;
CImageList* g_linkImages = nullptr;

// Each picture: a disc of the link's colour on the mask colour.
bool DrawLinkPictures(CImageList* images) {
  constexpr COLORREF kMask = RGB(255, 0, 255);
  CDC dc;
  dc.Attach(CreateCompatibleDC(nullptr));
  CBitmap bitmap;
  bitmap.CreateBitmap(16 * kLinkCount, 16, 1, 32, nullptr);
  if (!dc.GetSafeHdc() || !bitmap.GetSafeHandle()) return false;
  CBitmap* old = dc.SelectObject(&bitmap);
  dc.FillSolidRect(0, 0, 16 * kLinkCount, 16, kMask);
  for (int i = 0; i < kLinkCount; ++i) {
    CBrush fill(kLinks[i].colour);
    CPen edge(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush* oldBrush = dc.SelectObject(&fill);
    CPen* oldPen = dc.SelectObject(&edge);
    RECT disc{16 * i + 1, 1, 16 * i + 15, 15};
    dc.Ellipse(&disc);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
  }
  dc.SelectObject(old);
  return images->Add(&bitmap, kMask) >= 0;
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

int BCMenuConectedToURL::GetNumberOfMenus() { return kLinkCount; }
const char* BCMenuConectedToURL::GetSeperatorName() { return "ZEL on the Web"; }
const char* BCMenuConectedToURL::GetMenuURLName(int i) { return i >= 0 && i < kLinkCount ? kLinks[i].caption : nullptr; }
const char* BCMenuConectedToURL::GetDirWWW(int i) { return i >= 0 && i < kLinkCount ? kLinks[i].address : nullptr; }

bool BCMenuSystemIconsLoad::LoadImages() {
  if (g_linkImages) return true;
  auto* images = new CImageList;
  if (!images->Create(16, 16, ILC_MASK | ILC_COLOR24, kLinkCount, 1) || !DrawLinkPictures(images)) {
    delete images;
    return false;
  }
  g_linkImages = images;
  return true;
}

void BCMenuSystemIconsLoad::FreeImages() {
  delete g_linkImages;
  g_linkImages = nullptr;
}

BCLibraryResources::BCLibraryResources() : m_noted(AfxGetResourceHandle()) { LoadResource(); }
BCLibraryResources::~BCLibraryResources() { AfxSetResourceHandle(m_noted); }
