// The registration's progress page on the headless desktop, given the
// answers the core posts to it: the trial port and its restore, the
// log-in's answers (only an accepted one goes on), cut and unknown replies
// of the owner's information, and the abort that keeps the wizard open.
#include <gtest/gtest.h>

#include <memory>

#include "account/BCAccountMessages.h"
#include "account/BCRegisterProgressPage.h"
#include "account/BCRegistrationWizard.h"
#include "account/WizardFixture.h"
#include "core/BCLoginFlow.h"
#include "core/BCRequests.h"
#include "core/BCResults.h"
#include "data/BCNumberedRecords.h"
#include "data/BCPacket.h"

namespace {

using accounttest::WizardFixture;

constexpr int kOwnPort = 4321;
constexpr int kTrialPort = 53;

class ProgressPageTest : public WizardFixture {
 protected:
  void SetUp() override {
    WizardFixture::SetUp();
    m_owner.m_servers.Add(new BCServerEntry("127.0.0.1", kOwnPort, -1));
    m_wizard = new BCRegistrationWizard(&m_owner, 20);
    m_w = Show(m_wizard, IDD_REGISTRATION_WIZARD);
    ASSERT_TRUE(m_w);
    // The existing-number page starts the record afresh; then these.
    m_owner.SetNick("Keep");
    m_owner.SetCity("Kept City");
    m_wizard->ShowPage(118);
    m_page = static_cast<BCRegisterProgressPage*>(m_wizard->FindPage(118));
  }
  void TearDown() override {
    DestroyWindow(m_w);  // the owner is the test's: no registration to finish
    m_desktop->Pump();
    WizardFixture::TearDown();
  }
  // As a run that got as far as the request.
  void Busy() {
    m_page->m_busy = 1;
    m_page->m_existing = 1;
    m_page->m_entryPort = kOwnPort;
  }
  // The reply posted; whether the details box opened (it is closed).
  bool Answer(UINT message, WPARAM code, LPARAM lParam) {
    // One handler waits for the next box at any time.
    if (!m_waiting) {
      m_waiting = true;
      m_desktop->OnModal(IDD_LINK_TEXT, [this](HWND box) {
        m_waiting = false;
        ++m_boxes;
        PostMessage(box, WM_COMMAND, IDCANCEL, 0);
      });
    }
    const int before = m_boxes;
    PostMessage(m_page->m_hWnd, message, code, lParam);
    m_desktop->Pump();
    return m_boxes > before;
  }
  std::string Status() const { return TextOf(m_w, 118, 1006); }
  int Port() const { return m_owner.m_servers.GetEntry(0)->m_port; }

