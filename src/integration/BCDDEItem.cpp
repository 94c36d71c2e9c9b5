/*
 * Answers requests and pokes for single DDE items. The base class refuses both and lists no
 * formats; the string item keeps a text that clients read and overwrite, and the system items
 * build their text from the topic's or server's lists at each request. Text leaves through
 * HandOut, which includes the closing NUL in the size. A changed string reaches linked clients
 * through PostAdvise, which needs the item to be on a topic that has a server.
 */
#include "integration/BCDDEItem.h"

#include "integration/BCDDEServer.h"
#include "platform/kernel/WinMessages.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Hands out text and its NUL in new memory.
int HandOut(const CString& text, BYTE** data, DWORD* size) {
  *size = static_cast<DWORD>(text.GetLength() + 1);
  *data = new BYTE[*size];
  std::memcpy(*data, static_cast<LPCSTR>(text), *size);
  return 1;
}

}  // namespace

int BCDDEItem::RequestWithArgument(UINT, LPCSTR, BYTE**, DWORD*) { return 0; }
int BCDDEItem::Request(UINT, BYTE**, DWORD*) { return 0; }
int BCDDEItem::PokeWithArgument(UINT, LPCSTR, const BYTE*, DWORD) { return 0; }
int BCDDEItem::Poke(UINT, const BYTE*, DWORD) { return 0; }

int BCDDEItem::IsSupportedFormat(UINT format) {
  for (const UINT* f = GetFormatList(); f && *f; ++f)
    if (*f == format) return 1;
  return 0;
}

const UINT* BCDDEItem::GetFormatList() { return nullptr; }
// An item with no format list therefore refuses advise links, and that includes the system items
// here, which do not override GetFormatList.
int BCDDEItem::CanAdvise(UINT format) { return IsSupportedFormat(format); }

void BCDDEItem::PostAdvise() {
  if (m_topic && m_topic->m_server) m_topic->m_server->PostAdvise(m_topic->m_name, m_name);
}

int BCDDEStringItem::Request(UINT, BYTE** data, DWORD* size) { return HandOut(m_value, data, size); }

int BCDDEStringItem::Poke(UINT, const BYTE* data, DWORD size) {
  const char* text = reinterpret_cast<const char*>(data);
  // The poked bytes need not end in a NUL, so the scan stops at size. "ab", NUL, "cd" with size 5
  // stores "ab"; null data stores an empty text. No advise is posted here: the server's poke
  // handler does that.
  std::size_t n = data ? strnlen(text, size) : 0;
  m_value = CString(std::string(text ? text : "", n).c_str());
  OnPoke();
  return 1;
}

const UINT* BCDDEStringItem::GetFormatList() {
  static const UINT formats[] = {CF_TEXT, 0};
  return formats;
}

void BCDDEStringItem::OnPoke() {}

void BCDDEStringItem::SetData(LPCSTR text) {
  m_value = text;
  PostAdvise();
}

CString BCDDEStringItem::GetData() { return m_value; }

int BCDDESystemItem::Request(UINT, BYTE** data, DWORD* size) { return RequestOnTopic(m_topic, data, size); }

int BCDDESystemItem::RequestOnTopic(BCDDETopic* topic, BYTE** data, DWORD* size) {
  return HandOut(Value(topic), data, size);
}

namespace {

// Puts tabs between the names and none at the ends: two elements A and B give A, tab, B, and an
// empty list gives an empty text.
template <class List, class Name>
CString Joined(const List& list, Name name) {
  CString text;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (i) text += "\t";
    text += name(list.ItemAt(i));
  }
  return text;
}

}  // namespace

CString BCDDESystemItem_TopicList::Value(BCDDETopic* topic) {
  if (!topic || !topic->m_server) return CString();
  return Joined(topic->m_server->m_topics, [](BCDDETopic* t) { return t->m_name; });
}

CString BCDDESystemItem_ItemList::Value(BCDDETopic* topic) {
  if (!topic) return CString();
  return Joined(topic->m_items, [](BCDDEItem* i) { return i->m_name; });
}

CString BCDDESystemItem_FormatList::Value(BCDDETopic* topic) {
  if (!topic) return CString();
  // Collects the formats in the order first met. Items without a format list add nothing.
  std::vector<UINT> formats;
  for (int i = 0; i < topic->m_items.GetCount(); ++i)
    for (const UINT* f = topic->m_items.ItemAt(i)->GetFormatList(); f && *f; ++f)
      if (std::find(formats.begin(), formats.end(), *f) == formats.end()) formats.push_back(*f);
  CString text;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    if (i) text += "\t";
    text += ClipboardFormatName(formats[i]);
  }
  return text;
}

CString ClipboardFormatName(UINT format) {
  static const char* const standard[] = {"",         "TEXT",    "BITMAP",  "METAFILEPICT", "SYLK",
                                         "DIF",      "TIFF",    "OEMTEXT", "DIB",          "PALETTE",
                                         "PENDATA",  "RIFF",    "WAVE",    "UNICODETEXT",  "ENHMETAFILE",
                                         "HDROP",    "LOCALE",  "DIBV5"};
  // The format number is the index into the table: CF_TEXT is 1 and gives "TEXT", 17 gives
  // "DIBV5". From 18 up the system is asked for a registered name.
  if (format < sizeof standard / sizeof *standard) return CString(standard[format]);
  char name[256];
  int n = GetClipboardFormatName(format, name, sizeof name);
  return CString(n > 0 ? name : "");
}
