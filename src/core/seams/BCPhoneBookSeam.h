#pragma once
// The phone book's seam: tone dialing, the dialing and phone details
// windows and the address book. Its owner, the phone book, installs it
// whole with InstallPhoneBookOps when it exists; until then nothing is
// dialled and every maker is null (core/seams/BCPhoneBookLaunchers.h).
#include "core/seams/BCSeamTable.h"
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCEventRecord;
class BCOwner;
class BCPtrVector;
class CWnd;

struct BCPhoneBookOps {
  // Dials the text as tones through the speaker on a thread of its own:
  // nonzero when dialling started. Least form: no tone dialing, nothing
  // dialled (a line on standard error that does not repeat the number), 0.
  int (*StartToneDialing)(const char* dial) = [](const char*) {
    return least::Say(0, "tone dialing not available: nothing dialled");
  };
  // The dialing window for a reminder or none (1616), and a user's phone
  // details (1621).
  CWnd* (*MakeDialingDialog)(BCContact* user, BCEventRecord* reminder) = nullptr;
  CWnd* (*MakePhoneDetailsDialog)(BCContact* user, HWND parent) = nullptr;
  // The address book's frame window over the listed contacts, 625 x 360
  // with the large flag (else 500 x 300), already made and shown.
  CWnd* (*MakeAddressBookWindow)(BCPtrVector* contacts, int large) = nullptr;
  // The preferences' dialing settings page over the owner, a page object
  // not yet created: the preferences dialog creates it from its template
  // (IDD_PHONE_LOCATIONS) and owns it. Null: the dialog shows an empty page
  // in its place, which is always valid and writes nothing.
  CWnd* (*MakePhoneLocationsPage)(BCOwner* owner) = nullptr;
  // ---- phone requests ----
  // The incoming-event window's pane for a phone request (event 20, made
  // from IDD_PHONE_REQUEST_PANE) or a phone-details request (22, from
  // IDD_PHONE_SETTINGS_PANE): a pane not yet created, which the window
  // creates and owns. Null: the window shows the event's text instead.
  CWnd* (*MakePhoneRequestPane)(int eventType, BCContact* sender, CWnd* parent) = nullptr;
  // The window of a contact's reply to the owner's phone request (1609)
  // over the reply's text, not yet created; the request window waits for
  // it. Null: OpenPhoneReply says it is not opened and the request is over.
  CWnd* (*MakePhoneReplyDialog)(BCContact* user, const char* reply, HWND requestWindow) = nullptr;
};

BCPhoneBookOps InstallPhoneBookOps(const BCPhoneBookOps& ops);
const BCPhoneBookOps& PhoneBookOps();

int StartToneDialing(const char* dial);
