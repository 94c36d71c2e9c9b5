#pragma once
// BCSerializable: root of every persistent record. Serialize puts the 16-bit
// data version first; g_BuildNumber is the version this build writes.
#include <cstdint>

#include "data/BCStream.h"

// The current data version, set at start-up from the string table.
extern WORD g_BuildNumber;

class BCSerializable {
 public:
  BCSerializable() : m_version(g_BuildNumber) {}
  // The version is not taken from the source: it is consulted only after a read.
  BCSerializable(const BCSerializable&) : m_version(g_BuildNumber) {}
  BCSerializable& operator=(const BCSerializable&) { return *this; }

  // TAG_READ reads the stored version; any other tag writes g_BuildNumber.
  virtual void Serialize(BCStream* stream, DWORD tag);
  virtual ~BCSerializable() = default;

  WORD GetVersion() const { return m_version; }

  WORD m_version;
};
