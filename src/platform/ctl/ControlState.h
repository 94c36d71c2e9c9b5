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

void RegisterListBox();
void RegisterEdit();

}  // namespace platform::ctl
