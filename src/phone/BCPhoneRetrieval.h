#pragma once
// What the phone details and dialing windows share: asking a user for his
// current phone locations, taking his answer, and the last-updated text.
#include <string>

#include "platform/kernel/WinTypes.h"

class BCContact;
class BCEventRecord;
class CWnd;

// Delivery of a phone details request.
constexpr DWORD PHONE_DETAILS_NORMAL = 0x100000;
constexpr DWORD PHONE_DETAILS_TO_LIST = 0x200000;
constexpr DWORD PHONE_DETAILS_URGENT = 0x400000;

// How an answer to a retrieval ended.
enum class BCRetrievalOutcome { Refused, Away, Busy, BusyResent, NotAvailable, Retrieved };

// A user who cannot answer (an older version, or listed and off line) is
// refused before anything is sent, with a note to the owner: false.
bool MayRetrievePhoneDetails(BCContact* user, HWND window);
// Sends the request with this window as the waiting one.
void RequestPhoneLocations(BCContact* user, CWnd* window);
// Handles the answer by its status: the away, N/A and busy notices (a busy
// notice may send the request again, to the contact list or urgent); a success replaces the user's received
// locations by the answer's (manual entries are kept) and stores the record.
BCRetrievalOutcome TakePhoneDetailsReply(BCContact* user, BCEventRecord* reply, CWnd* window);

// "(Last Updated: <date> <time>)" on one line, or in the dialing window's
// three-line form; "Never" before the first retrieval.
std::string LastUpdatedText(int seconds, bool threeLines);
