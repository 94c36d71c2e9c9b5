/*
 * Implements CString on top of std::string, turning the int positions and counts of the interface
 * into ranges the string accepts. Extraction and editing clamp out-of-range values instead of
 * failing, while searches answer -1. Null text arguments are mostly read as empty text. Modifying
 * methods work on m_text in place; the trimming and case methods return the object so that calls
 * can be chained.
 */
#include "platform/afx/AfxString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Tests the range directly instead of calling tolower, so the result does not depend on the locale
// and the bytes of multi-byte UTF-8 characters stay as they are.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reduces a difference to -1, 0 or 1, since strcmp promises only the sign of its result.
int Sign(int v) { return (v > 0) - (v < 0); }

// The negative test must come first: cast to size_t, -1 would become a huge value and end up as
// the limit instead of 0.
std::size_t Clamp(int value, std::size_t limit) {
  if (value < 0) return 0;
  return std::min(static_cast<std::size_t>(value), limit);
}

}  // namespace

int CString::Compare(LPCSTR other) const { return Sign(std::strcmp(m_text.c_str(), other ? other : "")); }

int CString::CompareNoCase(LPCSTR other) const {
  const char* a = m_text.c_str();
  const char* b = other ? other : "";
  for (;; ++a, ++b) {
    // Compared as unsigned bytes, like strcmp, so UTF-8 bytes above 127 sort after ASCII. "Zoo"
    // against "apple" gives 1 here, but -1 from Compare, where 'Z' precedes 'a'.
    int ca = static_cast<unsigned char>(LowerAscii(*a));
    int cb = static_cast<unsigned char>(LowerAscii(*b));
    if (ca != cb || ca == 0) return Sign(ca - cb);
  }
}

void CString::FormatV(LPCSTR format, va_list args) {
  va_list copy;
  // Measuring consumes an argument list, so the first pass uses a copy and leaves args for the
  // second.
  va_copy(copy, args);
  int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (needed < 0) {
    m_text.clear();
    return;
  }
  // The measured length leaves out the closing NUL: "%d" with 42 needs 2, gets a buffer of 3 and
  // is cut back to 2.
  std::string out(static_cast<std::size_t>(needed) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<std::size_t>(needed));
  // The old text stays intact until this swap, so an argument may point into this very string.
  m_text.swap(out);
}

void CString::Format(LPCSTR format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(LPCSTR format, ...) {
  CString tail;
  va_list args;
  va_start(args, format);
  tail.FormatV(format, args);
  va_end(args);
  m_text += tail.m_text;
}

CString CString::Left(int count) const { return CString(m_text.substr(0, Clamp(count, m_text.size()))); }

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// The count is clamped to what remains after start: on "hello", Mid(3, 10) starts at 3, takes 2
// and gives "lo". A start past the end gives an empty string.
CString CString::Mid(int first, int count) const {
  std::size_t start = Clamp(first, m_text.size());
  return CString(m_text.substr(start, Clamp(count, m_text.size() - start)));
}

CString CString::Right(int count) const {
  std::size_t n = Clamp(count, m_text.size());
  return CString(m_text.substr(m_text.size() - n));
}

int CString::Find(char ch, int start) const {
  // A start equal to the length is allowed and simply finds no character.
  if (start < 0 || static_cast<std::size_t>(start) > m_text.size()) return -1;
  auto pos = m_text.find(ch, static_cast<std::size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::Find(LPCSTR sub, int start) const {
  // With start equal to the length, only an empty sub is found, at that position.
  if (!sub || start < 0 || static_cast<std::size_t>(start) > m_text.size()) return -1;
  auto pos = m_text.find(sub, static_cast<std::size_t>(start));
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::ReverseFind(char ch) const {
  auto pos = m_text.rfind(ch);
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

int CString::FindOneOf(LPCSTR chars) const {
  auto pos = m_text.find_first_of(chars ? chars : "");
  return pos == std::string::npos ? -1 : static_cast<int>(pos);
}

CString& CString::MakeLower() {
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), LowerAscii);
  return *this;
}

CString& CString::MakeUpper() {
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), UpperAscii);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_text.begin(), m_text.end());
  return *this;
}

