#pragma once
// Steps of the owner's windows that the windows themselves call: the work
// mode button after a change of mode, and the close of the tip of the day,
// which keeps the tips received meanwhile and the reading state.
class BCContact;
class CWnd;

void RefreshWorkModeButton();
void CloseOwnerWindowAndSave(BCContact* record, CWnd* window);
