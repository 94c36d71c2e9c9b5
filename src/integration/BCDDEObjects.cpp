/*
 * Counts references, owns DDE string handles and finds conversations by their handle.
 */
#include "integration/BCDDEObjects.h"

#include "integration/BCDDEConv.h"
#include "integration/BCDDEServer.h"

int BCDDECountedObject::AddRef() { return ++m_refCount; }

int BCDDECountedObject::Release() {
  // Kept in a local because the object, and its count with it, may be gone by the return.
  int count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

BCHSZ::~BCHSZ() { Free(); }

void BCHSZ::Free() {
  if (m_hsz) DdeFreeStringHandle(m_idInst, m_hsz);
  m_hsz = nullptr;
}

// Overwrites m_hsz without freeing it, so an object that already holds a handle needs Set.
BOOL BCHSZ::Create(BCDDEServer* server, LPCSTR text) {
  m_idInst = server->m_idInst;
  m_hsz = DdeCreateStringHandle(m_idInst, text, CP_WINANSI);
  return m_hsz != nullptr;
}

BOOL BCHSZ::Set(BCDDEServer* server, LPCSTR text) {
  Free();
  return Create(server, text);
}

BCDDEConv* BCDDEConvList::FindByHandle(HCONV conv) const {
  for (POSITION pos = GetHeadPosition(); pos;) {
    auto* c = static_cast<BCDDEConv*>(GetNext(pos));
    if (c->m_hConv == conv) return c;
  }
  return nullptr;
}
