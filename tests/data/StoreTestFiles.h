#pragma once
// A small record type and file helpers shared by the record store suites.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "data/BCRecordStore.h"

namespace storetest {

using Bytes = std::vector<unsigned char>;

struct Rec : BCSerializable {
  Rec() = default;
  Rec(std::int32_t v, std::string t) : value(v), text(std::move(t)) {}
  void Serialize(BCStream* s, DWORD tag) override {
    BCSerializable::Serialize(s, tag);
    if (tag == TAG_WRIT) {
      s->WriteInt(value);
      s->WriteString(text.c_str());
    } else {
      value = s->ReadInt();
      char* t = s->ReadString(-1);
      text = t ? t : "";
      std::free(t);
    }
  }
  std::int32_t value = 0;
  std::string text;
};

inline Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What a store holds: (key, value, text) of every live record that reads
// back, in file order, and the number that do not.
struct Content {
  std::vector<std::tuple<std::int32_t, std::int32_t, std::string>> records;
  int unreadable = 0;
};

inline Content ReadContent(BCRecordStore& store) {
  Content out;
  if (store.GetIndex().IsEmpty() || !store.BeginRead()) return out;
  BCIndexEntry* sentinel = store.GetIndex().GetSentinel();
  for (BCIndexEntry* e = store.GetIndex().GetFirst(); e && e != sentinel; e = e->m_next) {
    if (e->m_key == KEY_DEAD) continue;
    Rec r;
    if (store.LoadObject(e, &r))
      out.records.emplace_back(e->m_key, r.value, r.text);
    else
      ++out.unreadable;
    e->m_object = nullptr;
  }
  store.EndRead();
  return out;
}

}  // namespace storetest
