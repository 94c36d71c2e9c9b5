#pragma once
// BCMessageLogListBox: the messages exchanged with one contact as a
// chat-like log (date, time, sender, the text wrapped to the box), owner
// drawn with variable heights and sorted by time, with a search. The box
// keeps showing its chosen row while another control has the focus. Its
// own keys move no caret: Delete asks the parent window to delete
// (WM_LOG_DELETE_KEY), Ctrl+A selects every row.
#include <functional>
#include <string>

#include "data/BCTime.h"
#include "platform/afx/AfxControls.h"

class BCContact;
class BCEventRecord;
class BCPtrVector;

// Message 1098: the log asks its window to delete (wParam and lParam 0).
#define WM_LOG_DELETE_KEY (WM_USER + 74)
// Posted to the log's window when a right click chose a row (no
// parameters).
constexpr UINT WM_HISTORY_LOG_SELECTED = WM_USER + 0x1003;

// Names are drawn with at most this many characters, the narrower one
// widened to the wider's width.
constexpr int kLogNameCharacters = 10;

// The next line of a text wrapped to width pixels, measured by extent
// (the pixel width of a text): a CR is skipped, an LF ends the line, a
// line that reaches the width is cut back to its last blank (not at its
// start), or kept as taken when it has none; a CR LF right after the last
// character taken goes with it. Answers the characters consumed (at least
// one while any remain).
std::size_t BreakLogLine(const char* text, std::size_t length, int width,
                         const std::function<int(const char*, std::size_t)>& extent, std::string* line);
// A moment whose date and time are as long as any (a two-digit day and
// month, an afternoon hour): the columns of dates and times are measured
// on it.
BCTime WidestMoment();
// How many lines the text makes at that width.
int CountLogLines(const char* text, int width, const std::function<int(const char*, std::size_t)>& extent);

class BCMessageLogListBox : public CListBox {
 public:
  BCMessageLogListBox() = default;
  ~BCMessageLogListBox() override;
  BCMessageLogListBox(const BCMessageLogListBox&) = delete;
  BCMessageLogListBox& operator=(const BCMessageLogListBox&) = delete;

  // The contact's stored messages of both directions, in time order.
  void Fill(BCContact* contact, int newestFirst);
  // A message event (not owned): at the top when newest first, else placed
  // by time.
  void AddEvent(BCEventRecord* event);
  void SetNewestFirst(int newestFirst);
  int GetNewestFirst() const { return m_newestFirst; }
  // The row whose message holds the pattern, searching from the first
  // selected row round to it; it becomes the only chosen row. -1 (and no
  // selection) when none does.
  int Find(const char* pattern, int matchCase, int down);
  BCEventRecord* GetSelectedEvent() const;
  void CollectSelected(BCPtrVector* events) const;
  int GetCurrent() const;
  void SetCurrent(int row);
  // The row of the event, or -1.
  int FindEvent(const BCEventRecord* event) const;

  // Measured when filled.
  int GetNameWidth() const { return m_nameWidth; }
  int GetTextWidth() const { return m_textWidth; }
  int GetLineHeight() const { return m_lineHeight; }
  const std::string& DrawnContactName() const { return m_contactName; }
  const std::string& DrawnOwnerName() const { return m_ownerName; }

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  int CompareItem(LPCOMPAREITEMSTRUCT item) override;
  int VKeyToItem(UINT key, UINT caret) override;

  afx_msg LRESULT OnSysKeyDown(WPARAM wParam, LPARAM lParam);
  afx_msg void OnKillFocusReflect();
  afx_msg void OnSetFocusReflect();
  afx_msg void OnRButtonDown(UINT flags, CPoint point);

 private:
  void MeasureWidths(BCContact* contact);
  int Extent(CDC* dc, const char* text, std::size_t length) const;
  bool Matches(int row, const std::string& pattern, int matchCase) const;

  int m_newestFirst = 1;
  int m_rememberedRow = -1;
  std::string m_contactName;  // what is drawn of each name
  std::string m_ownerName;
  int m_dateWidth = 0;
  int m_timeWidth = 0;
  int m_nameWidth = 0;
  int m_textWidth = 1;
  int m_lineHeight = 1;

  DECLARE_MESSAGE_MAP()
};
