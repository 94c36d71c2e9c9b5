#pragma once
// Opens a stream's file by its Windows-style path and mode tag. New files are
// created readable by the owner only. Stand-in until the platform layer
// offers the same call; then it forwards there.
#include <cstdio>
#include <string>

#include "platform/WinTypes.h"

std::FILE* OpenStreamFileFor(const char* winPath, DWORD tag);
// The host path of a Windows-style path ('\' becomes '/').
std::string HostPathFor(const char* winPath);
