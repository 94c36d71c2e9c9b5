/*
 * Keeps the kept headers and the message count as two separate values behind one mutex. Each
 * public function takes the lock itself before touching either, while FreeHeaders relies on its
 * caller to hold it.
 */
#include "core/BCMailHeaders.h"

#include <mutex>

#include "net/BCMailHeader.h"

namespace {

std::mutex g_mailLock;
// Reached only under g_mailLock.
std::vector<std::unique_ptr<BCMailHeader>> g_MailHeaders;
// Set on its own by SetMailCount, so it need not equal the size of g_MailHeaders.
int g_mailCount = 0;

void FreeHeaders() { g_MailHeaders.clear(); }

}  // namespace

void AddMailHeader(BCMailHeader* header) {
  if (!header) return;
  std::lock_guard<std::mutex> hold(g_mailLock);
  g_MailHeaders.emplace_back(header);
}

void EditMailHeaders(const std::function<void(std::vector<std::unique_ptr<BCMailHeader>>&)>& edit) {
  // The mutex is not recursive, so edit must not call back into the functions here that lock it.
  std::lock_guard<std::mutex> hold(g_mailLock);
  edit(g_MailHeaders);
}

// Leaves the count as it was; ResetMailHeaders clears both.
void ClearMailHeaders() {
  std::lock_guard<std::mutex> hold(g_mailLock);
  FreeHeaders();
}

int GetMailCount() {
  std::lock_guard<std::mutex> hold(g_mailLock);
  return g_mailCount;
}

void SetMailCount(int count) {
  std::lock_guard<std::mutex> hold(g_mailLock);
  g_mailCount = count;
}

std::vector<std::unique_ptr<BCMailHeader>> CopyMailHeaders() {
  std::lock_guard<std::mutex> hold(g_mailLock);
  std::vector<std::unique_ptr<BCMailHeader>> copies;
  for (const std::unique_ptr<BCMailHeader>& header : g_MailHeaders) {
    auto copy = std::make_unique<BCMailHeader>();
    copy->SetFrom(header->GetFrom());
    copy->SetSubject(header->GetSubject());
    copy->SetDate(header->GetDate());
    copy->SetUidl(header->GetUidl());
    copies.push_back(std::move(copy));
  }
  return copies;
}

void ResetMailHeaders() {
  std::lock_guard<std::mutex> hold(g_mailLock);
  FreeHeaders();
  g_mailCount = 0;
}
