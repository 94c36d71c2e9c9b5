#pragma once
// Asking the owner before a peer's request starts a program: an upward seam
// that the peer-application windows fill at start-up. A request starts only
// a definition the owner confirmed once with its command lines shown, and
// the owner's automatic acceptance applies only to confirmed definitions.
class BCContact;
class BCExternalApp;

struct BCExternalLaunchOps {
  // Shows the definition's command lines (BCExternalApp::LaunchText) and asks
  // whether a request of the contact may start it: 1 yes, 0 no. Least form:
  // there is no window to ask in, so the answer is no and nothing starts
  // unconfirmed.
  int (*ConfirmExternalApp)(const BCExternalApp* app, const BCContact* contact) = [](const BCExternalApp*,
                                                                                      const BCContact*) { return 0; };
};

// Installs the table and returns the one it replaced.
BCExternalLaunchOps InstallExternalLaunchOps(const BCExternalLaunchOps& ops);
int ConfirmExternalApp(const BCExternalApp* app, const BCContact* contact);
