#pragma once
// The launchers of the phone book's windows (their makers: BCPhoneBookOps,
// core/seams/BCPhoneBookSeam.h) and the dialing of a user's phone.
#include "core/seams/BCLaunch.h"
#include "core/seams/BCPhoneBookSeam.h"

class BCContact;
class BCEventRecord;

// The dialing window of a user for a reminder (kind 2037), or for no
// reminder (kind 1007).
int OpenDialingWindow(BCContact* contact, BCEventRecord* reminder);
int OpenDialing(BCContact* user);
int OpenPhoneDetails(BCContact* user, HWND parent);

// The window of a contact's reply to a phone request (kind 2034 in the
// owner's registry, one per contact) and the window that sends the owner's
// own reply (2035).
constexpr int WK_PHONE_REPLY = 2034;
constexpr int WK_SENDING_PHONE_REPLY = 2035;
int OpenPhoneReply(BCContact* user, const char* reply, HWND requestWindow);

// The text that dials a user's phone location of that index from the
// owner's current location, into a 256-byte area: false (and empty) when
// there is no such location or the text would not fit.
bool BuildDialString(BCContact* user, int index, char* output);
// Dialing a user's phone location i (command 33568 + i): the dial text
// (BuildDialString) is dialled as tones; nothing happens without the user
// or the location, and a text that does not fit the dial area is not
// dialled. Nonzero when dialling started.
int DialPhoneEntry(int command, BCContact* user);

// The address book (the window makes and shows its own frame, which is
// then registered).
int OpenAddressBook();
