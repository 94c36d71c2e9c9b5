#include "account/BCAccountInstall.h"

#include "account/BCRegistrationEntries.h"
#include "core/seams/BCAccountSeam.h"

void InstallAccountWindows() {
  BCAccountOps ops;  // every entry starts at its least form
  FillRegistrationEntries(ops);
  InstallAccountOps(ops);
}
