#include "core/BCMailHeaders.h"

#include <mutex>

#include "data/BCPtrVector.h"
#include "net/BCMailHeader.h"

namespace {

std::mutex g_mailLock;
// Owned BCMailHeader records; reached only under g_mailLock.
BCPtrVector g_MailHeaders;
int g_mailCount = 0;

void FreeHeaders() {
  for (int i = g_MailHeaders.GetCount() - 1; i >= 0; --i) delete static_cast<BCMailHeader*>(g_MailHeaders.GetAt(i));
  g_MailHeaders.SetCapacity(0);
}

}  // namespace

void AddMailHeader(BCMailHeader* header) {
  if (!header) return;
  std::lock_guard<std::mutex> hold(g_mailLock);
  g_MailHeaders.Add(header);
}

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
  for (int i = 0; i < g_MailHeaders.GetCount(); ++i) {
    const auto* header = static_cast<const BCMailHeader*>(g_MailHeaders.GetAt(i));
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
