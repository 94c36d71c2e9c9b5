/*
 * Reads the search criteria out of dialog controls, checks them and passes them on as requests,
 * and runs the modal windows opened over a found user. A search function refuses bad input with a
 * box before it makes a request, so true means the request was made with waiting as the window for
 * its answers. The modal helpers put the open window's pointer into the caller's slot while it
 * runs and clear it afterwards, which lets the caller know that a window is open.
 */
#include "account/BCSearchChecks.h"

#include "core/BCRequests.h"
#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCListOfData.h"
#include "data/BCUtil.h"
#include "platform/dlg/WinDialogs.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/afx/AfxWnd.h"
#include "resources/ids.h"
#include "ui/BCTextDialog.h"

namespace search {
namespace {

constexpr int kLowestNumber = 1001;
constexpr int kHighestNumber = 2147483646;
constexpr int kMessageLimit = 375;

// An address the mailer can take: no line break or blank inside.
bool PlainAddress(const std::string& address) { return address.find_first_of(" \t\r\n") == std::string::npos; }

}  // namespace

// Text beyond the 255 characters the buffer holds is cut off. For "  ab " first is 2 and the last
// non-blank is 3, so substr(2, 2) gives "ab".
std::string Trimmed(HWND window, int id) {
  char text[256] = "";
  ::GetDlgItemText(window, id, text, sizeof text);
  std::string s = text;
  const auto first = s.find_first_not_of(" \t\r\n");
  // Without this return an empty or all-blank field would call substr with npos, which throws.
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// The 0 becomes false in the bool functions, so a check can show its box and fail in one return.
int Refuse(UINT textId) {
  MessageBoxById(static_cast<int>(textId), 0, MB_OK | MB_ICONSTOP);
  return 0;
}

bool ByNumber(const std::string& typed, CWnd* waiting, HWND box) {
  char digits[64] = "";
  // The range check and the request both take the stripped digits, not the text as typed.
  StripDashes(typed.c_str(), digits, sizeof digits);
  if (!CheckIntegerField(digits, "UIN", kLowestNumber, kHighestNumber, box)) return false;
  RequestSearchByUin(digits, waiting);
  return true;
}

bool ByNames(const std::string& nick, const std::string& first, const std::string& last, CWnd* waiting, HWND box) {
  if (!CheckFieldTextById(nick.c_str(), IDS_INFO_FIELD_NICK, 0, 0, box) ||
      !CheckFieldTextById(last.c_str(), IDS_INFO_FIELD_LAST, 0, 0, box) ||
      !CheckFieldTextById(first.c_str(), IDS_INFO_FIELD_FIRST, 0, 0, box))
    return false;
  // One filled name is enough; the others go out as empty strings.
  if (nick.empty() && first.empty() && last.empty()) return Refuse(IDS_SEARCH_NO_CATEGORY);
  RequestSearchByName(first.c_str(), last.c_str(), nick.c_str(), "", waiting);
  return true;
}

bool ByEmail(const std::string& email, CWnd* waiting, HWND box) {
  // An empty address skips the format check, so that it can reach the refusal for missing criteria
  // below.
  if (!email.empty() && !IsEmailAddress(email.c_str())) return Refuse(IDS_INFO_BAD_EMAIL);
  if (!CheckFieldTextById(email.c_str(), IDS_INFO_FIELD_EMAIL, 0, 0, box)) return false;
  if (email.empty()) return Refuse(IDS_SEARCH_NO_CATEGORY);
  RequestSearchByName("", "", "", email.c_str(), waiting);
  return true;
}

bool InviteAddress(const std::string& email, HWND box) {
  if (email.empty() || !IsEmailAddress(email.c_str()) || !PlainAddress(email)) return Refuse(IDS_INFO_BAD_EMAIL);
  return CheckFieldTextById(email.c_str(), IDS_INFO_FIELD_EMAIL, 0, 0, box) != 0;
}

int RunModalWindow(CWnd* made, UINT templateId, CWnd** slot, const char* what) {
  auto* runModal = UiDialogOps().RunModal;
  if (!made || !runModal) {
    // With no RunModal nobody takes the window over, so it is freed here; deleting null does
    // nothing.
    delete made;
    return least::Say(0, "%s not opened", what);
  }
  *slot = made;
  const int answer = runModal(made, templateId);
  *slot = nullptr;
  return answer;
}

int RunUserDetails(BCContact* user, CWnd** slot) {
  auto* make = AccountOps().MakeUserInfoDialog;
  return RunModalWindow(make ? make(user, 1) : nullptr, IDD_USER_INFO, slot, "user details");
}

int RunMessageWindow(BCContact* user, CWnd** slot) {
  auto* make = MessagingOps().MakeSendMessageDialog;
  return RunModalWindow(make ? make(user, nullptr) : nullptr, IDD_SEND_MESSAGE, slot, "message window");
}

bool EditPersonalMessage(std::string& message, CWnd* parent, CWnd** slot) {
  HWND self = parent->m_hWnd;
  {
    BCTextDialog box(nullptr, kMessageLimit, IDS_PERSONAL_MESSAGE_CAPTION, IDS_PERSONAL_MESSAGE_LABEL, message.c_str(),
                     -1, parent);
    *slot = &box;
    if (box.DoModal() == IDOK && CheckFieldTextById(box.m_text, IDS_PERSONAL_MESSAGE_CAPTION, 0, 0, self))
      message = static_cast<const char*>(box.m_text);
  }
  // The slot may be a member of the parent, as it is in the wizard pages, so it is not written
  // once the parent's window is gone.
  if (!::IsWindow(self)) return false;
  *slot = nullptr;
  return true;
}

bool HasOtherDirectories() {
  return !SearchDirectoryNames(&BCListOfData::ReadSearchDirList, BCListOfData::GetEndListName()).empty();
}

}  // namespace search
