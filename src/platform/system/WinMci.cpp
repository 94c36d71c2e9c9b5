/*
 * Carries out wave-audio commands that arrive as text or as messages. mciSendString splits the
 * text and turns the device name into an id, mciSendCommand reads parameter blocks, and both end
 * in the same Open, Play, Stop and Close, which work on one device table. Open derives the length
 * from the file; Play starts the voice and, when a window wants a notice, a timer of that length
 * whose callback posts it. Open, Play, Stop, Close, Status and IdOf lock the non-recursive mutex
 * themselves, so none may be called with it held, while FindDevice and CancelNotice rely on the
 * caller holding it.
 */
#include "platform/system/WinMci.h"

#include "platform/kernel/WinClock.h"
#include "platform/system/AudioOutput.h"
#include "platform/system/WinFiles.h"
#include "platform/kernel/WinMessages.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>

namespace {

// Timer ids of plays on their notification window, far above the program's own.
constexpr UINT_PTR kPlayTimerBase = static_cast<UINT_PTR>(0x4D434900u) << 16;

// An open wave file. Its state comes from the clock and a timer, not from the audio output:
// playEnd decides the reported mode, and notifyWindow tells whether a notice is still owed.
struct Device {
  MCIDEVICEID id;
  std::string file;
  std::string alias;  // lower case
  DWORD lengthMs;
  std::int64_t playEnd = 0;  // clock time when the current play is over
  HWND notifyWindow = nullptr;  // set while a notice is pending
  std::shared_ptr<const platform::Wave> wave;  // null when the output cannot decode it
  platform::VoiceId voice = 0;
};

struct Player {
  std::mutex mutex;
  std::map<MCIDEVICEID, Device> devices;
  // Starts at 1 because IdOf answers 0 for a name that is not open.
  MCIDEVICEID nextId = 1;
  std::vector<platform::WavePlay> played;
};

// The player is allocated once and never destroyed, so a timer callback that runs late in the
// program's exit still finds a valid mutex and table.
Player& MediaPlayer() {
  static Player* player = new Player;
  return *player;
}

// Folds ASCII letters only, independent of the locale; bytes above 127 in a file name stay as they
// are.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Builds the number byte by byte, so neither the host's byte order nor alignment matters: 10 B1 02
// 00 (hex) gives 176400.
std::uint32_t ReadLe32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The play length of a wave file from its header, or nothing when the file
// is not a wave image.
std::optional<DWORD> WaveLengthMs(const std::string& bytes) {
  auto data = reinterpret_cast<const unsigned char*>(bytes.data());
  // The first 12 bytes are "RIFF", a size and "WAVE". The size is not checked against the file.
  if (bytes.size() < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
    return std::nullopt;
  std::uint32_t byteRate = 0;
  std::optional<std::uint32_t> dataSize;
  // Each chunk is a four-byte tag, a four-byte size and the payload. The loop ends when fewer than
  // 8 bytes are left for a chunk header.
  for (std::size_t pos = 12; pos + 8 <= bytes.size();) {
    std::uint32_t size = ReadLe32(data + pos + 4);
    // The byte rate sits 8 bytes into the format payload, after the format tag, the channel count
    // and the sample rate. The bounds check covers the 16 payload bytes this read relies on.
    if (std::memcmp(data + pos, "fmt ", 4) == 0 && size >= 16 && pos + 8 + 16 <= bytes.size())
      byteRate = ReadLe32(data + pos + 8 + 8);
    // A size that claims more than the file holds is cut to the bytes present, so a truncated file
    // gets the length of what is there.
    if (std::memcmp(data + pos, "data", 4) == 0)
      dataSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(size, bytes.size() - pos - 8));
    // Chunks are padded to an even length: a payload of 5 bytes advances the position by 8 + 5 + 1
    // = 14.
    pos += 8 + static_cast<std::size_t>(size) + (size & 1);
  }
  // A zero byte rate must be refused here, since the next line divides by it.
  if (byteRate == 0 || !dataSize) return std::nullopt;
  // The product needs 64 bits, as 32 would overflow above about 4.29 million data bytes. 352800
  // bytes at 176400 bytes per second give 2000 ms.
  return static_cast<DWORD>(static_cast<std::uint64_t>(*dataSize) * 1000 / byteRate);
}

void Notify(HWND window, UINT code, MCIDEVICEID id) {
  if (window) ::PostMessage(window, MM_MCINOTIFY, code, static_cast<LPARAM>(id));
}

// Ends a pending notice of the device with the given code; the lock is held.
void CancelNotice(Device& device, UINT code) {
  // Without a pending notice nothing is posted, so stopping a play that has already ended does not
  // notify a second time.
  if (!device.notifyWindow) return;
  ::KillTimer(device.notifyWindow, kPlayTimerBase + device.id);
  Notify(device.notifyWindow, code, device.id);
  // PlayEnded compares this field with its window, so a timer callback that still arrives while it
  // is null posts nothing.
  device.notifyWindow = nullptr;
}

// Timer callback for the end of a play. The timer is killed first because it would otherwise fire
// again after the same interval.
void CALLBACK PlayEnded(HWND hwnd, UINT, UINT_PTR timerId, DWORD) {
  ::KillTimer(hwnd, timerId);
  // Undoes the sum made in Play: the timer id is kPlayTimerBase plus the device id.
  auto id = static_cast<MCIDEVICEID>(timerId - kPlayTimerBase);
  Player& p = MediaPlayer();
  std::lock_guard<std::mutex> lock(p.mutex);
  auto it = p.devices.find(id);
  // The device may have been closed or its notice cancelled before the callback got the lock; then
  // there is nothing left to report.
  if (it == p.devices.end() || it->second.notifyWindow != hwnd) return;
  it->second.notifyWindow = nullptr;
  Notify(hwnd, MCI_NOTIFY_SUCCESSFUL, id);
}

// Looks a device up by alias, ignoring ASCII case. The result points into the table, so it is
// valid only while the caller holds the lock and the device stays open.
Device* FindDevice(Player& p, const std::string& name) {
  std::string key = Lower(name);
  for (auto& [id, device] : p.devices)
    if (device.alias == key) return &device;
  return nullptr;
}

// Opens a wave file and enters it in the table. The file is read and its header parsed before the
// lock is taken, so slow disk access does not hold up other devices.
MCIERROR Open(std::string type, std::string element, std::string alias, MCIDEVICEID* idOut) {
  // "waveaudio!a.wav" becomes type "waveaudio" and element "a.wav"; a prefix replaces a type
  // passed separately.
  auto bang = element.find('!');
  if (bang != std::string::npos) {
    type = element.substr(0, bang);
    element = element.substr(bang + 1);
  }
  if (!type.empty() && Lower(type) != "waveaudio") return MCIERR_INVALID_DEVICE_NAME;
  if (element.empty()) return MCIERR_MISSING_PARAMETER;
  std::ifstream in(platform::HostPath(element.c_str()), std::ios::binary);
  if (!in) return MCIERR_FILE_NOT_FOUND;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string content = bytes.str();
  auto length = WaveLengthMs(content);
  // An empty file also ends here, as it has no wave header.
  if (!length) return MCIERR_INVALID_FILE;
  Player& p = MediaPlayer();
  std::lock_guard<std::mutex> lock(p.mutex);
  // Without an alias the file name, stripped of its type prefix, is the name later commands must
  // use. Opening the same file twice that way fails as a duplicate alias.
  if (alias.empty()) alias = element;
  if (FindDevice(p, alias)) return MCIERR_DUPLICATE_ALIAS;
  MCIDEVICEID id = p.nextId++;
  p.devices[id] = Device{id, element, Lower(alias), *length, 0, nullptr, nullptr, 0};
  // The result may be null when the sound cannot be decoded. The open succeeds all the same, and
  // the header's length still drives mode and notice.
  p.devices[id].wave = platform::LoadWaveImage(content.data(), content.size());
  if (idOut) *idOut = id;
  return 0;
}

// Starts the device from the beginning, replacing a play in progress. A notice still pending from
// the earlier play goes out as superseded, whether or not the new play asks for one.
MCIERROR Play(MCIDEVICEID id, HWND notify) {
  Player& p = MediaPlayer();
  std::lock_guard<std::mutex> lock(p.mutex);
  auto it = p.devices.find(id);
  if (it == p.devices.end()) return MCIERR_INVALID_DEVICE_ID;
  Device& device = it->second;
  CancelNotice(device, MCI_NOTIFY_SUPERSEDED);
  platform::StopVoice(device.voice);
  device.voice = platform::StartVoice(device.wave, false, device.file);
  // Set whether or not a voice sounds, so status reports "playing" for the header's length in
  // either case.
  device.playEnd = platform::ClockMillis() + device.lengthMs;
  p.played.push_back(platform::WavePlay{device.file, device.alias, device.lengthMs, notify});
  // The window is recorded only once its timer runs; if SetTimer fails, the play goes on without a
  // notice.
  if (notify && ::SetTimer(notify, kPlayTimerBase + id, device.lengthMs, &PlayEnded)) device.notifyWindow = notify;
  return 0;
}

MCIERROR Stop(MCIDEVICEID id) {
  Player& p = MediaPlayer();
  std::lock_guard<std::mutex> lock(p.mutex);
  auto it = p.devices.find(id);
  if (it == p.devices.end()) return MCIERR_INVALID_DEVICE_ID;
  CancelNotice(it->second, MCI_NOTIFY_ABORTED);
  platform::StopVoice(it->second.voice);
  // Zero lies in the past for the clock comparison in Status, which then reports "stopped".
  it->second.playEnd = 0;
  return 0;
}

// Closes one device, or every device for MCI_ALL_DEVICE_ID, which succeeds even on an empty table.
// Notices and voices must be ended before the entries go, since the window and voice are known
// only there.
MCIERROR Close(MCIDEVICEID id) {
  Player& p = MediaPlayer();
  std::lock_guard<std::mutex> lock(p.mutex);
  if (id == MCI_ALL_DEVICE_ID) {
    for (auto& [key, device] : p.devices) {
      CancelNotice(device, MCI_NOTIFY_ABORTED);
      platform::StopVoice(device.voice);
    }
    p.devices.clear();
    return 0;
  }
  auto it = p.devices.find(id);
  if (it == p.devices.end()) return MCIERR_INVALID_DEVICE_ID;
  CancelNotice(it->second, MCI_NOTIFY_ABORTED);
  platform::StopVoice(it->second.voice);
  p.devices.erase(it);
  return 0;
}

// Splits at blanks and tabs; a token that starts with a quote runs to the next quote or to the end
// of the text. open "C:\My Sounds\a.wav" alias ding gives four tokens, the path without its
// quotes.
std::vector<std::string> Tokens(LPCSTR command) {
  std::vector<std::string> tokens;
  for (const char* c = command; *c;) {
    if (*c == ' ' || *c == '\t') {
      ++c;
      continue;
    }
    std::string token;
    if (*c == '"') {
      for (++c; *c && *c != '"'; ++c) token += *c;
      if (*c) ++c;
    } else {
      for (; *c && *c != ' ' && *c != '\t'; ++c) token += *c;
    }
    tokens.push_back(token);
  }
  return tokens;
}

// Turns a device name into its id, 0 when none matches. The lock is released on return, so the
// command that follows looks the id up again and may find the device closed.
MCIDEVICEID IdOf(const std::string& name) {
  if (Lower(name) == "all") return MCI_ALL_DEVICE_ID;
  Player& p = MediaPlayer();
  std::lock_guard<std::mutex> lock(p.mutex);
  Device* device = FindDevice(p, name);
  return device ? device->id : 0;
}

// Copies as much of the text as fits and always terminates it: "stopped" in a buffer of 5 becomes
// "stop". A null or zero-length buffer is left alone.
void Answer(const std::string& text, LPSTR buffer, UINT length) {
  if (!buffer || length == 0) return;
  std::size_t n = std::min<std::size_t>(text.size(), length - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

MCIERROR Status(MCIDEVICEID id, const std::string& item, LPSTR buffer, UINT length) {
  Player& p = MediaPlayer();
  std::lock_guard<std::mutex> lock(p.mutex);
  auto it = p.devices.find(id);
  if (it == p.devices.end()) return MCIERR_INVALID_DEVICE_ID;
  if (item == "length") {
    Answer(std::to_string(it->second.lengthMs), buffer, length);
  } else if (item == "mode") {
    // No state changes when a play runs out; the mode is worked out from the clock at each query.
    Answer(platform::ClockMillis() < it->second.playEnd ? "playing" : "stopped", buffer, length);
  } else {
    return MCIERR_UNRECOGNIZED_KEYWORD;
  }
  return 0;
}

}  // namespace

MCIERROR mciSendString(LPCSTR command, LPSTR returnString, UINT returnLength, HWND callback) {
  // Clears the caller's buffer first, so a command that fails or has no answer leaves an empty
  // text.
  Answer("", returnString, returnLength);
  auto tokens = Tokens(command ? command : "");
  if (tokens.empty()) return MCIERR_UNRECOGNIZED_COMMAND;
  std::string verb = Lower(tokens[0]);
  // Checked before the verb is, so even an unknown verb standing alone reports a missing
  // parameter.
  if (tokens.size() < 2) return MCIERR_MISSING_PARAMETER;
  bool notify = false;
  std::string type, alias;
  // Options start at the third token. "alias" or "type" takes the next token as its value, and as
  // the last word it is an unrecognized keyword. For status, other words are let through, since
  // the third token is the item asked for.
  for (std::size_t i = 2; i < tokens.size(); ++i) {
    std::string word = Lower(tokens[i]);
    if (word == "notify") {
      notify = true;
    } else if (word == "wait") {
    } else if ((word == "alias" || word == "type") && i + 1 < tokens.size()) {
      (word == "alias" ? alias : type) = tokens[++i];
    } else if (verb != "status") {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  if (verb == "open") return Open(type, tokens[1], alias, nullptr);
  MCIDEVICEID id = IdOf(tokens[1]);
  if (id == 0) return MCIERR_INVALID_DEVICE_NAME;
  // Close must come before the next check, because it is the one command here that accepts "all".
  if (verb == "close") return Close(id);
  if (id == MCI_ALL_DEVICE_ID) return MCIERR_INVALID_DEVICE_NAME;
  if (verb == "play") return Play(id, notify ? callback : nullptr);
  if (verb == "stop") return Stop(id);
  if (verb == "status" && tokens.size() >= 3) return Status(id, Lower(tokens[2]), returnString, returnLength);
  return MCIERR_UNRECOGNIZED_COMMAND;
}

// The message form of the same commands. Unlike the text form it takes the device id directly, and
// the called function checks it.
MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params) {
  auto callbackOf = [&](DWORD_PTR callback) {
    // The callback field counts only when MCI_NOTIFY is set; without the flag its contents are
    // ignored.
    return (flags & MCI_NOTIFY) ? reinterpret_cast<HWND>(callback) : nullptr;
  };
  switch (message) {
    case MCI_OPEN: {
      auto* open = reinterpret_cast<MCI_OPEN_PARMS*>(params);
      if (!open) return MCIERR_MISSING_PARAMETER;
      // Each string pointer is read only when its flag is set, so a caller may leave the other
      // fields uninitialized.
      std::string type = (flags & MCI_OPEN_TYPE) && open->lpstrDeviceType ? open->lpstrDeviceType : "";
      std::string element = (flags & MCI_OPEN_ELEMENT) && open->lpstrElementName ? open->lpstrElementName : "";
      std::string alias = (flags & MCI_OPEN_ALIAS) && open->lpstrAlias ? open->lpstrAlias : "";
      return Open(type, element, alias, &open->wDeviceID);
    }
    case MCI_PLAY: {
      auto* play = reinterpret_cast<MCI_PLAY_PARMS*>(params);
      // A missing parameter block means a play without notice. The from and to positions are not
      // used.
      return Play(device, play ? callbackOf(play->dwCallback) : nullptr);
    }
    case MCI_STOP:
      return Stop(device);
    case MCI_CLOSE:
      return Close(device);
    default:
      return MCIERR_UNRECOGNIZED_COMMAND;
  }
}

// Writes the text for an error code. An unknown code still fills the buffer, with the default
// text, but returns FALSE.
BOOL mciGetErrorString(MCIERROR error, LPSTR buffer, UINT length) {
  const char* text = "Unknown error.";
  switch (error) {
    case 0: text = "The specified command was carried out."; break;
    case MCIERR_INVALID_DEVICE_ID: text = "Invalid MCI device ID."; break;
    case MCIERR_UNRECOGNIZED_KEYWORD: text = "The driver cannot recognize the specified command parameter."; break;
    case MCIERR_UNRECOGNIZED_COMMAND: text = "The driver cannot recognize the specified command."; break;
    case MCIERR_INVALID_DEVICE_NAME: text = "The specified device is not open or is not recognized by MCI."; break;
    case MCIERR_MISSING_PARAMETER: text = "The specified command requires a parameter."; break;
    case MCIERR_FILE_NOT_FOUND: text = "The specified file cannot be found."; break;
    case MCIERR_DUPLICATE_ALIAS: text = "The specified alias is already being used in this application."; break;
    case MCIERR_INVALID_FILE: text = "The specified file cannot be played on the specified MCI device."; break;
    default: break;
  }
  Answer(text, buffer, length);
  // The default text doubles as the mark of an unknown code, so the literal here must match the
  // one above.
  return error == 0 || std::strcmp(text, "Unknown error.") != 0 ? TRUE : FALSE;
}

namespace platform {

// Returns a copy taken under the lock, which later plays do not change.
std::vector<WavePlay> PlayedWaves() {
  Player& p = MediaPlayer();
  std::lock_guard<std::mutex> lock(p.mutex);
  return p.played;
}

void ClearPlayedWaves() {
  Player& p = MediaPlayer();
  std::lock_guard<std::mutex> lock(p.mutex);
  p.played.clear();
}

int OpenWaveDevices() {
  Player& p = MediaPlayer();
  std::lock_guard<std::mutex> lock(p.mutex);
  return static_cast<int>(p.devices.size());
}

}  // namespace platform
