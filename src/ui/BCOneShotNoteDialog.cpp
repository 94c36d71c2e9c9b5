/*
 * Maps a notice kind to the preference that governs it and, on OK, writes the state of the
 * do-not-show-again box into that preference of the current owner before closing.
 */
#include "ui/BCOneShotNoteDialog.h"

#include "data/BCControllerState.h"
#include "data/BCOwner.h"

namespace {

struct NoticeRow {
  int kind;
  BCWarning warning;
};

constexpr NoticeRow kNotices[] = {
    {2042, WARN_LEFT_BUTTON},   {2043, WARN_RUN_TWICE},      {2044, WARN_LAST_STATUS},
    {2048, WARN_DIAL},          {2049, WARN_REMINDER},       {2050, WARN_INVISIBLE_PU},
    {2051, WARN_VISIBLE},       {2052, WARN_BOOKMARK},       {2053, WARN_RANDOM},
    {2056, WARN_ADD_TO_BOOKMARK}, {2057, WARN_ADD_TO_REMINDER}, {2058, WARN_RETRIEVE_LOCATIONS},
    {2060, WARN_EXT},
};

}  // namespace

// A kind without a row in kNotices falls back to WARN_INVISIBLE: 2049 gives WARN_REMINDER, 2045
// gives WARN_INVISIBLE.
BCWarning NoticeWarning(int noticeKind) {
  for (const NoticeRow& row : kNotices)
    if (row.kind == noticeKind) return row.warning;
  return WARN_INVISIBLE;
}

BCOneShotNoteDialog::BCOneShotNoteDialog(BCContact* context, int noticeKind, UINT captionId, UINT textId,
                                         int iconIndex, CWnd* parent)
    : BCWarningDialog(context, captionId, textId, iconIndex, 0, FALSE, TRUE, parent), m_noticeKind(noticeKind) {}

void BCOneShotNoteDialog::OnOK() {
  // Must precede the save, which reads m_dontShowAgain: a ticked box saves 0, a clear one 1. With
  // no current owner nothing is saved, yet the dialog closes.
  UpdateData(TRUE);
  // The notes are the current owner's even when another record holds them.
  if (BCOwner* owner = g_CurrentOwner) owner->SaveWarning(NoticeWarning(m_noticeKind), m_dontShowAgain ? 0 : 1);
  BCDialog::OnClose();
}
