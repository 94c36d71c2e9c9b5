#pragma once
// Texts inside stored records: the readers accept at most 511 bytes before
// the NUL, so a writer cuts a longer text (at a character boundary) to the
// longest length that reads back rather than store a record that cannot be
// read again.
#include "data/BCStream.h"

constexpr int kMaxRecordText = 511;

void WriteRecordString(BCStream* stream, const char* text);
