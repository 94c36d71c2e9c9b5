/*
 * Zeroes a string's characters through a volatile pointer, then sets its length to zero.
 */
#include "account/BCSecretText.h"

void WipeText(CString& text) {
  if (text.IsEmpty()) return;
  const int length = text.GetLength();
  volatile char* bytes = text.GetBuffer(length);
  for (int i = 0; i < length; ++i) bytes[i] = 0;
  text.ReleaseBuffer(0);
}
