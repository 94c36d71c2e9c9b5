#pragma once
// Tab 1 of the preferences: how the client meets incoming events (the
// response window, the jump in the list, sounds, sending through the
// server) and, per request kind, whether a request is shown, accepted or
// declined. One sub-page per request kind; the combo box picks the one
// shown inside the frame of the lower group.
#include <array>
#include <memory>

#include "account/BCAccountPage.h"
#include "account/BCEventsSubPages.h"
#include "data/BCWindowRegistry.h"
#include "platform/afx/AfxControls.h"
#include "ui/BCButtons.h"

class BCOwner;

// The setting under DefaultPrefs that names the desktop's sound settings
// program (a command line; none by default, and Configure does nothing).
extern const char kSoundSettingsCommandValue[];

// "All Options": the bits this page sets (the others are kept).
constexpr int OPT_POPUP_RESPONSE = 0x01;
constexpr int OPT_JUMP_TO_EVENT = 0x02;
constexpr int OPT_PLAY_SOUNDS = 0x04;

// The "All Options" the page starts from: a stored value with bits that no
// window defines is not one this program wrote, and gives the default.
int CheckedAllOptions(int stored);

class BCEventsPrefsPage : public BCAccountPage {
 public:
  explicit BCEventsPrefsPage(BCOwner* owner);
  ~BCEventsPrefsPage() override;

  LRESULT QueryPage() override;
  LRESULT CommitPage() override;

  // The combo item shown, and the sub-page of an item (null when none).
  int GetSelection() const { return m_selection; }
  BCEventsSubPage* SubPage(int item) const;
  // Where the sub-pages sit, in the page's client coordinates.
  const RECT& SubPageArea() const { return m_area; }
  int GetIconIndex() const { return m_icon.m_imageIndex; }

 protected:
  BOOL OnInitDialog() override;

  afx_msg void OnKindChanged();
  afx_msg void OnPlaySounds();
  afx_msg void OnConfigure();
  afx_msg LRESULT OnPageLoad(WPARAM, LPARAM);

  DECLARE_MESSAGE_MAP()

 private:
  void ComputeArea();
  void MakeSubPages();
  void LoadChecks();
  // Sends every sub-page the message, the last created first.
  void TellSubPages(UINT message);
  void ShowItem(int item);

  BCOwner* m_owner;
  BCWindowRegistry m_subPages;  // kind: the sub-page's template
  std::array<std::unique_ptr<BCEventsSubPage>, kEventKindCount> m_pageObjects;
  int m_count = 0;
  int m_shown = -1;
  int m_shownBefore = -1;
  int m_selection = -1;
  int m_previousSelection = -1;
  RECT m_area{};
  CComboBox m_kind;
  BCIconStatic m_icon;
};
