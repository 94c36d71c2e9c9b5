#pragma once
// The owner's external applications as the controller handles them: the
// owner's own addition of a definition and the start of one for a request.
class BCContact;
class BCExternalApp;
class BCExternalRequestEvent;

// Appends the owner's own choice to his list (the list owns it), tells the
// preferences window (WM_EXTERNAL_APP_CHANGED, wParam 1) and saves the
// definitions. Never called with a definition a request built.
void AddExternalApp(BCExternalApp* app);

// Starts the owner's definition for a request of the contact: kinds 6 and 8
// with the server the request chose (one address) and the parameter values
// the definition lets it choose; kind 4 through the chosen server or the
// contact's address, on the side the request gives; the others on the
// contact's address, side 0 when he is behind the owner's own address,
// else whether the owner's connection is not direct. Nothing of the
// request names a program, a command line, a format or an extension.
bool LaunchRequestedApp(const BCExternalApp& app, BCContact* contact, const BCExternalRequestEvent* request);
