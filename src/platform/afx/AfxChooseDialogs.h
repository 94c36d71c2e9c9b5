/*
 * Each class keeps the chooser's structure as a member: the constructor fills it, DoModal runs the
 * chooser on it, and the getters read the result from it afterwards.
 */
#pragma once
// CColorDialog and CFontDialog over the colour and font choosers of ours.
#include "platform/afx/AfxDialog.h"
#include "platform/dlg/WinChooseDialogs.h"

class CColorDialog : public CDialog {
 public:
  explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  COLORREF GetColor() const { return m_cc.rgbResult; }
  CHOOSECOLOR m_cc{};

 private:
  // The chooser reaches this through lpCustColors, so custom colours last as long as this object.
  COLORREF m_custom[16] = {};
};

class CFontDialog : public CDialog {
 public:
  explicit CFontDialog(const LOGFONT* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                       HDC printer = nullptr, CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  CString GetFaceName() const { return CString(m_lf.lfFaceName); }
  int GetSize() const { return m_cf.iPointSize; }  // tenths of a point
  void GetCurrentFont(LPLOGFONT font) const { *font = m_lf; }
  // The limit is 700, so a semi-bold weight of 600 is not bold.
  BOOL IsBold() const { return m_lf.lfWeight >= FW_BOLD; }
  BOOL IsItalic() const { return m_lf.lfItalic != 0; }
  CHOOSEFONT m_cf{};
  LOGFONT m_lf{};
};
