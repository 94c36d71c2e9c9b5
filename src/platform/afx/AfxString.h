/*
 * Wraps a std::string in an interface of int lengths and LPCSTR arguments. Constructors and
 * assignments take null as empty text, and the conversion to LPCSTR lets an object be passed where
 * a C string is expected. The comparison operators all go through Compare, so they share its byte
 * order and its stop at the first NUL.
 */
#pragma once
// CString: a byte string of UTF-8 text, as the class library keeps it.
// Lengths and positions are byte counts; case changes touch ASCII only.
#include "platform/kernel/WinTypes.h"

#include <cstdarg>
#include <string>

class CString {
 public:
  CString() = default;
  CString(LPCSTR text) : m_text(text ? text : "") {}  // NOLINT: as the class library converts
  // Takes exactly length bytes, so text needs no closing NUL and embedded NULs are kept. The
  // length is ignored when text is null.
  CString(LPCSTR text, int length) : m_text(text ? std::string(text, static_cast<std::size_t>(length)) : "") {}
  // A repeat of zero or less gives an empty string; CString('-', 3) gives "---".
  CString(char ch, int repeat = 1) : m_text(static_cast<std::size_t>(repeat > 0 ? repeat : 0), ch) {}
  CString(const std::string& text) : m_text(text) {}  // NOLINT

  int GetLength() const { return static_cast<int>(m_text.size()); }
  bool IsEmpty() const { return m_text.empty(); }
  void Empty() { m_text.clear(); }
  // at() checks the index: the length itself, or a negative index (huge after the cast), throws
  // std::out_of_range.
  char GetAt(int index) const { return m_text.at(static_cast<std::size_t>(index)); }
  void SetAt(int index, char ch) { m_text.at(static_cast<std::size_t>(index)) = ch; }
  char operator[](int index) const { return GetAt(index); }
  // The pointer holds only until the text changes or the object dies. A variadic call such as
  // Format does not apply this conversion to its extra arguments, so pass GetString() there.
  operator LPCSTR() const { return m_text.c_str(); }
  LPCSTR GetString() const { return m_text.c_str(); }
  const std::string& Str() const { return m_text; }

  CString& operator=(LPCSTR text) {
    m_text = text ? text : "";
    return *this;
  }
  CString& operator=(char ch) {
    m_text.assign(1, ch);
    return *this;
  }
  CString& operator+=(const CString& other) {
    m_text += other.m_text;
    return *this;
  }
  // Null adds nothing. Text is read up to its first NUL, whereas appending a CString keeps
  // embedded ones.
  CString& operator+=(LPCSTR text) {
    if (text) m_text += text;
    return *this;
  }
  CString& operator+=(char ch) {
    m_text += ch;
    return *this;
  }

  int Compare(LPCSTR other) const;
  int CompareNoCase(LPCSTR other) const;

  // The attribute lets the compiler check arguments against the format. Its indices count the
  // hidden this as 1, hence 2 and 3.
  void Format(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
  void FormatV(LPCSTR format, va_list args);
  void AppendFormat(LPCSTR format, ...) __attribute__((format(printf, 2, 3)));

  CString Left(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Right(int count) const;
  int Find(char ch, int start = 0) const;
  int Find(LPCSTR sub, int start = 0) const;
  int ReverseFind(char ch) const;
  int FindOneOf(LPCSTR chars) const;

  CString& MakeLower();
  CString& MakeUpper();
  CString& MakeReverse();
  CString& TrimLeft();
  CString& TrimLeft(char ch);
  CString& TrimLeft(LPCSTR chars);
  CString& TrimRight();
  CString& TrimRight(char ch);
  CString& TrimRight(LPCSTR chars);
  CString& Trim();

  int Replace(char from, char to);
  int Replace(LPCSTR from, LPCSTR to);
  int Remove(char ch);
  int Insert(int index, char ch);
  int Insert(int index, LPCSTR text);
  int Delete(int index, int count = 1);
  CString SpanIncluding(LPCSTR chars) const;
  CString SpanExcluding(LPCSTR chars) const;

  // A writable buffer of at least minLength bytes plus the closing NUL;
  // ReleaseBuffer(-1) takes the length up to the first NUL.
  LPSTR GetBuffer(int minLength = 0);
  // Sets the length exactly, cutting longer text or padding with NULs; a negative length counts as
  // 0.
  LPSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // The text of a string-table entry; false (and empty) when there is none.
  BOOL LoadString(UINT id);

 private:
  std::string m_text;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, LPCSTR b);
CString operator+(LPCSTR a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

// The LPCSTR overloads match exactly; without them the conversions to and from LPCSTR would make a
// mixed comparison ambiguous.
inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
// With the C string on the left the test is mirrored: "a" < b asks whether b.Compare("a") is above
// 0, which holds for b = "b".
inline bool operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
inline bool operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
inline bool operator<=(LPCSTR a, const CString& b) { return b.Compare(a) >= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }
inline bool operator>=(LPCSTR a, const CString& b) { return b.Compare(a) <= 0; }
