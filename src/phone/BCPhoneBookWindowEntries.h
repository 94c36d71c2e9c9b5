#pragma once
// The phone book's table entries of the address-book window.
#include "core/seams/BCPhoneBookSeam.h"

void FillPhoneBookWindowEntries(BCPhoneBookOps& ops);
