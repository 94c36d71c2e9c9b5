#pragma once
// The owner's external applications page in a tabbed dialog of its own, as
// the preferences host it: registered as the preferences window, so that
// the server's changes reach the page, and committed by its OK.
namespace driver {

// Opens it (or brings the open one forward); false without an owner.
bool OpenExternalApps();

}  // namespace driver
