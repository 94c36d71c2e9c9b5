#include "data/BCUtil.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "data/BCRegKey.h"
#include "platform/system/WinFiles.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/system/WinModules.h"
#include "platform/system/WinRegistry.h"
#include "platform/res/WinResources.h"
#include "platform/system/WinSound.h"

const BCCountryEntry g_CountryTable[kCountryCount] = {
    {-1, "", 0},
    {1, "USA", 1},
    {101, "Anguilla", 1},
    {102, "Antigua", 1},
    {103, "Bahamas", 1},
    {104, "Barbados", 1},
    {105, "Bermuda", 1},
    {106, "British Virgin Islands", 1},
    {107, "Canada", 1},
    {108, "Cayman Islands", 1},
    {109, "Dominica", 1},
    {110, "Dominican Republic", 1},
    {111, "Grenada", 1},
    {112, "Jamaica", 1},
    {113, "Montserrat", 1},
    {114, "Nevis", 1},
    {115, "St. Kitts", 1},
    {116, "St. Vincent and the Grenadines", 1},
    {117, "Trinidad and Tobago", 1},
    {118, "Turks and Caicos Islands", 1},
    {120, "Barbuda", 1},
    {121, "Puerto Rico", 1},
    {122, "Saint Lucia", 1},
    {123, "United States Virgin Islands", 1},
    {20, "Egypt", 1},
    {212, "Morocco", 1},
    {213, "Algeria", 1},
    {216, "Tunisia", 1},
    {218, "Libya", 1},
    {220, "Gambia", 1},
    {221, "Senegal Republic", 1},
    {222, "Mauritania", 1},
    {223, "Mali", 1},
    {224, "Guinea", 1},
    {225, "Ivory Coast", 1},
    {226, "Burkina Faso", 1},
    {227, "Niger", 1},
    {228, "Togo", 1},
    {229, "Benin", 1},
    {230, "Mauritius", 1},
    {231, "Liberia", 1},
    {232, "Sierra Leone", 1},
    {233, "Ghana", 1},
    {234, "Nigeria", 1},
    {235, "Chad", 1},
    {236, "Central African Republic", 1},
    {237, "Cameroon", 1},
    {238, "Cape Verde Islands", 1},
    {239, "Sao Tome and Principe", 1},
    {240, "Equatorial Guinea", 1},
    {241, "Gabon", 1},
    {242, "Congo", 1},
    {243, "Dem. Rep. of the Congo", 1},
    {244, "Angola", 1},
    {245, "Guinea-Bissau", 1},
    {246, "Diego Garcia", 1},
    {247, "Ascension Island", 1},
    {248, "Seychelle Islands", 1},
    {249, "Sudan", 1},
    {250, "Rwanda", 1},
    {251, "Ethiopia", 1},
    {252, "Somalia", 1},
    {253, "Djibouti", 1},
    {254, "Kenya", 1},
    {255, "Tanzania", 1},
    {256, "Uganda", 1},
    {257, "Burundi", 1},
    {258, "Mozambique", 1},
    {260, "Zambia", 1},
    {261, "Madagascar", 1},
    {262, "Reunion Island", 1},
    {263, "Zimbabwe", 1},
    {264, "Namibia", 1},
    {265, "Malawi", 1},
    {266, "Lesotho", 1},
    {267, "Botswana", 1},
    {268, "Swaziland", 1},
    {269, "Mayotte Island", 1},
    {2691, "Comoros", 1},
    {27, "South Africa", 1},
    {290, "St. Helena", 1},
    {291, "Eritrea", 1},
    {297, "Aruba", 1},
    {298, "Faeroe Islands", 1},
    {299, "Greenland", 1},
    {30, "Greece", 1},
    {31, "Netherlands", 1},
    {32, "Belgium", 1},
    {33, "France", 1},
    {34, "Spain", 1},
    {350, "Gibraltar", 1},
    {351, "Portugal", 1},
    {352, "Luxembourg", 1},
    {353, "Ireland", 1},
    {354, "Iceland", 1},
    {355, "Albania", 1},
    {356, "Malta", 1},
    {357, "Cyprus", 1},
    {358, "Finland", 1},
    {359, "Bulgaria", 1},
    {36, "Hungary", 1},
    {370, "Lithuania", 1},
    {371, "Latvia", 1},
    {372, "Estonia", 1},
    {373, "Moldova", 1},
    {374, "Armenia", 1},
    {375, "Belarus", 1},
    {376, "Andorra", 1},
    {377, "Monaco", 1},
    {378, "San Marino", 1},
    {379, "Vatican City", 1},
    {380, "Ukraine", 1},
    {381, "Yugoslavia", 1},
    {385, "Croatia", 1},
    {386, "Slovenia", 1},
    {387, "Bosnia and Herzegovina", 1},
    {389, "F.Y.R.O.M. (Former Yugoslav Republic of Macedonia)", 1},
    {39, "Italy", 1},
    {40, "Romania", 1},
    {41, "Switzerland", 1},
    {4101, "Liechtenstein", 1},
    {42, "Czech Republic", 1},
    {4201, "Slovak Republic", 1},
    {43, "Austria", 1},
    {44, "United Kingdom", 1},
    {45, "Denmark", 1},
    {46, "Sweden", 1},
    {47, "Norway", 1},
    {48, "Poland", 1},
    {49, "Germany", 1},
    {500, "Falkland Islands", 1},
    {501, "Belize", 1},
    {502, "Guatemala", 1},
    {503, "El Salvador", 1},
    {504, "Honduras", 1},
    {505, "Nicaragua", 1},
    {506, "Costa Rica", 1},
    {507, "Panama", 1},
    {508, "St. Pierre and Miquelon", 1},
    {509, "Haiti", 1},
    {51, "Peru", 1},
    {52, "Mexico", 1},
    {53, "Cuba", 1},
    {5399, "Guantanamo Bay", 1},
    {54, "Argentina", 1},
    {55, "Brazil", 1},
    {56, "Chile", 1},
    {57, "Colombia", 1},
    {58, "Venezuela", 1},
    {590, "Guadeloupe", 1},
    {5901, "French Antilles", 1},
    {591, "Bolivia", 1},
    {592, "Guyana", 1},
    {593, "Ecuador", 1},
    {594, "French Guiana", 1},
    {595, "Paraguay", 1},
    {596, "Martinique", 1},
    {597, "Suriname", 1},
    {598, "Uruguay", 1},
    {599, "Netherlands Antilles", 1},
    {60, "Malaysia", 1},
    {61, "Australia", 1},
    {6101, "Cocos-Keeling Islands", 1},
    {62, "Indonesia", 1},
    {63, "Philippines", 1},
    {64, "New Zealand", 1},
    {65, "Singapore", 1},
    {66, "Thailand", 1},
    {670, "Saipan Island", 1},
    {6701, "Rota Island", 1},
    {6702, "Tinian Island", 1},
    {671, "Guam", 1},
    {672, "Christmas Island", 1},
    {6721, "Australian Antarctic Territory", 1},
    {6722, "Norfolk Island", 1},
    {673, "Brunei", 1},
    {674, "Nauru", 1},
    {675, "Papua New Guinea", 1},
    {676, "Tonga", 1},
    {677, "Solomon Islands", 1},
    {678, "Vanuatu", 1},
    {679, "Fiji Islands", 1},
    {680, "Palau", 1},
    {681, "Wallis and Futuna Islands", 1},
    {682, "Cook Islands", 1},
    {683, "Niue", 1},
    {684, "American Samoa", 1},
    {685, "Western Samoa", 1},
    {686, "Kiribati Republic", 1},
    {687, "New Caledonia", 1},
    {688, "Tuvalu", 1},
    {689, "French Polynesia", 1},
    {690, "Tokelau", 1},
    {691, "Micronesia, Federated States of", 1},
    {692, "Marshall Islands", 1},
    {7, "Russia", 1},
    {705, "Kazakhstan", 1},
    {706, "Kyrgyz Republic", 1},
    {708, "Tajikistan", 1},
    {709, "Turkmenistan", 1},
    {711, "Uzbekistan", 1},
    {800, "International Freephone Service", 1},
    {81, "Japan", 1},
    {82, "Korea (Republic of)", 1},
    {84, "Vietnam", 1},
    {850, "Korea (North)", 1},
    {852, "Hong Kong", 1},
    {853, "Macau", 1},
    {855, "Cambodia", 1},
    {856, "Laos", 1},
    {86, "China", 1},
    {870, "INMARSAT", 1},
    {871, "INMARSAT (Atlantic-East)", 1},
    {872, "INMARSAT (Pacific)", 1},
    {873, "INMARSAT (Indian)", 1},
    {874, "INMARSAT (Atlantic-West)", 1},
    {880, "Bangladesh", 1},
    {886, "Taiwan, Republic of China", 1},
    {90, "Turkey", 1},
    {91, "India", 1},
    {92, "Pakistan", 1},
    {93, "Afghanistan", 1},
    {94, "Sri Lanka", 1},
    {95, "Myanmar", 1},
    {960, "Maldives", 1},
    {961, "Lebanon", 1},
    {962, "Jordan", 1},
    {963, "Syria", 1},
    {964, "Iraq", 1},
    {965, "Kuwait", 1},
    {966, "Saudi Arabia", 1},
    {967, "Yemen", 1},
    {968, "Oman", 1},
    {971, "United Arab Emirates", 1},
    {972, "Israel", 1},
    {973, "Bahrain", 1},
    {974, "Qatar", 1},
    {975, "Bhutan", 1},
    {976, "Mongolia", 1},
    {977, "Nepal", 1},
    {98, "Iran", 1},
    {994, "Azerbaijan", 1},
    {995, "Georgia", 1},
    {9999, "Unknown", 0},
};

