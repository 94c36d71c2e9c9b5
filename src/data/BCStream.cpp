/*
 * Throws the common stream failure and resolves string length limits.
 */
#include "data/BCStream.h"

void ThrowStreamFailure() { throw ZCException(1); }

int StringLimit(int maximum) { return maximum == -1 ? 32767 : maximum == 0 ? 512 : maximum; }
