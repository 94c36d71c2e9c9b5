#pragma once
// What the directory search window and the search wizards share: the
// checks of the criteria typed, the requests they make, the address an
// invitation may go to, and the modal windows opened over a found user.
#include <string>

#include "platform/kernel/WinTypes.h"

class CWnd;
class BCContact;

namespace search {

// The control's text without blanks at either end.
std::string Trimmed(HWND window, int id);

// Each checks what was typed, says why in a box over box when it cannot be
// searched for, and otherwise asks the server, the answers going to
// waiting. True when the request went out.
bool ByNumber(const std::string& typed, CWnd* waiting, HWND box);
bool ByNames(const std::string& nick, const std::string& first, const std::string& last, CWnd* waiting, HWND box);
bool ByEmail(const std::string& email, CWnd* waiting, HWND box);

// An address an invitation, a watch or a notice may go to: a whole
// address, without a blank or line break (it reaches a mailer) and without
// the field separator. False when a box said why not.
bool InviteAddress(const std::string& email, HWND box);

// A stop box with the string's text; answers 0.
int Refuse(UINT textId);

// Runs a window made for a user modally, with its pointer in the slot
// meanwhile; "... not opened" when nothing made it.
int RunModalWindow(CWnd* made, UINT templateId, CWnd** slot, const char* what);
int RunUserDetails(BCContact* user, CWnd** slot);
int RunMessageWindow(BCContact* user, CWnd** slot);

// The personal message of an invitation edited in a modal text dialog over
// parent (its pointer in the slot meanwhile); a text with the field
// separator is refused and the old one kept. False when parent went away
// meanwhile.
bool EditPersonalMessage(std::string& message, CWnd* parent, CWnd** slot);

// True when the menu-data library names at least one other directory.
bool HasOtherDirectories();

}  // namespace search
