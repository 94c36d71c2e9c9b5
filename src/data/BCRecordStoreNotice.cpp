// The record store's notices: shown once for each store that could not be
// read or written, and once for each load that met unreadable records.
#include <cstdio>
#include <string>

#include "data/BCRecordStore.h"
#include "data/BCUtil.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/res/WinResources.h"

namespace {

void Show(const std::string& text) { MessageBox(nullptr, text.c_str(), GetAppName(), MB_OK | MB_ICONEXCLAMATION); }

std::string Format(UINT textId, const char* first, const char* second) {
  char pattern[512];
  if (LoadString(nullptr, textId, pattern, sizeof pattern) <= 0) return first ? first : "";
  std::string text;
  // The texts take plain %s and %d places, filled in order.
  const char* args[] = {first, second};
  int next = 0;
  for (const char* p = pattern; *p; ++p) {
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'd') && next < 2) {
      text += args[next++] ? args[next - 1] : "";
      ++p;
    } else {
      text += *p;
    }
  }
  return text;
}

}  // namespace

void ReportStoreNotice(UINT textId, const char* path, const char* aside) {
  Show(Format(textId, path ? path : "", aside ? aside : ""));
}

void ReportUnreadableRecords(const BCRecordStore& store, int count) {
  if (count <= 0) return;
  std::string number = std::to_string(count);
  const char* path = store.GetDataPath() ? store.GetDataPath() : "";
  Show(Format(kTextUnreadableRecords, number.c_str(), path));
}
