/*
 * Sends one mail at a time to an SMTP server without blocking the caller. Send stores the mail and
 * finds the host's address, at once for a dotted one or by an asynchronous lookup, and Connect
 * then hands the mail to the socket. Lookup errors are posted to this window as the same
 * WM_MAIL_SEND_RESULT that the socket's outcome uses, so OnSmtpDone is the one place that tells
 * the parent. The template sender builds subject and body from the current owner and answers -1
 * where the caller should use the network's server instead.
 */
#include "integration/BCMailSender.h"

#include <cstring>

#include "core/BCResults.h"
#include "data/BCConnectionSettings.h"
#include "data/BCOwner.h"
#include "data/BCControllerState.h"
#include "data/BCUtil.h"
#include "net/BCPeerCodes.h"
#include "net/BCSessionCodes.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/system/WinTrace.h"
#include "resources/ids.h"
#include "ui/BCContactCommands.h"

const char kPagerMailDomainValue[] = "Pager Mail Domain";
const char kPagerWebAddressValue[] = "Pager Web Address";

namespace {

// Shared by all senders and read in Connect, so a change counts from the next connection on.
int g_smtpPort = 25;
constexpr BYTE kDirect = 4;

// SMTP commands and mail headers end at a line break, so one inside an address or subject would
// begin a line of its own. The body is not tested, since breaks belong there.
bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

}  // namespace

BEGIN_MESSAGE_MAP(BCMailSender, BCSocketWnd)
  ON_MESSAGE(WM_HOST_RESOLVED, OnHostResolved)
  ON_MESSAGE(WM_MAIL_SEND_RESULT, OnSmtpDone)
  ON_MESSAGE(WM_MAIL_SOCKET_EVENT, OnSocketEvent)
END_MESSAGE_MAP()

void BCMailSender::SetPort(int port) { g_smtpPort = port; }

BCMailSender::BCMailSender(BCConnectionSettings* settings) : m_settings(settings) {}

BCMailSender::~BCMailSender() {
  // A lookup still running would report to this window, so it is cancelled before the object goes.
  CancelLookup();
  delete m_socket;
  m_socket = nullptr;
}

