#pragma once
// What the controls share: a table of per-window state, the parent
// notification, and the text helpers.
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/ctl/WinControls.h"

namespace platform::ctl {

// Per-window state of one control class. The table is locked only to find
// an entry; a control's state is then used by the window's own thread.
template <class State>
class StateTable {
 public:
  State* Create(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto& slot = states_[hwnd];
    slot = std::make_unique<State>();
    return slot.get();
  }
  State* Find(HWND hwnd) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = states_.find(hwnd);
    return it == states_.end() ? nullptr : it->second.get();
  }
  void Erase(HWND hwnd) {
    std::unique_ptr<State> gone;
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = states_.find(hwnd);
    if (it == states_.end()) return;
    gone = std::move(it->second);
    states_.erase(it);
  }

 private:
  std::mutex mutex_;
  std::map<HWND, std::unique_ptr<State>> states_;
};

// WM_COMMAND with the control's id and the code to its parent.
void NotifyParent(HWND hwnd, int code);
// Case-insensitive comparison of ASCII letters; other bytes as they are.
int CompareNoCase(const std::string& a, const std::string& b);
bool HasPrefixNoCase(const std::string& text, const std::string& prefix);
std::string EncodeUtf8(char32_t c);

// Where a row goes in a sorted list of count rows, by binary search with
// compare(i) < 0 meaning "before row i": a comparator that answers the same
// for every pair still gives one fixed order.
template <class Compare>
int SortedPosition(int count, Compare compare) {
  int lo = 0, hi = count;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    if (compare(mid) < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// A row's text through the control's length and text messages, cut to the
// caller's buffer; -1 when the length message refuses the index.
int BoundedRowText(HWND hwnd, UINT lengthMessage, UINT textMessage, int index, char* buffer, int size);

// Registers a control class of ours (double clicks, the given background).
void RegisterControlClass(const char* name, WNDPROC proc, int backgroundColor);

void RegisterListBox();
void RegisterEdit();
void RegisterComboBox();

}  // namespace platform::ctl
