#pragma once
// Export of the owner's whole database into one file, and import of such a
// file, whose contacts become address-book-only contacts.
//
// The export is a copy of the database whose owner record has its
// password, SOCKS password and mail password empty; it is written under a
// temporary name beside the target, mode 0600, and renamed into place.
// The import opens the other database through a store of its own in a
// private folder (0700) and touches none of the owner's stores, outbox or
// lists but for the contacts it inserts.

// 1 written, 0 failed (the target is then as it was).
int ExportAddressBook(const char* path);
// 1 imported, 0 failed.
int ImportAddressBook(const char* path);
