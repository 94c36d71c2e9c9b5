/*
 * Lets the phone book's table open the address-book window through OpenAddressBookWindow.
 */
#include "phone/BCPhoneBookWindowEntries.h"

#include "phone/BCPhoneFrame.h"

void FillPhoneBookWindowEntries(BCPhoneBookOps& ops) { ops.MakeAddressBookWindow = &OpenAddressBookWindow; }
