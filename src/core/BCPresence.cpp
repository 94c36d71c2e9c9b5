#include "core/BCPresence.h"

void CheckLongTimers(int) {}

void PollUserActivity(int) {}

void CheckAutoAway(int) {}
