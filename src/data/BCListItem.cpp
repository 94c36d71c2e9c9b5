/*
 * Gives list rows their shared tag and group, their stream form and their order. A group item
 * streams the base fields first and then its own, and a read must follow that order. Buttons and
 * groups own heap copies of their texts, while a separator looks its text up through two tables:
 * one turns a group id into a display rank, the other a rank into a heading.
 */
#include "data/BCListItem.h"

#include <cstdlib>

#include "data/BCRecordText.h"
#include "data/BCUtil.h"

bool IsSpecialListKind(int listKind) {
  return listKind == KIND_NOT_IN_LIST || listKind == KIND_RANDOM || listKind == KIND_WEB_MESSAGE;
}

bool IsSpecialListKind(const BCListItem* item) { return item != nullptr && IsSpecialListKind(item->m_group); }

BCListItem::BCListItem(DWORD tag, int group) : m_tag(tag), m_group(group) {}

BCListItem::BCListItem(const BCListItem& other)
    : BCSerializable(other), m_tag(other.m_tag), m_group(other.m_group) {}

void BCListItem::Serialize(BCStream* stream, DWORD tag) {
  BCSerializable::Serialize(stream, tag);
  if (tag == TAG_WRIT) {
    stream->WriteInt(static_cast<int>(m_tag));
    // Group 0 goes out as 2 (KIND_LISTED_OFFLINE), so a record that was online reads back as
    // offline; the object in memory keeps its 0.
    stream->WriteInt(m_group == 0 ? 2 : m_group);
  } else {
    m_tag = static_cast<DWORD>(stream->ReadInt());
    m_group = stream->ReadInt();
  }
}

void BCListItem::SetName(const char*) {}
int BCListItem::GetNumber() const { return 0; }
void BCListItem::SetListKind(int kind) { m_group = kind; }

BCButtonItem::BCButtonItem(int id, const char* longText, const char* shortText,
                           BCButtonCallback callback)
    : BCListItem(TAG_BUTT, id), m_callback(callback) {
  SetTexts(longText, shortText);
}

BCButtonItem::~BCButtonItem() {
  free(m_longText);
  free(m_shortText);
}

void BCButtonItem::SetTexts(const char* longText, const char* shortText) {
  ReplaceString(&m_longText, StrDupOrNull(longText));
  ReplaceString(&m_shortText, StrDupOrNull(shortText));
}

BCGroupItem::BCGroupItem() : BCListItem(TAG_GRGR, KIND_GROUP) {}

BCGroupItem::BCGroupItem(int id, const char* name) : BCListItem(TAG_GRGR, KIND_GROUP), m_groupId(id) {
  m_name = StrDupOrNull(name);
}

BCGroupItem::~BCGroupItem() { free(m_name); }

void BCGroupItem::Serialize(BCStream* stream, DWORD tag) {
  BCListItem::Serialize(stream, tag);
  if (tag == TAG_WRIT) {
    stream->WriteInt(m_groupId);
    WriteRecordString(stream, m_name);
  } else {
    m_groupId = stream->ReadInt();
    ReplaceString(&m_name, stream->ReadString(0));
  }
}

void BCGroupItem::SetName(const char* name) { ReplaceString(&m_name, StrDupOrNull(name)); }

namespace {

// The display rank of the groups 0 to 9, and the heading of each rank.
constexpr int kGroupRank[10] = {0, 1, 4, 5, 6, 8, 7, 2, 3, 9};
// Indexed by rank, not by id: id 7 (KIND_RANDOM) has rank 2 and so the heading "Random". Ids 5, 6
// and 9 hold ranks 8, 7 and 9, which have no heading.
constexpr const char* kRankHeading[10] = {
    "Online", "Not In List", "Random", "Web Message", "Offline", "Waiting Authorization From", "Future Users Watch",
    nullptr,  nullptr,       nullptr};

int GroupRank(int group) { return group >= 0 && group <= 9 ? kGroupRank[group] : group; }

}  // namespace

const char* GetSeparatorName(int group) { return group >= 0 && group <= 9 ? kRankHeading[kGroupRank[group]] : nullptr; }

int CompareGroupOrder(int first, int second) {
  // Group 7 (rank 2) sorts before group 2 (rank 4). Id 100 ranks as 100 and so comes after the ids
  // 0 to 9.
  int a = GroupRank(first), b = GroupRank(second);
  return a < b ? -1 : a > b ? 1 : 0;
}

BCSeparatorItem::BCSeparatorItem(int group) : BCListItem(TAG_SEPR, group) {}

const char* BCSeparatorItem::GetName() const {
  const char* name = GetSeparatorName(m_group);
  return name ? name : "";
}
