/*
 * Shows a received URL and lets the owner open, bookmark, answer or forward it. OnLoadEvent splits
 * the event's text and sets which buttons work; after that a disabled View or Add Link means there
 * is nothing left to do there, and the page settles when a success leaves both disabled. Both
 * actions pass the address through CheckedAddress first, since it comes from the network.
 * CommitPage gives a request nobody acted on its final state.
 */
#include "messaging/BCUrlPane.h"

#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "messaging/BCPaneTexts.h"
#include "platform/shell/ShellOpen.h"
#include "resources/ids.h"
#include "ui/BCInputDialog.h"

namespace {

constexpr DWORD kLowestUserNumber = 1000;
constexpr int kAutoBookmarkBit = 2;
constexpr int kMaxName = 260;

}  // namespace

BEGIN_MESSAGE_MAP(BCUrlPane, BCIncomingPane)
  ON_COMMAND(IDC_URL_VIEW, OnView)
  ON_COMMAND(IDC_URL_ADD_LINK, OnAddToFavorites)
  ON_COMMAND(IDC_URL_REPLY, OnReply)
  ON_COMMAND(IDC_URL_FORWARD, OnForward)
END_MESSAGE_MAP()

BCUrlPane::BCUrlPane(BCContact* context, CWnd* parent) : BCIncomingPane(context, IDD_URL_PANE, 83, parent) {}

void BCUrlPane::OnLoadEvent(BCEventRecord* event) {
  const BCUrlText text = ReadUrlText(event->m_text);
  m_description = text.description;
  m_url = text.url;
  SetDlgItemText(IDC_URL_DESCRIPTION, m_description.c_str());
  SetDlgItemText(IDC_URL_ADDRESS, m_url.c_str());
  // The comparison is strict: number 1000 gets no Reply, 1001 does.
  Enable(IDC_URL_REPLY, m_context && m_context->m_number > kLowestUserNumber);
  Enable(IDC_URL_VIEW, HasBrowser() != 0);
  const BCOwner* owner = g_CurrentOwner;
  // A bit test: options of 2 or 3 count as automatic bookmarks, 1 does not.
  const bool autoBookmarks = owner && (owner->m_urlOptions & kAutoBookmarkBit);
  Enable(IDC_URL_ADD_LINK, !autoBookmarks && !(m_context && m_context->m_autoAddUrl));
  // This comes last because OnView needs m_url and the state of Add Link set above.
  if (owner && owner->m_openUrlBrowser) OnView();
}

void BCUrlPane::OnView() {
  const std::string address = platform::CheckedAddress(m_url, platform::AddressSource::Network);
  // An empty address means the check refused it. On failure View stays enabled and the request's
  // state is unchanged.
  if (address.empty() || OpenUrl(address.c_str()) <= 0) {
    MessageBoxById(IDS_BROWSER_FAILED, 0, MB_OK | MB_ICONERROR, WindowHandle());
    return;
  }
  Enable(IDC_URL_VIEW, false);
  SetRequestState(REQUEST_OPENED);
  if (!IsEnabled(IDC_URL_ADD_LINK)) Settle();
}

void BCUrlPane::OnAddToFavorites() {
  const std::string proposed = ProposedBookmarkName(m_description, m_url);
  BCInputDialog input(proposed.c_str(), "Add to Favorites", "Enter a valid name for this URL:", this);
  const INT_PTR answer = RunSubDialog(input);
  // PassCloseToWindow is asked first, so it runs even when the input box was cancelled.
  if (PassCloseToWindow() || answer != IDOK) return;
  // The name becomes a file's name: whatever was typed is made safe too.
  char name[kMaxName];
  SanitizeFileName(input.m_text, name, sizeof name);
  const std::string address = platform::CheckedAddress(m_url, platform::AddressSource::Network);
  if (!address.empty() && BookmarkUrl(m_context, name, address.c_str()) > 0) {
    Enable(IDC_URL_ADD_LINK, false);
    SetRequestState(REQUEST_ACCEPTED);
    if (!IsEnabled(IDC_URL_VIEW)) Settle();
  } else {
    MessageBoxById(IDS_BROWSER_FAILED, 0, MB_OK | MB_ICONERROR, WindowHandle());
  }
  ShowAddBookmarkNote();
}

void BCUrlPane::OnReply() {
  Enable(IDC_URL_REPLY, false);
  OpenMessageSend(m_context);
}

void BCUrlPane::OnForward() {
  Enable(IDC_URL_FORWARD, false);
  Enable(IDC_URL_REPLY, false);
  OpenUrlSendPrefilled(m_context, m_url.c_str(), m_description.c_str());
}

LRESULT BCUrlPane::CommitPage() {
  // Only a request still unanswered becomes refused; the opened and accepted states stay.
  if (GetRequestState() == REQUEST_UNANSWERED) SetRequestState(REQUEST_REFUSED);
  return 0;
}
