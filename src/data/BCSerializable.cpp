/*
 * Puts the 16-bit data version ahead of a record's own fields.
 */
#include "data/BCSerializable.h"

WORD g_BuildNumber = 160;

void BCSerializable::Serialize(BCStream* stream, DWORD tag) {
  if (tag == TAG_READ)
    m_version = static_cast<WORD>(stream->ReadShort());
  else
    stream->WriteShort(static_cast<std::int16_t>(g_BuildNumber));
}
