#pragma once
// The text format every participant carries, in the rich edit's character
// format order. Heights are points here; the panes give the control twips.
#include <cstring>

#include "platform/kernel/WinTypes.h"

constexpr DWORD CHAT_STYLE_SIZE = 60;
constexpr DWORD CHAT_STYLE_MASK = 0xE800000F;
constexpr DWORD CHAT_EFFECT_BOLD = 1;
constexpr DWORD CHAT_EFFECT_ITALIC = 2;
constexpr DWORD CHAT_EFFECT_UNDERLINE = 4;
constexpr DWORD CHAT_EFFECT_STRIKEOUT = 8;
constexpr DWORD CHAT_EFFECTS_ALL = 15;
constexpr int CHAT_TWIPS_PER_POINT = 20;

struct BCChatStyle {
  DWORD size = CHAT_STYLE_SIZE;
  DWORD mask = CHAT_STYLE_MASK;
  DWORD effects = 0;
  LONG height = 12;
  LONG offset = 0;
  COLORREF colour = 0xFFFFFF;
  BYTE charset = 1;
  BYTE pitch = 0;
  char face[32] = "Arial";

  // Copies at most 31 bytes, cut on a character boundary.
  void SetFace(const char* text);
  bool SameFont(const char* text, BYTE set, BYTE pitchAndFamily) const {
    return std::strcmp(face, text ? text : "") == 0 && charset == set && pitch == pitchAndFamily;
  }
};

// The length of text's first n bytes cut back to a whole UTF-8 character.
int Utf8Boundary(const char* text, int n);
// The length of the last whole UTF-8 character of the n bytes (1 for a
// stray byte), 0 when n is 0.
int Utf8LastCharLength(const BYTE* bytes, int n);
