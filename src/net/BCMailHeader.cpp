/*
 * Owns four heap strings: a setter passes a fresh copy, or null, to ReplaceString, and the
 * destructor frees them all, which does nothing for one never set.
 */
#include "net/BCMailHeader.h"

#include <cstdlib>

#include "data/BCUtil.h"

BCMailHeader::~BCMailHeader() {
  std::free(m_from);
  std::free(m_subject);
  std::free(m_date);
  std::free(m_uidl);
}

void BCMailHeader::SetFrom(const char* text) { ReplaceString(&m_from, StrDupOrNull(text)); }
void BCMailHeader::SetSubject(const char* text) { ReplaceString(&m_subject, StrDupOrNull(text)); }
void BCMailHeader::SetDate(const char* text) { ReplaceString(&m_date, StrDupOrNull(text)); }
void BCMailHeader::SetUidl(const char* text) { ReplaceString(&m_uidl, StrDupOrNull(text)); }
