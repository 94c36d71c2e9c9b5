#pragma once
// Sizes of the texts that events write about themselves. GetHistoryText and
// GetSummary cut what they write to the size they are given; these are the
// sizes their callers give.
constexpr int kEventHistoryTextSize = 4096;
constexpr int kEventSummarySize = 1024;

// Phrases of the phone-call flag, from the string table.
constexpr unsigned IDS_PHONE_MAY_I_CALL = 61646;
constexpr unsigned IDS_PHONE_PLEASE_CALL = 61647;
