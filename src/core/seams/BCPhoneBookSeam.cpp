/*
 * Holds the phone book's current table, swaps it whole on request and forwards tone dialing to its
 * installed entry.
 */
#include "core/seams/BCPhoneBookSeam.h"

#include <utility>

namespace {

BCPhoneBookOps g_phoneBookOps;

}  // namespace

BCPhoneBookOps InstallPhoneBookOps(const BCPhoneBookOps& ops) { return std::exchange(g_phoneBookOps, ops); }
const BCPhoneBookOps& PhoneBookOps() { return g_phoneBookOps; }

int StartToneDialing(const char* dial) { return g_phoneBookOps.StartToneDialing(dial); }
