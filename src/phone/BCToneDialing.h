#pragma once
// Dialing through the speaker: the dial is rendered on the calling thread
// and played on a short-lived thread of its own, which frees the image.
#include "platform/kernel/WinTypes.h"

class BCOwner;
class BCToneGenerator;
class CWinThread;
struct BCToneTimes;

// The logged-in owner's tone, break and pause times (each x 100 samples)
// and pause character; the initial times without an owner.
BCToneTimes OwnerToneTimes(const BCOwner* owner);

// Each answers the started thread, or null when nothing plays (an empty
// image is not played either).
CWinThread* StartDialing(const char* dial);
// The custom timing dialog's test: its own times and pause character, for
// this test alone.
CWinThread* StartToneTest(const char* dial, int breakTime, int toneTime, int pauseTime, const char* pauseChar);
// Plays the generator's image to its end, then deletes the generator.
UINT ToneDialingThread(LPVOID generator);
