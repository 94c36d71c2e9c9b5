#include "data/BCStream.h"

void ThrowStreamFailure() { throw ZCException(1); }
