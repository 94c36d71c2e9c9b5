/*
 * Frees the record's two texts, which must be malloc'd or null.
 */
#include "data/BCConnectionSettings.h"

#include <cstdlib>

BCConnectionSettings::~BCConnectionSettings() {
  std::free(m_socksPassword);
  std::free(m_socksUser);
}
