#include "peer/BCPeerInstall.h"

#include "core/seams/BCPeerSeam.h"
#include "peer/BCFileTransferWindows.h"

void InstallPeerApplications() {
  BCPeerOps ops;
  FillFileEntries(ops);
  ops.CloseChatAndFileWindows = [] { CloseAllFileTransfers(); };
  InstallPeerOps(ops);
}
