#include "core/BCCoreState.h"

#include "core/BCController.h"
#include "core/BCIncomingEvents.h"
#include "core/BCIncomingRequests.h"
#include "core/BCLoginFlow.h"
#include "core/BCMailHeaders.h"
#include "core/BCNotify.h"
#include "core/BCOutbox.h"
#include "core/BCOwners.h"
#include "core/BCPresence.h"
#include "core/BCRequestFailures.h"
#include "core/BCRequests.h"
#include "core/BCServerConfig.h"
#include "core/BCSessionEvents.h"
#include "data/BCPrefs.h"

namespace {

void ResetControllerValues() {
  g_PreviousOwnerUin = 0;
  g_StayOffline = 0;
  g_MailReported = 0;
  g_MailCheckState = 0;
  g_AwaySince = 0;
  g_ScreenSaver = 0;
  g_HostOwnChatRoom = 0;
  g_UserMenuOpen = 0;
  g_PhoneDetailsRequestId = 0;
  SetPendingUinFile(nullptr);
  ResetLoadFailures();
  // What the start-up fills in: the program's folder, its version text and
  // the hidden window that parents the floating windows.
  g_ProgramFolder[0] = '\0';
  g_VersionText[0] = '\0';
  g_HiddenTopWindow = nullptr;
}

void ResetLoginFlowValues() {
  g_ConnectState = 0;
  g_LoginRequestId = 0;
  g_ListenerRequestId = 0;
  g_QuietReconnect = 0;
  g_WasOnline = 0;
  g_ReconnectDelay = 0;
  g_PasswordConfirmed = 0;
  g_LoginRetries = 0;
  g_UpdateMandatory = 0;
  g_Redirected = 0;
  g_TwelveHourMs = 0;
  g_RequestTimeout = 120;  // until a log-in reply names one
  g_PendingListReplies = 0;
  g_PeerManagerStarted = 0;
  g_LoginCommandId = 0;
  g_ReconnectAttempt = 0;
  g_ReconnectCountdown = -1;
  g_DialupWatchMs = 0;
}

void ResetServerConfigValues() {
  g_ServerListVersion = 0;
  g_AnnouncementSerial = 0;
  g_ServerExternalsVersion = 0;
  g_ServerTextsVersion = 0;
  g_ServerRandomGroupsVersion = 0;
  // The first part of a two-part external application, waiting for its second.
  ClearHeldExternalApp();
}

}  // namespace

void ResetCoreState() {
  // What the controller owns: owners, contacts, events, stores, windows;
  // also the tray's last answer and the main timer's accumulators.
  FreeControllerGlobals();
  // The stored events held for the end of the list, the outbox's attempts
  // (there is no outbox now), the server requests remembered for their
  // error replies and the 30-second check of pending requests.
  CollectUserListReply(nullptr, 0);
  ReleaseHeldLaterEvents(0);
  ForgetSentServerCommands();
  ResetPendingRequestCheck();
  // Automatic away and the activity watch; the floating windows not yet
  // given back.
  StartPresence();
  ResetFloatingWindowsRestored();
  ResetControllerValues();
  ResetLoginFlowValues();
  ResetServerConfigValues();
  // The mailbox headers of the last mail check.
  ResetMailHeaders();
}