BOOL BCMailSender::CreateChild(CWnd* parent, UINT id) {
  return CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 0, 0, parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

// The window owns its object: once the child exists, destroying the window frees the sender, which
// must therefore come from new.
void BCMailSender::PostNcDestroy() { delete this; }

void BCMailSender::Abort() {
  CancelLookup();
  // Just the connection is reset. The socket object stays for the next Connect.
  if (m_socket) m_socket->Reset();
}

int BCMailSender::Send(const std::string& sender, const std::string& subject, const std::string& body,
                       const std::string& recipient, const std::string& host) {
  // Comes before the checks, so even a refused mail ends the one under way.
  Abort();
  if (HasLineBreak(sender) || HasLineBreak(recipient) || HasLineBreak(subject) || HasLineBreak(host) ||
      host.empty()) {
    TRACE("mail send refused: a line break in an address or the subject\n");
    return 0;
  }
  // The address is kept between mails. A second mail to the same host skips the lookup, and a new
  // host name zeroes the address to force one.
  if (host != m_host) {
    m_host = host;
    m_address = 0;
  }
  // The mail is the sender's own copy: the caller may free his.
  m_subject = subject;
  m_body = body;
  m_recipient = recipient;
  m_sender = sender;
  if (!m_address) {
    DWORD dotted = g_SocketApi.inet_addr(host.c_str());
    // INADDR_NONE means the text is no dotted address. The 1 then says only that the lookup began;
    // OnHostResolved goes on to Connect.
    if (dotted == INADDR_NONE) return StartLookup(WM_HOST_RESOLVED, host.c_str()) ? 1 : 0;
    m_address = dotted;
  }
  return Connect();
}

int BCMailSender::Connect() {
  if (!m_socket) {
    auto* server = new BCPeerAddress;
    server->m_connection = kDirect;
    m_socket = new BCSmtpSocket(WM_MAIL_SOCKET_EVENT, m_hWnd, m_settings.get(), server);
  } else {
    m_socket->Reset();
  }
  BCPeerAddress* server = m_socket->GetPeer();
  // The address is in network byte order from both sources, inet_addr and the lookup, so it is
  // passed on unchanged.
  server->m_ip = server->m_realIp = m_address;
  server->m_connectPort = server->m_port = g_smtpPort;
  m_socket->SetMail(m_sender, m_recipient, m_subject, m_body);
  if (!m_socket->CreateHandle(0)) {
    // Dropping the socket makes the next Connect build a new one instead of resetting one without
    // a handle.
    delete m_socket;
    m_socket = nullptr;
    return 0;
  }
  return m_socket->ConnectTo(0) == 0 ? 1 : 0;
}

LRESULT BCMailSender::OnHostResolved(WPARAM wParam, LPARAM lParam) {
  // Send may have cancelled this lookup or begun another. A late answer must not overwrite the
  // address of the newer host.
  if (!IsOutstanding(wParam)) return 0;
  if (int error = WSAGETASYNCERROR(lParam)) {
    // The value 1 marks an unknown host name, 0 any other lookup error.
    PostMessage(WM_MAIL_SEND_RESULT, RESULT_NO_NETWORK, error == WSAHOST_NOT_FOUND ? 1 : 0);
    return 0;
  }
  const auto* host = reinterpret_cast<const HOSTENT*>(LookupBuffer());
  if (!host->h_addr_list || !host->h_addr_list[0]) {
    PostMessage(WM_MAIL_SEND_RESULT, RESULT_NO_NETWORK, 1);
    return 0;
  }
  // Takes the first address of the list and keeps it for later mails to this host.
  std::memcpy(&m_address, host->h_addr_list[0], sizeof m_address);
  if (!Connect()) PostMessage(WM_MAIL_SEND_RESULT, RESULT_NO_NETWORK, 0);
  return 0;
}

LRESULT BCMailSender::OnSmtpDone(WPARAM code, LPARAM value) {
  if (CWnd* parent = GetParent()) ::PostMessage(parent->GetSafeHwnd(), WM_MAIL_SEND_RESULT, code, value);
  return 0;
}

// The socket's own notices (added, removed): nothing to keep.
LRESULT BCMailSender::OnSocketEvent(WPARAM, LPARAM) { return 0; }

// --- the template sender ---------------------------------------------------------------------

BCTemplateMailSender::BCTemplateMailSender(BCConnectionSettings* settings, const char* subjectValue,
                                           const char* templateValue)
    : BCMailSender(settings) {
  m_subjectText = ReadDeploymentText(subjectValue);
  // A failed load is not reported here: BuildFor answers 0 later, and SendTemplateMail turns that
  // into -1.
  m_template.Load(ReadDeploymentText(templateValue).c_str());
}

BCMailFields OwnerMailFields(const BCOwner& owner, const char* comment) {
  BCMailFields f;
  // The owner's texts may be null, which a std::string cannot be built from, so null becomes
  // empty.
  f.nick = owner.m_nick ? owner.m_nick : "";
  f.first = owner.m_firstName ? owner.m_firstName : "";
  f.last = owner.m_lastName ? owner.m_lastName : "";
  f.email = owner.m_email ? owner.m_email : "";
  f.comment = comment ? comment : "";
  f.number = owner.m_number;
  return f;
}

std::string OwnerMailSender(const BCOwner& owner) {
  if (owner.m_email && *owner.m_email) return owner.m_email;
  const std::string domain = ReadDeploymentText(kPagerMailDomainValue);
  if (domain.empty()) return {};
  // Number 1234567 and domain "D" give "1234567@D".
  return std::to_string(owner.m_number) + "@" + domain;
}

int BCTemplateMailSender::SendTemplateMail(const char* comment, const char* recipient, HWND parentForMessages) {
  const BCOwner* owner = g_CurrentOwner;
  if (!owner) return -1;
  const BCMailFields fields = OwnerMailFields(*owner, comment);
  // This and the other missing pieces (owner, SMTP host, sender address) give -1 without asking
  // the user.
  if (!m_template.BuildFor(fields)) return -1;
  if (!owner->m_smtpAddress || !*owner->m_smtpAddress) return -1;
  std::string subject;
  if (!m_subjectText.empty()) {
    BCMessageTemplate subjectTemplate;
    subjectTemplate.SetText(m_subjectText);
    // The subject knows the same placeholders as the body: "%H writes" with the nick "Ann" becomes
    // "Ann writes".
    subjectTemplate.BuildFor(fields);
    subject = subjectTemplate.Expansion();
  }
  const std::string sender = OwnerMailSender(*owner);
  if (sender.empty()) return -1;
  // Send answers 0 for a refused mail as well as for a connection that could not start, and both
  // lead to the question below. Yes gives -1 (use the server), No gives 0.
  if (Send(sender, subject, m_template.Expansion(), recipient ? recipient : "", owner->m_smtpAddress)) return 1;
  int answer = MessageBoxById(IDS_MAIL_NO_SERVER, IDS_MAIL_NO_SERVER_CAPTION, MB_YESNO | MB_ICONQUESTION,
                              parentForMessages);
  return answer == IDYES ? -1 : 0;
}

int ShowMailSendResult(int value, HWND parent) {
  if (value == BCSmtpSocket::kRcptTo) {
    MessageBoxById(IDS_MAIL_ADDRESS_FAILED, IDS_MAIL_ADDRESS_FAILED_CAPTION, MB_OK | MB_ICONSTOP, parent);
    return 0;
  }
  MessageBoxById(IDS_MAIL_NO_SERVER, IDS_MAIL_NO_SERVER_CAPTION, MB_OK | MB_ICONEXCLAMATION, parent);
  // Here 1 asks for the server, while in SendTemplateMail -1 does so and 1 means a started send.
  return 1;
}

void AbortMailSend(BCMailSender* sender) {
  if (sender) sender->Abort();
}
