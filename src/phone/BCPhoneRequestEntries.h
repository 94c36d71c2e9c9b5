#pragma once
// The phone requests' entries of the phone book's table: the incoming-event
// window's phone panes and the window of a contact's phone reply.
struct BCPhoneBookOps;

void FillPhoneRequestEntries(BCPhoneBookOps& ops);
