/*
 * Maps three text commands onto the address-book functions and turns each outcome into one answer
 * line. Listing writes a line per contact through Out first, and the count comes back as the
 * answer, so a reader can take the "ok" line as the end of the list.
 */
#include "DriverAddressBook.h"

#include "DriverLines.h"
#include "core/BCAddressBookTransfer.h"
#include "core/BCContactList.h"
#include "data/BCContact.h"

namespace driver {

namespace {

std::string ListBook() {
  for (int i = 0; i < g_AddressBookContacts.GetCount(); ++i) {
    auto* contact = static_cast<BCContact*>(g_AddressBookContacts.GetAt(i));
    Out("book " + std::to_string(contact->m_number) + " " + Escape(contact->GetDisplayName()));
  }
  return "ok " + std::to_string(g_AddressBookContacts.GetCount());
}

}  // namespace

bool RunAddressBookCommand(const std::string& command, const std::string& rest, std::string* answer) {
  // An empty path is answered before the export or import is called, so neither runs without a
  // file name.
  if (command == "export-book") {
    *answer = rest.empty() ? "error export-book needs a path"
              : ExportAddressBook(rest.c_str()) ? "ok"
                                                : "error the address book was not exported";
    return true;
  }
  if (command == "import-book") {
    *answer = rest.empty() ? "error import-book needs a path"
              : ImportAddressBook(rest.c_str()) ? "ok"
                                                : "error the address book was not imported";
    return true;
  }
  if (command == "book?") {
    *answer = ListBook();
    return true;
  }
  return false;
}

}  // namespace driver
