/*
 * Keeps one process-wide copy of the mail checker table, built on first use, so the default maker
 * answers until another table is installed.
 */
#include "net/BCMailChecker.h"

#include "data/BCContact.h"

namespace {
BCMailCheckOps& Table() {
  static BCMailCheckOps ops;
  return ops;
}
}  // namespace

BCMailChecker* MakeNoMailChecker(const char*, const char*, UINT, HWND, BCConnectionSettings*, BCPeerAddress* server,
                                 int) {
  delete server;
  return nullptr;
}

void InstallMailCheckOps(const BCMailCheckOps& ops) { Table() = ops; }

const BCMailCheckOps& MailCheckOps() { return Table(); }
