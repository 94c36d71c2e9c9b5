#include "net/BCMailChecker.h"

namespace {
BCMailCheckOps& Table() {
  static BCMailCheckOps ops;
  return ops;
}
}  // namespace

void InstallMailCheckOps(const BCMailCheckOps& ops) { Table() = ops; }

const BCMailCheckOps& MailCheckOps() { return Table(); }
