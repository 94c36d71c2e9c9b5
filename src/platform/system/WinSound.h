#pragma once
// Event sounds. Nothing is played yet; every call is handed to the recorder
// (tests set one) and answered as Win32 answers a sound that was started.
#include <cstddef>
#include <functional>

#include "platform/kernel/WinTypes.h"

// sound is a file name, an alias, or (SND_MEMORY) a wave image in memory;
// null stops the sound playing.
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
