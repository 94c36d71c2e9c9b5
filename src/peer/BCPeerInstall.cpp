/*
 * Fills one table with the chat and file transfer entries, adds a joint close, and installs it.
 */
#include "peer/BCPeerInstall.h"

#include "core/seams/BCPeerSeam.h"
#include "peer/BCChatInstall.h"
#include "peer/BCFileTransferWindows.h"

BCPeerOps InstallPeerApplications() {
  BCPeerOps ops;
  FillChatEntries(ops);
  FillFileEntries(ops);
  ops.CloseChatAndFileWindows = [] {
    CloseChatWindows();
    CloseAllFileTransfers();
  };
  return InstallPeerOps(ops);
}
