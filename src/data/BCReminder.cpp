/*
 * Copies, times, finds and stores reminders. Serialize keeps one field order in both directions:
 * version, subject type, contact, text, then the due time with a version of its own.
 */
#include "data/BCReminder.h"

#include <cstdlib>

#include "data/BCRecordText.h"
#include "data/BCUtil.h"

// The text is duplicated because each reminder frees its own.
BCReminder::BCReminder(const BCReminder& other)
    : BCSerializable(other),
      m_subjectType(other.m_subjectType),
      m_contact(other.m_contact),
      m_due(other.m_due),
      m_text(StrDupOrNull(other.m_text)) {}

BCReminder::~BCReminder() { std::free(m_text); }

void BCReminder::SetDueIn(std::int32_t seconds) {
  m_due.SetNow();
  m_due.m_seconds += seconds;
}

void BCReminder::SetText(char* text) { ReplaceString(&m_text, text); }

// Pass only TAG_READ or TAG_WRIT: with another tag the base class writes while this code reads.
void BCReminder::Serialize(BCStream* stream, DWORD tag) {
  BCSerializable::Serialize(stream, tag);
  if (tag == TAG_WRIT) {
    stream->WriteInt(m_subjectType);
    stream->WriteInt(m_contact);
    WriteRecordString(stream, m_text);
  } else {
    m_subjectType = stream->ReadInt();
    m_contact = stream->ReadInt();
    ReplaceString(&m_text, stream->ReadString());
  }
  m_due.Serialize(stream, tag);
}

BCReminder* BCReminderList::FindByTime(std::int32_t seconds) const {
  for (int i = 0; i < GetCount(); ++i)
    if (GetReminder(i)->m_due.m_seconds == seconds) return GetReminder(i);
  return nullptr;
}
