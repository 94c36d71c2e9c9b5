#pragma once
// Passwords held in texts are overwritten before the text lets them go.
#include "platform/afx/AfxString.h"

// Overwrites the text's bytes and empties it.
void WipeText(CString& text);
