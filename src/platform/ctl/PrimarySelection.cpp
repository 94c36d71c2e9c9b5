/*
 * Keeps the last selected text behind a mutex and passes it on to an installed desktop backend
 * when there is one; the kept copy answers when that backend gives nothing.
 */
#include "platform/ctl/PrimarySelection.h"

#include <mutex>

namespace platform {

namespace {

struct Selection {
  std::mutex mutex;
  const PrimarySelectionOps* ops = nullptr;
  std::string text;  // ours, also while a desktop holds it
};

Selection& Held() {
  static auto* held = new Selection;
  return *held;
}

}  // namespace

void SetPrimarySelectionOps(const PrimarySelectionOps* ops) {
  std::lock_guard<std::mutex> lock(Held().mutex);
  // The pointer alone is kept: the struct must stay alive while installed.
  Held().ops = ops;
}

void SetPrimarySelection(const std::string& utf8) {
  const PrimarySelectionOps* ops;
  {
    std::lock_guard<std::mutex> lock(Held().mutex);
    Held().text = utf8;
    ops = Held().ops;
  }
  // Called after the lock is released: the mutex is not recursive, so a backend that calls back in
  // here would otherwise deadlock.
  if (ops && ops->setText) ops->setText(utf8, ops->context);
}

bool PrimarySelection(std::string* utf8) {
  const PrimarySelectionOps* ops;
  {
    std::lock_guard<std::mutex> lock(Held().mutex);
    ops = Held().ops;
  }
  if (ops && ops->getText && ops->getText(utf8, ops->context)) return true;
  std::lock_guard<std::mutex> lock(Held().mutex);
  if (Held().text.empty()) return false;
  *utf8 = Held().text;
  return true;
}

}  // namespace platform
