/*
 * Edits the tone, pause and break times of a phone location and plays a test with them.
 * OnInitDialog fills the boxes from the page or from a preset, OnPlay uses what the boxes hold,
 * and OnOK writes them back to the page. The page and owner are used through plain pointers and
 * must outlive the dialog.
 */
#include "phone/BCCustomDtmfDialog.h"

#include <cstdlib>
#include <string>

#include "data/BCOwner.h"
#include "phone/BCPhoneLocationsPage.h"
#include "phone/BCToneDialing.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"

namespace {

void EnableItem(HWND dialog, int id, bool on) { ::EnableWindow(::GetDlgItem(dialog, id), on ? TRUE : FALSE); }

constexpr DWORD kHelpId = 14;
constexpr char kLongPauseChar[] = "Pause Character has more than one character!";

}  // namespace

BEGIN_MESSAGE_MAP(BCCustomDtmfDialog, BCDialog)
  ON_COMMAND(IDC_DTMF_PLAY, OnPlay)
END_MESSAGE_MAP()

BCCustomDtmfDialog::BCCustomDtmfDialog(BCPhoneLocationsPage* page, BCOwner* owner, int preset, CWnd* parent)
    : BCDialog(nullptr, IDD_CUSTOM_DTMF, nullptr, nullptr, kHelpId, parent),
      m_page(page),
      m_owner(owner),
      m_preset(preset) {}

BOOL BCCustomDtmfDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  // Only the custom choice shows the page's own times and lets them be edited; a preset's times
  // are shown in disabled boxes.
  const bool custom = m_preset == PRESET_CUSTOM;
  const BCToneTiming timing =
      custom ? BCToneTiming{m_page->m_toneTime, m_page->m_breakTime, m_page->m_pauseTime} : PresetTiming(m_preset, *m_owner);
  SetDlgItemText(IDC_DTMF_TONE, std::to_string(timing.tone).c_str());
  SetDlgItemText(IDC_DTMF_PAUSE, std::to_string(timing.pause).c_str());
  SetDlgItemText(IDC_DTMF_BREAK, std::to_string(timing.breakTime).c_str());
  for (int id : {IDC_DTMF_TONE, IDC_DTMF_PAUSE, IDC_DTMF_BREAK})
    EnableItem(m_hWnd, id, custom);
  SetDlgItemText(IDC_DTMF_PAUSE_CHAR, m_page->m_pauseChar.c_str());
  return TRUE;
}

// atoi reads leading digits, so "70ms" gives 70, and text without a number gives 0.
int BCCustomDtmfDialog::Number(int id) const {
  CString text;
  GetDlgItemText(id, text);
  return std::atoi(text);
}

// Tests the values on screen without storing them in the page.
void BCCustomDtmfDialog::OnPlay() {
  CString number, pauseChar;
  GetDlgItemText(IDC_DTMF_TEST_NUMBER, number);
  GetDlgItemText(IDC_DTMF_PAUSE_CHAR, pauseChar);
  StartToneTest(number, Number(IDC_DTMF_BREAK), Number(IDC_DTMF_TONE), Number(IDC_DTMF_PAUSE), pauseChar);
}

void BCCustomDtmfDialog::OnOK() {
  // Disabled boxes are read as well, so confirming a preset copies its times into the page.
  m_page->m_toneTime = Number(IDC_DTMF_TONE);
  m_page->m_pauseTime = Number(IDC_DTMF_PAUSE);
  m_page->m_breakTime = Number(IDC_DTMF_BREAK);
  CString pauseChar;
  GetDlgItemText(IDC_DTMF_PAUSE_CHAR, pauseChar);
  // An empty text is accepted. A longer one brings up the message and leaves the stored character
  // unchanged, while the times are kept and the dialog still closes.
  if (pauseChar.GetLength() <= 1)
    m_page->m_pauseChar = static_cast<const char*>(pauseChar);
  else
    MessageBox(m_hWnd, kLongPauseChar, nullptr, MB_OK | MB_ICONSTOP);
  EndDialog(IDOK);
}
