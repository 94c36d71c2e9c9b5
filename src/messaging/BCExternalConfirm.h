#pragma once
// The owner's confirmation before a contact's request starts one of his
// external-application definitions for the first time: the programs and
// command lines that would run, and Yes or No (No is the default, so an
// unattended box starts nothing).
#include <string>

class BCContact;
class BCExternalApp;

// The question as the box shows it.
std::string ExternalConfirmText(const BCExternalApp* app, const BCContact* contact);
// 1 when the owner said yes, else 0.
int ConfirmExternalAppWindow(const BCExternalApp* app, const BCContact* contact);
