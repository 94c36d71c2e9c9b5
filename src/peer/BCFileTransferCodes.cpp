/*
 * Holds the ownership rule of status messages: which codes carry a heap object, and how each is
 * released, with free for malloc strings and delete for objects.
 */
#include "peer/BCFileTransferCodes.h"

#include <cstdlib>

#include "data/BCFileList.h"
#include "data/BCMemoryStream.h"

bool CarriesOwnedPointer(int code) {
  return code == XFER_EVT_NICK || code == XFER_EVT_FILE_ENTRY || code == XFER_EVT_ASK_EXISTING ||
         code == XFER_EVT_FILE_RECEIVED;
}

void FreeTransferEvent(int code, LPARAM lParam) {
  switch (code) {
    case XFER_EVT_NICK:
    case XFER_EVT_FILE_RECEIVED:
      std::free(reinterpret_cast<char*>(lParam));
      break;
    case XFER_EVT_FILE_ENTRY:
      delete reinterpret_cast<BCFileEntry*>(lParam);
      break;
    case XFER_EVT_ASK_EXISTING:
      delete reinterpret_cast<BCMemoryStream*>(lParam);
      break;
    // Plain values need nothing; a new owning code needs a case above.
    default:
      break;
  }
}
