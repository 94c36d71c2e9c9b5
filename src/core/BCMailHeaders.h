#pragma once
// The headers of the mailbox as the last mail check found them, and how
// many messages it held. The checker fills the list on the sockets thread
// while the user-interface thread may read it, so every access goes
// through these functions, under one lock; a reader works on a copy.
#include <functional>
#include <memory>
#include <vector>

class BCMailHeader;

// Takes the header over and appends it.
void AddMailHeader(BCMailHeader* header);
// Runs edit on the kept list, under the lock (the mail checker's seen-list
// update).
void EditMailHeaders(const std::function<void(std::vector<std::unique_ptr<BCMailHeader>>&)>& edit);
// Frees every header kept.
void ClearMailHeaders();
int GetMailCount();
void SetMailCount(int count);
// Copies of the kept headers, in their order.
std::vector<std::unique_ptr<BCMailHeader>> CopyMailHeaders();
// A fresh process's list: empty, no messages.
void ResetMailHeaders();
