#pragma once
// The roots of the class library's objects.
#include "platform/kernel/WinTypes.h"

struct CRuntimeClass;

class CObject {
 public:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
  virtual ~CObject() = default;

  static const CRuntimeClass classCObject;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  // Is the object of the class or of one derived from it (DECLARE_DYNAMIC
  // or DECLARE_DYNCREATE in each class on the way)?
  BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;
};

// A class description: its name, how to make one (DECLARE_DYNCREATE only)
// and the description of its base class (null for CObject):
//   DECLARE_DYNCREATE(BCSessionThread) in the class,
//   IMPLEMENT_DYNCREATE(BCSessionThread, CWinThread) in its source,
//   AfxBeginThread(RUNTIME_CLASS(BCSessionThread), ...) to make and start one;
//   DECLARE_DYNAMIC and IMPLEMENT_DYNAMIC for classes that only tell their kind.
struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;
  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

#define DECLARE_DYNAMIC(theClass)             \
 public:                                      \
  static const CRuntimeClass class##theClass; \
  const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(theClass) \
  DECLARE_DYNAMIC(theClass)         \
  static CObject* CreateObject();

#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

#define ZEL_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, create)                                  \
  const CRuntimeClass theClass::class##theClass = {#theClass, create, RUNTIME_CLASS(baseClass)}; \
  const CRuntimeClass* theClass::GetRuntimeClass() const { return RUNTIME_CLASS(theClass); }

#define IMPLEMENT_DYNAMIC(theClass, baseClass) ZEL_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, nullptr)

#define IMPLEMENT_DYNCREATE(theClass, baseClass)             \
  CObject* theClass::CreateObject() { return new theClass; } \
  ZEL_IMPLEMENT_RUNTIMECLASS(theClass, baseClass, &theClass::CreateObject)

struct ZelPosition__ {
  int unused;
};
typedef ZelPosition__* POSITION;
