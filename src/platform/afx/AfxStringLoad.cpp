#include "platform/afx/AfxString.h"

#include "platform/res/WinResources.h"

// Kept apart so that programs that never load a string need no string table.
BOOL CString::LoadString(UINT id) {
  const char* text = platform::FindString(id);
  m_text = text ? text : "";
  return text ? TRUE : FALSE;
}
