#pragma once
// The phone book's part of the start-up: installs the whole phone-book
// table of the core (BCPhoneBookOps, core/seams/BCPhoneBookSeam.h). Called
// once, before any thread starts.
#include "core/seams/BCPhoneBookSeam.h"

// Answers the table it replaced.
BCPhoneBookOps InstallPhoneWindows();
