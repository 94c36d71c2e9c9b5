#include "data/BCListOfData.h"

namespace {
const char* const kSearchDirs[] = {"ZEL White Pages", "ZEL People Finder"};
const char kEndOfList[] = "@@END@@";
}  // namespace

const char* GetDllVersionName() { return "1.0"; }

const char* BCListOfData::GetPopAddressName() { return "pop.mail.zel.example"; }

const char* BCListOfData::ReadSearchDirList(int i) {
  constexpr int count = sizeof kSearchDirs / sizeof kSearchDirs[0];
  return i >= 0 && i < count ? kSearchDirs[i] : kEndOfList;
}

const char* BCListOfData::GetEndListName() { return kEndOfList; }
