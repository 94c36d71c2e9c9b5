#pragma once
// The roots of the class library's objects.
#include "platform/kernel/WinTypes.h"

class CObject {
 public:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
  virtual ~CObject() = default;
};

// Objects that can be made from their class description:
//   DECLARE_DYNCREATE(BCSessionThread) in the class,
//   IMPLEMENT_DYNCREATE(BCSessionThread, CWinThread) in its source,
//   AfxBeginThread(RUNTIME_CLASS(BCSessionThread), ...) to make and start one.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  CObject* (*m_pfnCreateObject)();
  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

#define DECLARE_DYNCREATE(theClass)            \
 public:                                       \
  static const CRuntimeClass class##theClass;  \
  static CObject* CreateObject();

#define IMPLEMENT_DYNCREATE(theClass, baseClass)                 \
  CObject* theClass::CreateObject() { return new theClass; }     \
  const CRuntimeClass theClass::class##theClass = {#theClass, &theClass::CreateObject};

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

struct ZelPosition__ {
  int unused;
};
typedef ZelPosition__* POSITION;
