#include "core/BCOwnerWindowSteps.h"

#include "core/BCOwners.h"
#include "core/seams/BCMainWindowSeam.h"
#include "data/BCContact.h"
#include "data/BCPrefs.h"

namespace {
// The owner part that holds the tips state.
constexpr int kTipsPart = 16;
}  // namespace

void RefreshWorkModeButton() { mainwnd::UpdateModeItems(); }

void CloseOwnerWindowAndSave(BCContact* record, CWnd* window) {
  AppendNewTips();
  if (record) record->m_windows.CloseWindowEntry(window);
  SaveOwnerPart(kTipsPart);
}
