#pragma once
// The chat's entries of the peer applications' table.
struct BCPeerOps;

void FillChatEntries(BCPeerOps& ops);
// The chat half of closing every chat and file window.
void CloseChatWindows();
