#include "peer/BCPeerInstall.h"

#include "core/seams/BCPeerSeam.h"
#include "peer/BCChatInstall.h"

BCPeerOps InstallPeerApplications() {
  BCPeerOps ops;
  FillChatEntries(ops);
  ops.CloseChatAndFileWindows = [] { CloseChatWindows(); };
  return InstallPeerOps(ops);
}