CString& CString::TrimLeft() {
  auto it = std::find_if_not(m_text.begin(), m_text.end(), IsSpace);
  m_text.erase(m_text.begin(), it);
  return *this;
}

CString& CString::TrimLeft(char ch) {
  // When the text consists of ch alone, the search gives npos and erase removes everything.
  m_text.erase(0, m_text.find_first_not_of(ch));
  return *this;
}

CString& CString::TrimLeft(LPCSTR chars) {
  m_text.erase(0, m_text.find_first_not_of(chars ? chars : ""));
  return *this;
}

CString& CString::TrimRight() {
  while (!m_text.empty() && IsSpace(m_text.back())) m_text.pop_back();
  return *this;
}

CString& CString::TrimRight(char ch) {
  while (!m_text.empty() && m_text.back() == ch) m_text.pop_back();
  return *this;
}

CString& CString::TrimRight(LPCSTR chars) {
  auto pos = m_text.find_last_not_of(chars ? chars : "");
  // npos means that every byte is in chars, so all goes. Otherwise the cut is after the last byte
  // to keep: "ab--" with "-" finds 1 and erases from 2.
  m_text.erase(pos == std::string::npos ? 0 : pos + 1);
  return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }

int CString::Replace(char from, char to) {
  int count = 0;
  for (char& c : m_text)
    if (c == from) {
      c = to;
      ++count;
    }
  return count;
}

int CString::Replace(LPCSTR from, LPCSTR to) {
  if (!from || !*from) return 0;
  // Copies, because from or to may point into m_text, which changes during the loop.
  std::string what = from;
  std::string with = to ? to : "";
  int count = 0;
  // The search resumes behind the inserted text, so a replacement that contains the pattern cannot
  // loop forever: "a" to "aa" in "aba" gives "aabaa" and a count of 2.
  for (std::size_t pos = m_text.find(what); pos != std::string::npos; pos = m_text.find(what, pos + with.size())) {
    m_text.replace(pos, what.size(), with);
    ++count;
  }
  return count;
}

int CString::Remove(char ch) {
  auto before = m_text.size();
  m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
  return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, char ch) { return Insert(index, std::string(1, ch).c_str()); }

int CString::Insert(int index, LPCSTR text) {
  m_text.insert(Clamp(index, m_text.size()), text ? text : "");
  return GetLength();
}

// A negative index becomes 0 without shortening the count: Delete(-2, 3) removes the first three
// bytes. The new length is returned.
int CString::Delete(int index, int count) {
  std::size_t start = Clamp(index, m_text.size());
  m_text.erase(start, Clamp(count, m_text.size() - start));
  return GetLength();
}

CString CString::SpanIncluding(LPCSTR chars) const {
  // With no byte outside chars, pos is npos and the whole text is returned. "12ab" with "123"
  // stops at 2 and gives "12".
  auto pos = m_text.find_first_not_of(chars ? chars : "");
  return CString(m_text.substr(0, pos));
}

CString CString::SpanExcluding(LPCSTR chars) const {
  auto pos = m_text.find_first_of(chars ? chars : "");
  return CString(m_text.substr(0, pos));
}

LPSTR CString::GetBuffer(int minLength) {
  // Only grows, and the added NULs count as length until ReleaseBuffer: "abc" with minLength 10
  // reports a length of 10.
  if (minLength > GetLength()) m_text.resize(static_cast<std::size_t>(minLength));
  return m_text.data();
}

LPSTR CString::GetBufferSetLength(int length) {
  m_text.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
  return m_text.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0)
    m_text.resize(std::strlen(m_text.c_str()));
  else
    m_text.resize(Clamp(newLength, m_text.size()));
}

CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, LPCSTR b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(LPCSTR a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, char b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(char a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
