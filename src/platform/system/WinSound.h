#pragma once
// Event sounds, played through the audio output (AudioOutput.h).
//
// One PlaySound sound plays at a time; a new one stops the one before (with
// SND_NOSTOP the call fails instead while one plays). SND_ASYNC returns at
// once, otherwise the call returns when the sound has played; SND_LOOP
// repeats an asynchronous sound until the next call. A null sound or
// SND_PURGE stops the sound. A name is a wave file (SND_FILENAME), an alias
// (SND_ALIAS: the file of HKEY_CURRENT_USER
// "AppEvents\Schemes\Apps\.Default\<alias>\.Current"), or without either
// flag an alias and then a file; with SND_MEMORY a wave image in memory,
// read no further than its RIFF header's size. A sound that cannot be found
// or read plays the default tone, or with SND_NODEFAULT fails. Without an
// audio device every sound fails quietly (FALSE, no message); a damaged
// wave never plays garbage.
//
// With a recorder set (tests of callers), nothing is played: every call is
// handed to the recorder and answered as Win32 answers a sound that started.
#include <cstddef>
#include <functional>

#include "platform/kernel/WinTypes.h"

BOOL PlaySound(LPCSTR sound, HMODULE module, DWORD flags);
BOOL sndPlaySound(LPCSTR sound, UINT flags);

namespace platform {

// soundOrNull: the name, or null for a wave in memory and for a stop.
// memory/memorySize: the in-memory wave and its size as its RIFF header gives
// it (header included; 0 when the bytes are not a RIFF image).
using SoundRecorder =
    std::function<void(const char* soundOrNull, DWORD flags, const void* memory, std::size_t memorySize)>;

// Every later call goes to the recorder; an empty function removes it.
void SetSoundRecorder(SoundRecorder recorder);

// Size of a RIFF image from its header (8 + the chunk size), or 0.
std::size_t RiffImageSize(const void* image);

}  // namespace platform
