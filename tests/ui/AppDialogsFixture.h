#pragma once
// The application dialogs' tests: the small dialogs' fixture with a current
// owner (number 1001, password "secret", in the owner list), the
// application dialogs installed behind the core's window entries and
// makers, and the owner's preferences as the registry holds them.
#include <gtest/gtest.h>

#include <string>

#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCPrefs.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "SmallDialogsFixture.h"

class BCOwner;

namespace appdialogstest {

class Fixture : public smalldialogstest::Fixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A preference of the current owner as stored: a "Yes"/"No" flag (-1
  // when absent) or a number (-1 when absent).
  static int StoredFlag(const char* name);
  static long StoredNumber(const char* name);
  // Removes a stored value (base and sub-key as the one-shot writers take).
  static void Forget(const char* base, const char* sub, const char* name);
  // The text of the message box that the handler sees (its whole tree).
  void AnswerNextBox(std::string* seen, int answer = IDOK);

  BCOwner* m_owner = nullptr;
  BCUiDialogOps m_windows;
  BCDesktopOps m_desktopOps;
  BCIntegrationSeamOps m_integration;
};

}  // namespace appdialogstest
