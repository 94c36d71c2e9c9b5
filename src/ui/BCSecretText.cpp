/*
 * Zeroes a text's bytes through a volatile pointer, so that the compiler must keep the stores.
 */
#include "ui/BCSecretText.h"

void WipeText(CString& text) {
  const int length = text.GetLength();
  if (length > 0) {
    volatile char* bytes = text.GetBuffer(length);
    for (int i = 0; i < length; ++i) bytes[i] = 0;
    text.ReleaseBuffer(0);
  }
  text.Empty();
}
