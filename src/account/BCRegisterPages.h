/*
 * Declares the wizard's pages as small state holders that tell the wizard where to go. CommitPage
 * gives the id of the next page and PreviousPage that of the one before, or PAGE_STAY to remain.
 * Some routes are fixed here; others sit in public fields that the wizard's page-change handler
 * fills in as the user moves, so these pages depend on that handler having run on the way in.
 */
#pragma once
// The registration wizard's own pages besides the progress page: welcome
// (115), user type (1580), user (166), personal details (116), usage study
// (1581), password (117), existing number (1544), outgoing mail server
// (1645) and done (168). Each writes what the user enters into the new
// owner record, the wizard's context.
#include <string>

#include "account/BCAccountPage.h"
#include "platform/afx/AfxControls.h"
#include "resources/ids.h"

// Each page id is its dialog template's resource id, so one number serves both to find the page
// and to name its template.
constexpr int PAGE_WELCOME = IDD_REG_WELCOME;
constexpr int PAGE_USER_TYPE = IDD_REG_USER_TYPE;
constexpr int PAGE_STUDY = IDD_REG_STUDY;
constexpr int PAGE_EXISTING = IDD_REG_EXISTING;
constexpr int PAGE_USER = IDD_REG_USER;
constexpr int PAGE_DETAILS = IDD_REG_DETAILS;
constexpr int PAGE_PASSWORD = IDD_REG_PASSWORD;
constexpr int PAGE_PROGRESS = IDD_REG_PROGRESS;
constexpr int PAGE_SMTP = IDD_REG_SMTP;
constexpr int PAGE_DONE = IDD_REG_DONE;

// The wizard's modes.
constexpr int REG_MODE_ASK = 0;
// A wizard started in this mode leaves out the welcome and existing-number pages. One started with
// REG_MODE_ASK has the pages of both routes, and the welcome page's choice later replaces its
// mode.
constexpr int REG_MODE_NEW = 10;
constexpr int REG_MODE_EXISTING = 20;

constexpr int kPasswordLimit = 8;

class BCRegisterWelcomePage : public BCAccountPage {
 public:
  explicit BCRegisterWelcomePage(BCContact* context) : BCAccountPage(context, IDD_REG_WELCOME, 130) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override { return PAGE_STAY; }
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 0; }

  // Read by the wizard when this page is left, and then made the mode of both the wizard and the
  // user type page.
  int m_choice = REG_MODE_NEW;
};

class BCRegisterUserTypePage : public BCAccountPage {
 public:
  // m_fixedMode keeps what the constructor was told, though the wizard may change m_mode later.
  // Started with 10 it is 1 and Back is barred, as no welcome page was added; started with 0 it
  // stays 0 even after the user chose 20.
  BCRegisterUserTypePage(BCContact* context, int mode)
      : BCAccountPage(context, IDD_REG_USER_TYPE, 137), m_mode(mode), m_fixedMode(mode != REG_MODE_ASK) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override { return PAGE_WELCOME; }
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return !m_fixedMode; }

  int m_mode;
  int m_fixedMode;

 protected:
  afx_msg void OnLineKind();
  DECLARE_MESSAGE_MAP()
};

class BCRegisterUserPage : public BCAccountPage {
 public:
  explicit BCRegisterUserPage(BCContact* context) : BCAccountPage(context, IDD_REG_USER, 132) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override;
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 1; }

  // The nick marked for the user type (0 regular, 1 chat room, 2 help
  // desk): a chat room's begins with '&', a help desk's with '-'.
  static std::string MarkNick(const std::string& nick, int userType);

  // The wizard notes here the page the user came from, but not on the way back from the details
  // page, which would otherwise be recorded as the page before this one.
  int m_previousPage = 268;
  CComboBox m_userKind;

 protected:
  afx_msg void OnUserKind();
  DECLARE_MESSAGE_MAP()

 private:
  void StoreTexts();
};

class BCRegisterDetailsPage : public BCAccountPage {
 public:
  explicit BCRegisterDetailsPage(BCContact* context) : BCAccountPage(context, IDD_REG_DETAILS, 133) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override { return PAGE_USER; }
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 1; }

  CComboBox m_country;
  CComboBox m_gender;
  std::string m_about;

 protected:
  afx_msg void OnAbout();
  DECLARE_MESSAGE_MAP()
};

class BCRegisterStudyPage : public BCAccountPage {
 public:
  explicit BCRegisterStudyPage(BCContact* context) : BCAccountPage(context, IDD_REG_STUDY, 139) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override { return m_previousPage; }
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 1; }

  // Left unchanged when the user comes back from the password or existing-number page, so that
  // Back still leads out of this page and not forward again.
  int m_previousPage = PAGE_USER_TYPE;
  // Set together with m_previousPage: the password page for a new number, the existing-number page
  // otherwise.
  int m_nextPage = PAGE_PASSWORD;

 protected:
  afx_msg void OnStudyChoice();
  DECLARE_MESSAGE_MAP()
};

class BCRegisterPasswordPage : public BCAccountPage {
 public:
  explicit BCRegisterPasswordPage(BCContact* context) : BCAccountPage(context, IDD_REG_PASSWORD, 134) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override;
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 1; }

  int m_noticePending = 1;
};

class BCRegisterExistingPage : public BCAccountPage {
 public:
  explicit BCRegisterExistingPage(BCContact* context);
  ~BCRegisterExistingPage() override;
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  LRESULT PreviousPage() override { return PAGE_STUDY; }
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 1; }

 protected:
  afx_msg void OnWhitePages();
  DECLARE_MESSAGE_MAP()

 private:
  CString m_number;
  CString m_password;
};

class BCRegisterSmtpPage : public BCAccountPage {
 public:
  explicit BCRegisterSmtpPage(BCContact* context) : BCAccountPage(context, IDD_REG_SMTP, 138) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override;
  // Going back there starts no second registration: the wizard starts one on arrival from the
  // password or existing-number page, not from this one.
  LRESULT PreviousPage() override { return PAGE_PROGRESS; }
  LRESULT QueryPage() override { return 1; }
  LRESULT CanGoBack() override { return 1; }

  int m_found = 0;
  CComboBox m_servers;
};

class BCRegisterDonePage : public BCAccountPage {
 public:
  explicit BCRegisterDonePage(BCContact* context) : BCAccountPage(context, IDD_REG_DONE, 136) {}
  BOOL OnInitDialog() override;
  LRESULT CommitPage() override { return PAGE_STAY; }
  LRESULT PreviousPage() override { return PAGE_SMTP; }
  LRESULT QueryPage() override { return 0; }
  LRESULT CanGoBack() override { return 1; }
};
