#pragma once
// Shared utilities of the data model: the country table, number texts, field
// checks that explain a rejection in a message box, message boxes by string
// id, heap-string operations (heap texts are malloc'd; free them with free),
// install paths and program-wide registry settings, the owner's registry key
// path, sound events and the dial-up connection probe.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/kernel/WinTypes.h"

// ---- countries ------------------------------------------------------------
struct BCCountryEntry {
  std::int16_t code;
  const char* name;
  BYTE flag;
};
constexpr int kCountryCount = 244;  // row 0 "not entered", 242 countries, "Unknown"
extern const BCCountryEntry g_CountryTable[kCountryCount];

// Null for 0; the row's name (and flag) for a known code; "Unknown", flag 0, else.
const char* GetCountryName(int code, BYTE* flagOut = nullptr);
// 0 for null or no match; -1 for the empty text.
int GetCountryCode(const char* name);

// Works with any combo box offering AddString / SetItemData / GetCount /
// GetItemData with the usual meanings (CB_ERR is negative).
template <class Combo>
void FillCountryCombo(Combo& combo) {
  for (int i = 0; i < kCountryCount - 1; ++i) {
    int index = combo.AddString(g_CountryTable[i].name);
    if (index >= 0) combo.SetItemData(index, static_cast<DWORD_PTR>(static_cast<INT_PTR>(g_CountryTable[i].code)));
  }
}
// Index of the first item whose data equals the code as an unsigned 16-bit
// number; 0 when none.
template <class Combo>
int FindComboItemByData(Combo& combo, int code) {
  DWORD_PTR wanted = static_cast<std::uint16_t>(code);
  for (int i = 0, n = combo.GetCount(); i < n; ++i)
    if (static_cast<DWORD_PTR>(combo.GetItemData(i)) == wanted) return i;
  return 0;
}

// ---- texts into a caller's buffer -----------------------------------------
// Every function that writes a text into a caller's buffer takes the buffer's
// size in bytes (the terminator included) and cuts the text so that it fits,
// never inside a UTF-8 sequence. A size of 0 writes nothing.

// The bytes of the first length bytes of text that fit into size bytes with
// a terminator and end on a character boundary.
std::size_t Utf8Fit(const char* text, std::size_t length, std::size_t size);
// Copies text (null counts as empty) into out, cut to fit; answers out.
char* CopyTextCut(char* out, std::size_t size, const char* text);
char* CopyTextCut(char* out, std::size_t size, const std::string& text);
// printf into out, cut to fit; answers out.
char* FormatTextCut(char* out, std::size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// ---- number texts ---------------------------------------------------------
// "%d.%d.%d.%d", lowest byte first; 0 gives an empty buffer and null.
char* FormatIpAddress(DWORD ip, char* buffer, int size);
// "%d Bytes", "%d Kb", "%.2f Mb".
char* FormatByteSize(DWORD n, char* buffer, int size);

// ---- message boxes and field checks ---------------------------------------
// The caption of boxes shown without one of their own.
const char* GetAppName();
int MessageBoxById(UINT textId, UINT captionId, UINT flags, HWND window);
int CheckFileName(const char* name, HWND window);
void SanitizeFileName(const char* src, char* dst, int size);
int CheckFieldText(const char* text, const char* fieldName, int reserved, int noQuote, HWND window);
int CheckFieldTextById(const char* text, UINT fieldNameId, int reserved, int noQuote, HWND window);
int CheckIntegerField(const char* text, const char* fieldName, int min, int max, HWND window);
// kind 0: at most 15 characters, kind 1: at most 5, others unlimited.
int CheckPhoneField(const char* text, const char* fieldName, HWND window, int kind);
int IsEmailAddress(const char* text);
void StripDashes(const char* src, char* dst, int size);

// ---- clipboard ------------------------------------------------------------
// The name of a standard clipboard format ("TEXT", "BITMAP", ...), or the
// empty text.
char* GetClipboardFormatText(char* out, int size, UINT format);

// ---- heap strings ---------------------------------------------------------
// Frees the text in the slot and stores newText there (no copy); returns it.
char* ReplaceString(char** slot, char* newText);
char* StrDupOrNull(const char* text);
char* IntToNewString(int n);
// Null for null and for "N\A".
char* StrDupUnlessNA(const char* text);
// strcmp where null sorts after every text.
int CompareStrings(const char* a, const char* b);
// Copies the token before the delimiter (cut to fit outSize); returns its full length.
int CopyUntil(const char* text, char* out, char delimiter, int outSize);
// The first occurrence replaced; without one, "text replacement".
char* ReplaceFirst(const char* text, const char* pattern, const char* replacement, char* out, int size);
int TextAfter(const char* text, const char* marker, char* out, int size);
char* TrimLeadingBlanks(char* text);
char* TrimTrailingBlanks(char* text);
void ClearIntPair(std::int32_t* pair);

// A tip sent by the server.
struct BCCodeName {
  BCCodeName(std::int32_t id, const char* text);
  ~BCCodeName();
  BCCodeName(const BCCodeName&) = delete;
  BCCodeName& operator=(const BCCodeName&) = delete;
  std::int32_t m_id;
  char* m_text;
};

// ---- registry paths and settings ------------------------------------------
extern const char* const kProductKey;  // "Software\Kestrovan\ZEL\"
// The current owner's key path "<product key>Owners\<number>\".
extern char g_OwnerKeyPath[264];
extern DWORD g_OwnerKeyNumber;
void SetOwnerKeyPath(DWORD number);

// Each returns the buffer, or null when the value is absent.
char* GetUinDirSetting(char* buffer, int size);
char* GetDatabaseDirSetting(char* buffer, int size);
char* GetProgramFilesDir(char* buffer, int size);
char* GetAppPathSetting(char* buffer, int size);
char* GetAgentPathSetting(char* buffer, int size);
char* GetAppPathDirSetting(char* buffer, int size);

// Plays, asynchronously, the file the sound scheme holds for the event.
void PlaySoundEvent(const char* eventName);

// ---- dial-up probe --------------------------------------------------------
enum : int {
  DIALUP_UNKNOWN = 0,
  DIALUP_UNAVAILABLE = 1,
  DIALUP_CONNECTED = 2,
  DIALUP_NONE = 3,
  DIALUP_LOST = 4,
};
constexpr DWORD kRasConnectedState = 0x2000;
constexpr DWORD kRasConnSize = 412;
constexpr DWORD kRasStatusSize = 160;
typedef DWORD (*BRasEnumConnectionsProc)(void* entries, DWORD* size, DWORD* count);
typedef DWORD (*BRasGetConnectStatusProc)(DWORD connection, void* status);
extern HMODULE g_DialupLibrary;
extern BRasEnumConnectionsProc g_BRasEnumConnections;
extern BRasGetConnectStatusProc g_BRasGetConnectStatus;
extern int g_DialupState;
int LoadDialupLibrary();
int UnloadDialupLibrary();
void DisableDialupProbe();
int GetDialupState();
