#include "account/BCAccountInstall.h"

#include "account/BCUserInfoEntries.h"
#include "core/seams/BCAccountSeam.h"

void InstallAccountWindows() {
  BCAccountOps ops;
  FillUserInfoEntries(ops);
  InstallAccountOps(ops);
}
