#include "account/BCAccountInstall.h"

#include "account/BCRegistrationEntries.h"
#include "account/BCUserInfoEntries.h"
#include "core/seams/BCAccountSeam.h"

void InstallAccountWindows() {
  BCAccountOps ops;  // every entry starts at its least form
  FillUserInfoEntries(ops);
  FillRegistrationEntries(ops);
  InstallAccountOps(ops);
}
