#pragma once
// Messages of the search and future-users wizards (the account block,
// search wizards' part).
#include "platform/kernel/WinTypes.h"

enum : UINT {
  // To a wizard, sent by its progress page's Retry: lParam the page that
  // started the search, which sends it again. Also to that page.
  WM_START_SEARCH = WM_USER + 0x12D0,
  // To a wizard: lParam the Next button's new caption (a text the sender
  // keeps).
  WM_WIZARD_SET_NEXT_TEXT = WM_USER + 0x12D1,
};