  BCRegistrationWizard* m_wizard = nullptr;
  BCRegisterProgressPage* m_page = nullptr;
  HWND m_w = nullptr;
  bool m_waiting = false;
  int m_boxes = 0;
};

// The restore puts back the entry's own port, not the default server's.
TEST_F(ProgressPageTest, TheTrialPortComesBackAsTheEntryHadIt) {
  const struct { int own, trial; } rows[] = {{kOwnPort, kTrialPort}, {kTrialPort, 0}};
  for (auto [own, trial] : rows) {
    m_owner.m_servers.GetEntry(0)->m_port = own;
    m_page->m_entryPort = own;
    m_page->SetTrialPort(0);
    EXPECT_EQ(Port(), trial ? trial : g_DefaultServerPort) << own;
    m_page->SetTrialPort(1);
    EXPECT_EQ(Port(), own);
  }
}

struct LoginRow {
  const char* name;
  WPARAM code;
  LPARAM answer;
  const char* status;
  bool box;
};

TEST_F(ProgressPageTest, ALogInAnswerOtherThanAcceptedIsAFailure) {
  const LoginRow rows[] = {
      {"time-out", RESULT_TIMEOUT, 0, "An error occurred (error #101).", true},
      {"not connected", RESULT_NO_SESSION, 0, "There is no connection to the network.", true},
      {"lost", RESULT_CONNECTION_LOST, 0, "Cannot connect to the ZEL server.", true},
      {"wrong password", RESULT_DONE, 1, "Password Error", false},
      {"busy", RESULT_DONE, 2, "Already Exists", false},
      {"made-up answer", RESULT_DONE, 7, "Failure", true},
      {"made-up code", 77, 0, "", true},
  };
  for (const LoginRow& row : rows) {
    SCOPED_TRACE(row.name);
    Busy();
    m_owner.m_servers.GetEntry(0)->m_port = kTrialPort;  // as on the third attempt
    EXPECT_EQ(Answer(WM_LOGIN_REPLY, row.code, row.answer), row.box);
    EXPECT_EQ(Status(), row.status);
    EXPECT_EQ(m_page->m_failed, 1);
    EXPECT_EQ(m_page->m_busy, 0);
    EXPECT_EQ(Port(), kOwnPort);
    EXPECT_EQ(m_owner.m_registrationState, 0);
    EXPECT_TRUE(Enabled(m_w, IDC_WIZARD_BACK));
  }
}

// The owner's information as the server sends it, cut after n bytes.
std::string Bytes(const std::function<void(BCPacket&)>& write) {
  BCPacket p;
  write(p);
  p.Seek(0);
  std::string bytes(static_cast<std::size_t>(p.GetSize()), '\0');
  p.ReadBytes(bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

BCPacket* Cut(const std::string& bytes, std::size_t n) {
  auto* p = new BCPacket;
  p->WriteBytes(bytes.data(), static_cast<int>(n));
  p->Seek(0);
  return p;
}

TEST_F(ProgressPageTest, ACutReplyOfTheOwnersInformationFailsAndChangesNothing) {
  const std::string info = Bytes([](BCPacket& p) {
    p.WriteInt(5000);
    for (const char* text : {"Bea", "Bea", "Bauer", "bea@example.org"}) p.WriteString(text);
    p.WriteByte(1);
  });
  for (std::size_t n = 0; n < info.size(); ++n) {
    Busy();
    EXPECT_TRUE(Answer(WM_USER_INFO_REPLY, RESULT_DONE, reinterpret_cast<LPARAM>(Cut(info, n)))) << n;
    EXPECT_EQ(Status(), "Failure") << n;
    EXPECT_STREQ(m_owner.m_nick, "Keep") << n;
  }
  const std::string details = Bytes([](BCPacket& p) {
    p.WriteInt(5000);
    p.WriteString("Graz");
    p.WriteShort(43);
    p.WriteByte(2);
    p.WriteString("ST");
    p.WriteShort(30);
    p.WriteByte(1);
    for (const char* text : {"123", "http://example.org", "hello"}) p.WriteString(text);
    p.WriteInt(8010);
  });
  for (std::size_t n = 0; n < details.size(); ++n) {
    Busy();
    EXPECT_TRUE(Answer(WM_USER_EXT_INFO_REPLY, RESULT_DONE, reinterpret_cast<LPARAM>(Cut(details, n)))) << n;
    EXPECT_EQ(Status(), "Failure") << n;
    EXPECT_STREQ(m_owner.m_city, "Kept City") << n;
    EXPECT_EQ(m_owner.m_registrationState, 0);
  }
  Busy();
  EXPECT_FALSE(Answer(WM_USER_EXT_INFO_REPLY, RESULT_DONE, reinterpret_cast<LPARAM>(Cut(details, details.size()))));
  EXPECT_EQ(Status(), "Registration Completed Successfully");
  EXPECT_STREQ(m_owner.m_city, "Graz");
  EXPECT_EQ(m_owner.m_zip, 8010);
  EXPECT_EQ(m_owner.m_registrationState, 3);
}

TEST_F(ProgressPageTest, WithoutDetailsOnTheServerTheRegistrationCompletesWithThemCleared) {
  Busy();
  m_owner.m_zip = 1234;
  EXPECT_FALSE(Answer(WM_USER_EXT_INFO_REPLY, RESULT_NO_SUCH_USER, 7));
  EXPECT_EQ(Status(), "Registration Completed Successfully");
  EXPECT_STREQ(m_owner.m_city ? m_owner.m_city : "", "");
  EXPECT_EQ(m_owner.m_zip, -1);
  EXPECT_EQ(m_owner.m_registrationState, 3);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(Page(m_w, 118), 1144)));
  EXPECT_FALSE(Enabled(m_w, IDC_WIZARD_BACK));
  EXPECT_TRUE(Enabled(m_w, IDC_WIZARD_NEXT));
}

TEST_F(ProgressPageTest, CancelWhileBusyAbortsAndASecondOneCloses) {
  Busy();
  EXPECT_EQ(SendMessage(m_page->m_hWnd, WM_REGISTRATION_ABORT, 0, 0), 0);
  EXPECT_EQ(Status(), "Registration Aborted");
  char caption[16] = "";
  GetDlgItemText(m_w, IDCANCEL, caption, sizeof caption);
  EXPECT_STREQ(caption, "Close");
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(Page(m_w, 118), 6))) << "Retry";
  // A late answer of the aborted run reaches nothing.
  EXPECT_FALSE(Answer(WM_VERIFY_UIN_REPLY, RESULT_DONE, 1));
  EXPECT_EQ(Status(), "Registration Aborted");
  EXPECT_EQ(SendMessage(m_page->m_hWnd, WM_REGISTRATION_ABORT, 0, 0), 1);
}

}  // namespace
