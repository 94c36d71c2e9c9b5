/*
 * Start-up wiring: each group of windows writes its entries into a local table, and the filled
 * table then goes to its seam in one call.
 */
#include "account/BCAccountInstall.h"

#include "account/BCDirectoryEntries.h"
#include "account/BCDirectoryWizardEntries.h"
#include "account/BCExternalAppEntries.h"
#include "account/BCMailPrefsEntries.h"
#include "account/BCPrefsEntries.h"
#include "account/BCRegistrationEntries.h"
#include "account/BCSecurityEntries.h"
#include "account/BCSoundEntries.h"
#include "account/BCUserInfoEntries.h"
#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCDirectorySeam.h"

void InstallAccountWindows() {
  BCAccountOps ops;  // every entry starts at its least form
  FillUserInfoEntries(ops);
  FillRegistrationEntries(ops);
  FillPrefsEntries(ops);
  FillSoundEntries(ops);
  FillMailPrefsEntries(ops);
  FillExternalAppEntries(ops);
  InstallAccountOps(ops);
  {
    // The directory windows: their own table.
    BCDirectoryOps directory;
    FillDirectoryEntries(directory);
    FillDirectoryWizardEntries(directory);
    // Security entries belong to the directory table, not the account one, so they must be filled
    // in before InstallDirectoryOps runs.
    FillSecurityEntries(directory);
    InstallDirectoryOps(directory);
  }
}
