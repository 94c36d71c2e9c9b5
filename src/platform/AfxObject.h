#pragma once
// The roots of the class library's objects.
#include "platform/WinTypes.h"

class CObject {
 public:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
  virtual ~CObject() = default;
};

struct ZelPosition__ {
  int unused;
};
typedef ZelPosition__* POSITION;
