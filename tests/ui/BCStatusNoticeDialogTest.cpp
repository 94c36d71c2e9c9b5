// Return in a contact's status notice, with the focus where the notice
// puts it (its read-only text): the first button when it can be used, else
// OK.
#include <gtest/gtest.h>

#include "data/BCContact.h"
#include "platform/dlg/WinDialogs.h"
#include "resources/ids.h"
#include "ui/BCStatusNoticeDialog.h"
#include "SmallDialogsFixture.h"

namespace {

using StatusNotice = smalldialogstest::Fixture;

TEST_F(StatusNotice, ReturnInTheTextPressesTheFirstButtonWhenUsableElseOk) {
  struct Row {
    const char* name;
    int button1Enabled;
    INT_PTR result;
  } rows[] = {
      {"a message: no leaving one, OK", 0, 0},
      {"another event: leave a message", 1, 1},
  };
  BCContact contact(KIND_LISTED_ONLINE, 7001, "Bob");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BCStatusNoticeDialog notice(&contact, "Back at noon", 24, 61443, 61442, 61441, 0, 61444, row.button1Enabled, 1,
                                nullptr);
    m_desktop->OnModal(IDD_STATUS_NOTICE, [&](HWND d) {
      EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_STATUS_TEXT)) << "the text has the focus";
      m_desktop->Key(VK_RETURN);
    });
    EXPECT_EQ(notice.DoModal(), row.result);
  }
  EXPECT_EQ(m_desktop->UnexpectedModals(), 0);
}

}  // namespace