namespace {

constexpr int kMessageSize = 256;
constexpr const char* kFileNameChars = "\\/:*?\"<>|";

int Refuse(HWND window, const char* caption, const char* format, const char* field, int a = 0, int b = 0) {
  if (!window) return 0;
  char message[kMessageSize];
  std::snprintf(message, sizeof message, format, field ? field : "", a, b);
  MessageBox(window, message, caption, MB_OK | MB_ICONSTOP);
  return 0;
}

bool AllDigits(const char* text) {
  if (!text || !*text) return false;
  for (const char* p = text; *p; ++p)
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
  return true;
}

char OwnerPauseChar() {
  if (g_OwnerKeyNumber == 0) return '\0';
  char text[8] = "";
  if (!RegReadStringAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Prefs", "PhonePauseChar", text, sizeof text)) return '\0';
  return text[0];
}

bool IsPhoneChar(char c, char pause) {
  return std::isdigit(static_cast<unsigned char>(c)) || std::strchr(" #*,-", c) != nullptr || (pause && c == pause);
}

char* PathSetting(HKEY root, const char* path, const char* name, char* buffer, int size) {
  return RegReadKeyString(root, path, name, buffer, size) ? buffer : nullptr;
}

constexpr const char* kAppPathsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\ZEL.exe";

}  // namespace

// ---- countries ------------------------------------------------------------

const char* GetCountryName(int code, BYTE* flagOut) {
  if (code == 0) return nullptr;
  std::int16_t wanted = static_cast<std::int16_t>(code);
  for (int i = 0; i < kCountryCount - 1; ++i) {
    if (g_CountryTable[i].code != wanted) continue;
    if (flagOut) *flagOut = g_CountryTable[i].flag;
    return g_CountryTable[i].name;
  }
  if (flagOut) *flagOut = 0;
  return g_CountryTable[kCountryCount - 1].name;
}

int GetCountryCode(const char* name) {
  if (!name) return 0;
  for (int i = 0; i < kCountryCount - 1; ++i)
    if (std::strcmp(g_CountryTable[i].name, name) == 0) return g_CountryTable[i].code;
  return 0;
}

// ---- texts into a caller's buffer -----------------------------------------

namespace {
std::size_t Fit(int size) { return size > 0 ? static_cast<std::size_t>(size) : 0; }
}  // namespace

std::size_t Utf8Fit(const char* text, std::size_t length, std::size_t size) {
  if (size == 0) return 0;
  if (length < size) return length;
  std::size_t cut = size - 1;
  while (cut > 0 && cut < length && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return cut;
}

char* CopyTextCut(char* out, std::size_t size, const char* text) {
  if (size == 0) return out;
  if (!text) text = "";
  const std::size_t n = Utf8Fit(text, std::strlen(text), size);
  std::memmove(out, text, n);
  out[n] = '\0';
  return out;
}

char* CopyTextCut(char* out, std::size_t size, const std::string& text) {
  if (size == 0) return out;
  const std::size_t n = Utf8Fit(text.data(), text.size(), size);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return out;
}

char* FormatTextCut(char* out, std::size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return CopyTextCut(out, size, text);
}

// ---- number texts ---------------------------------------------------------

char* FormatIpAddress(DWORD ip, char* buffer, int size) {
  CopyTextCut(buffer, Fit(size), "");
  if (ip == 0) return nullptr;
  return FormatTextCut(buffer, Fit(size), "%d.%d.%d.%d", static_cast<int>(ip & 0xFF),
                       static_cast<int>((ip >> 8) & 0xFF), static_cast<int>((ip >> 16) & 0xFF),
                       static_cast<int>(ip >> 24));
}

char* FormatByteSize(DWORD n, char* buffer, int size) {
  if (n < 1024) return FormatTextCut(buffer, Fit(size), "%d Bytes", static_cast<int>(n));
  if (n < 1048576) return FormatTextCut(buffer, Fit(size), "%d Kb", static_cast<int>(n / 1024));
  return FormatTextCut(buffer, Fit(size), "%.2f Mb", n / 1048576.0);
}

// ---- message boxes and field checks ---------------------------------------

const char* GetAppName() { return "ZEL"; }

int MessageBoxById(UINT textId, UINT captionId, UINT flags, HWND window) {
  char text[1024];
  char caption[256];
  LoadString(nullptr, textId, text, sizeof text);
  const char* shownCaption = GetAppName();
  if (captionId != 0) {
    LoadString(nullptr, captionId, caption, sizeof caption);
    shownCaption = caption;
  }
  return MessageBox(window, text, shownCaption, flags);
}

int CheckFileName(const char* name, HWND window) {
  if (!name || !*name || name[0] == ' ') return Refuse(window, GetAppName(), "You must type a filename", nullptr);
  for (const char* p = name; *p; ++p) {
    if (*p == '\r' || *p == '\n' || *p == '\t' || std::strchr(kFileNameChars, *p)) {
      std::string message = std::string("A filename cannot contain any of the following characters: ") + kFileNameChars;
      return Refuse(window, "Error", "%s", message.c_str());
    }
  }
  return 1;
}

void SanitizeFileName(const char* src, char* dst, int size) {
  std::string name;
  for (; *src; ++src) {
    char c = *src;
    name += (c == '\r' || c == '\n' || c == '\t' || std::strchr(kFileNameChars, c)) ? '_' : c;
  }
  CopyTextCut(dst, Fit(size), name);
}

int CheckFieldText(const char* text, const char* fieldName, int, int noQuote, HWND window) {
  if (!text) return 1;
  if (std::strchr(text, '\xFE'))
    return Refuse(window, GetAppName(), "The field '%s' can't contain escape chars", fieldName);
  if (noQuote && std::strchr(text, '\''))
    return Refuse(window, GetAppName(), "The field '%s' can't contain the char \"'\" ", fieldName);
  return 1;
}

int CheckFieldTextById(const char* text, UINT fieldNameId, int reserved, int noQuote, HWND window) {
  char name[256] = "";
  if (fieldNameId != 0) LoadString(nullptr, fieldNameId, name, sizeof name);
  return CheckFieldText(text, name, reserved, noQuote, window);
}

int CheckIntegerField(const char* text, const char* fieldName, int min, int max, HWND window) {
  if (!AllDigits(text))
    return Refuse(window, GetAppName(), "The field %s is not a valid integer number", fieldName);
  // Long runs of digits are out of range rather than an overflow.
  long long value = std::strlen(text) > 18 ? (1LL << 62) : std::strtoll(text, nullptr, 10);
  if (value < min || value > max)
    return Refuse(window, GetAppName(), "The field %s is out of range (%d-%d)", fieldName, min, max);
  return 1;
}

int CheckPhoneField(const char* text, const char* fieldName, HWND window, int kind) {
  if (!text) return 1;
  std::size_t length = std::strlen(text);
  if ((kind == 0 && length > 15) || (kind == 1 && length > 5))
    return Refuse(window, GetAppName(), "The field %s is too long", fieldName);
  char pause = OwnerPauseChar();
  for (std::size_t i = length; i-- > 0;)
    if (!IsPhoneChar(text[i], pause))
      return Refuse(window, GetAppName(), "The field %s is not a valid phone number", fieldName);
  return 1;
}

int IsEmailAddress(const char* text) {
  if (!text || std::strchr(text, ' ')) return 0;
  const char* at = std::strchr(text, '@');
  return at && at != text && at[1] != '\0';
}

void StripDashes(const char* src, char* dst, int size) {
  std::string digits;
  for (; *src; ++src)
    if (*src != '-') digits += *src;
  CopyTextCut(dst, Fit(size), digits);
}

// ---- clipboard ------------------------------------------------------------

char* GetClipboardFormatText(char* out, int size, UINT format) {
  static const struct { UINT format; const char* name; } kFormats[] = {
      {1, "TEXT"}, {2, "BITMAP"}, {3, "METAFILEPICT"}, {4, "SYLK"},     {5, "DIF"},   {6, "TIFF"},
      {7, "OEMTEXT"}, {8, "DIB"}, {9, "PALETTE"},      {10, "PENDATA"}, {11, "RIFF"}, {12, "WAVE"},
      {0, nullptr}};
  CopyTextCut(out, Fit(size), "");
  for (int i = 0; kFormats[i].format != 0; ++i)
    if (kFormats[i].format == format) CopyTextCut(out, Fit(size), kFormats[i].name);
  // Registered formats have no names on this platform yet.
  return out;
}

// ---- heap strings ---------------------------------------------------------

char* ReplaceString(char** slot, char* newText) {
  std::free(*slot);
  *slot = newText;
  return newText;
}

char* StrDupOrNull(const char* text) { return text ? strdup(text) : nullptr; }

char* IntToNewString(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", n);
  return strdup(text);
}

char* StrDupUnlessNA(const char* text) {
  if (!text || std::strcmp(text, "N\\A") == 0) return nullptr;
  return strdup(text);
}

int CompareStrings(const char* a, const char* b) {
  if (!a) return b ? 1 : 0;
  if (!b) return -1;
  return std::strcmp(a, b);
}

int CopyUntil(const char* text, char* out, char delimiter, int outSize) {
  int length = 0;
  while (text[length] && text[length] != delimiter) ++length;
  if (outSize > 0) {
    const std::size_t copied = Utf8Fit(text, static_cast<std::size_t>(length), Fit(outSize));
    std::memcpy(out, text, copied);
    out[copied] = '\0';
  }
  return length;
}

char* ReplaceFirst(const char* text, const char* pattern, const char* replacement, char* out, int size) {
  const char* at = (pattern && *pattern) ? std::strstr(text, pattern) : nullptr;
  if (!at) return FormatTextCut(out, Fit(size), "%s %s", text, replacement);
  std::string result(text, static_cast<std::size_t>(at - text));
  result += replacement;
  result += at + std::strlen(pattern);
  return CopyTextCut(out, Fit(size), result);
}

int TextAfter(const char* text, const char* marker, char* out, int size) {
  const char* at = std::strstr(text, marker);
  if (!at || size <= 0) return 0;
  CopyTextCut(out, Fit(size), at + std::strlen(marker));
  return 1;
}

char* TrimLeadingBlanks(char* text) {
  char* p = text;
  while (*p == ' ') ++p;
  if (p != text) std::memmove(text, p, std::strlen(p) + 1);
  return text;
}

char* TrimTrailingBlanks(char* text) {
  std::size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\r' || text[n - 1] == '\n')) --n;
  text[n] = '\0';
  return text;
}

void ClearIntPair(std::int32_t* pair) { pair[0] = pair[1] = 0; }

BCCodeName::BCCodeName(std::int32_t id, const char* text) : m_id(id), m_text(StrDupOrNull(text)) {}
BCCodeName::~BCCodeName() { std::free(m_text); }

// ---- registry paths and settings ------------------------------------------

const char* const kProductKey = "Software\\Kestrovan\\ZEL\\";
char g_OwnerKeyPath[264] = "";
DWORD g_OwnerKeyNumber = 0;

void SetOwnerKeyPath(DWORD number) {
  std::snprintf(g_OwnerKeyPath, sizeof g_OwnerKeyPath, "%sOwners\\%u\\", kProductKey, static_cast<unsigned>(number));
  g_OwnerKeyNumber = number;
}

char* GetUinDirSetting(char* buffer, int size) {
  return PathSetting(HKEY_CURRENT_USER, "Software\\Kestrovan\\ZEL\\DefaultPrefs", "UIN Dir", buffer, size);
}

char* GetDatabaseDirSetting(char* buffer, int size) {
  return PathSetting(HKEY_CURRENT_USER, "Software\\Kestrovan\\ZEL\\DefaultPrefs", "DataBase", buffer, size);
}

char* GetProgramFilesDir(char* buffer, int size) {
  return PathSetting(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\", "ProgramFilesDir", buffer,
                     size);
}

char* GetAppPathSetting(char* buffer, int size) {
  return PathSetting(HKEY_LOCAL_MACHINE, kAppPathsKey, nullptr, buffer, size);
}

char* GetAgentPathSetting(char* buffer, int size) {
  return PathSetting(HKEY_LOCAL_MACHINE, kAppPathsKey, "Agent", buffer, size);
}

char* GetAppPathDirSetting(char* buffer, int size) {
  return PathSetting(HKEY_LOCAL_MACHINE, kAppPathsKey, "Path", buffer, size);
}

namespace {

// The scheme's file of each event (empty: none), read from the registry
// once and kept until the registry changes: at once after this program's
// writes, within kOtherProgramsLook after another program's.
constexpr auto kOtherProgramsLook = std::chrono::milliseconds(250);

struct SoundSchemeFiles {
  std::mutex mutex;
  platform::RegistryMark mark;
  std::chrono::steady_clock::time_point lookedAtOthers{};
  std::unordered_map<std::string, std::string> files;
};

std::string SchemeFileOf(const char* eventName) {
  static SoundSchemeFiles scheme;
  std::lock_guard<std::mutex> lock(scheme.mutex);
  const auto now = std::chrono::steady_clock::now();
  const bool others = now - scheme.lookedAtOthers >= kOtherProgramsLook;
  if (others) scheme.lookedAtOthers = now;
  if (platform::RegistryChangedSince(&scheme.mark, others)) scheme.files.clear();
  auto known = scheme.files.find(eventName);
  if (known != scheme.files.end()) return known->second;
  char path[300];
  std::snprintf(path, sizeof path, "AppEvents\\Schemes\\Apps\\ZEL\\%s\\.current", eventName);
  char file[MAX_PATH];
  if (!RegReadKeyString(HKEY_CURRENT_USER, path, nullptr, file, sizeof file)) file[0] = '\0';
  return scheme.files.emplace(eventName, file).first->second;
}

}  // namespace

void PlaySoundEvent(const char* eventName) {
  if (!eventName) return;
  const std::string file = SchemeFileOf(eventName);
  if (!file.empty()) PlaySound(file.c_str(), nullptr, SND_FILENAME | SND_ASYNC);
}

// ---- dial-up probe --------------------------------------------------------

HMODULE g_DialupLibrary = nullptr;
BRasEnumConnectionsProc g_BRasEnumConnections = nullptr;
BRasGetConnectStatusProc g_BRasGetConnectStatus = nullptr;
int g_DialupState = DIALUP_UNKNOWN;

namespace {

// "<folder>\Norvel.dll": the folder from the product's DLL key, or the
// program's own folder followed by "\DLL".
std::string DialupLibraryPath() {
  char folder[MAX_PATH] = "";
  std::string key = std::string(kProductKey) + "DLL";
  if (RegReadKeyString(HKEY_CURRENT_USER, key.c_str(), nullptr, folder, sizeof folder) && *folder)
    return std::string(folder) + "\\Norvel.dll";
  char program[MAX_PATH] = "";
  GetModuleFileName(nullptr, program, sizeof program);
  std::string dir = program;
  std::size_t cut = dir.find_last_of('\\');
  dir = cut == std::string::npos ? std::string(".") : dir.substr(0, cut);
  return dir + "\\DLL\\Norvel.dll";
}

}  // namespace

int LoadDialupLibrary() {
  if (g_DialupLibrary) return 1;
  HMODULE library = LoadLibrary(DialupLibraryPath().c_str());
  if (!library) return 0;
  FARPROC enumerate = GetProcAddress(library, "BRasEnumConnections");
  FARPROC status = GetProcAddress(library, "BRasGetConnectStatus");
  if (!enumerate || !status) {
    FreeLibrary(library);
    return 0;
  }
  g_DialupLibrary = library;
  g_BRasEnumConnections = reinterpret_cast<BRasEnumConnectionsProc>(reinterpret_cast<void (*)()>(enumerate));
  g_BRasGetConnectStatus = reinterpret_cast<BRasGetConnectStatusProc>(reinterpret_cast<void (*)()>(status));
  return 1;
}

int UnloadDialupLibrary() {
  if (!g_DialupLibrary) return 0;
  int result = FreeLibrary(g_DialupLibrary);
  g_DialupLibrary = nullptr;
  g_BRasEnumConnections = nullptr;
  g_BRasGetConnectStatus = nullptr;
  g_DialupState = DIALUP_UNKNOWN;
  return result;
}

void DisableDialupProbe() { g_DialupState = DIALUP_UNAVAILABLE; }

namespace {

DWORD ReadWord(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}

bool AnyLinkConnected() {
  BYTE entries[10 * kRasConnSize] = {};
  std::memcpy(entries, &kRasConnSize, 4);
  DWORD size = sizeof entries, count = 0;
  if (g_BRasEnumConnections(entries, &size, &count) != 0) return false;
  if (count > 10) count = 10;
  for (DWORD i = 0; i < count; ++i) {
    BYTE status[kRasStatusSize] = {};
    std::memcpy(status, &kRasStatusSize, 4);
    DWORD handle = ReadWord(entries + i * kRasConnSize + 4);
    if (g_BRasGetConnectStatus(handle, status) == 0 && ReadWord(status + 4) == kRasConnectedState) return true;
  }
  return false;
}

}  // namespace

int GetDialupState() {
  if (g_DialupState == DIALUP_UNAVAILABLE) return DIALUP_UNAVAILABLE;
  if (!LoadDialupLibrary()) return g_DialupState = DIALUP_UNAVAILABLE;
  if (!g_BRasEnumConnections || !g_BRasGetConnectStatus) return g_DialupState = DIALUP_UNAVAILABLE;
  if (AnyLinkConnected()) return g_DialupState = DIALUP_CONNECTED;
  if (g_DialupState != DIALUP_LOST) g_DialupState = g_DialupState == DIALUP_CONNECTED ? DIALUP_LOST : DIALUP_NONE;
  return g_DialupState;
}
