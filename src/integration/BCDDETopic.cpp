/*
 * Finds items by name and passes requests, pokes and advise questions on to them; an unknown name
 * gives 0.
 */
#include "integration/BCDDETopic.h"

#include "integration/BCDDEServer.h"

int BCDDETopic::Request(UINT format, LPCSTR item, BYTE** data, DWORD* size) {
  BCDDEItem* found = FindItem(item);
  if (!found) return 0;
  // TopicItemList and Formats sit on several topics, but their m_topic names only the one that
  // added them last. With topics A and then B added, a request on A would otherwise describe B, so
  // this topic is passed along.
  if (auto* system = dynamic_cast<BCDDESystemItem*>(found)) return system->RequestOnTopic(this, data, size);
  return found->Request(format, data, size);
}

int BCDDETopic::Poke(UINT format, LPCSTR item, const BYTE* data, DWORD size) {
  BCDDEItem* found = FindItem(item);
  return found ? found->Poke(format, data, size) : 0;
}

int BCDDETopic::Execute(const BYTE*, DWORD) { return 0; }

BCDDEItem* BCDDETopic::FindItem(LPCSTR name) {
  for (int i = 0; i < m_items.GetCount(); ++i)
    if (m_items.ItemAt(i)->m_name.CompareNoCase(name ? name : "") == 0) return m_items.ItemAt(i);
  return nullptr;
}

int BCDDETopic::CanAdvise(UINT format, LPCSTR item) {
  BCDDEItem* found = FindItem(item);
  return found ? found->CanAdvise(format) : 0;
}

int BCDDETopic::AddItem(BCDDEItem* item) {
  if (!m_items.Contains(item)) {
    m_items.AddTail(item);
    // Replaces the topic of an item that another topic lists too.
    item->m_topic = this;
  }
  return 1;
}

int BCDDEServerSystemTopic::Request(UINT format, LPCSTR item, BYTE** data, DWORD* size) {
  if (m_server) m_server->Status("System topic request: %s", item);
  return BCDDETopic::Request(format, item, data, size);
}
