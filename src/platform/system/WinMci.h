#pragma once
// The wave-audio device of the media control interface, by command strings
// and by command messages. A play sounds through the audio output
// (AudioOutput.h) when there is a device and SDL can decode the file;
// either way its length comes from the wave's header, and a play ends on
// the platform clock (WinClock.h) when that length has passed, so a silent
// machine keeps the same notices in the same order. Its MCI_NOTIFY notice, MM_MCINOTIFY with
// MCI_NOTIFY_SUCCESSFUL (wParam) and the device id (lParam), is posted to the
// notification window by that window's thread once the play is over and the
// thread pumps its queue. A play cut short by stop or close is notified
// MCI_NOTIFY_ABORTED, one replaced by another notifying play
// MCI_NOTIFY_SUPERSEDED.
//
// Commands understood: open <file or "waveaudio!file"> [type waveaudio]
// [alias <name>], play <device> [notify] [wait], stop <device>, close
// <device> (or all), status <device> length|mode. "wait" does not wait.
#include "platform/kernel/WinTypes.h"

#include <string>
#include <vector>

typedef DWORD MCIERROR;
typedef UINT MCIDEVICEID;

#define MM_MCINOTIFY 0x03B9
#define MCI_NOTIFY_SUCCESSFUL 0x0001
#define MCI_NOTIFY_SUPERSEDED 0x0002
#define MCI_NOTIFY_ABORTED 0x0004
#define MCI_NOTIFY_FAILURE 0x0008

#define MCI_OPEN 0x0803
#define MCI_CLOSE 0x0804
#define MCI_PLAY 0x0806
#define MCI_STOP 0x0808
#define MCI_NOTIFY 0x00000001L
#define MCI_WAIT 0x00000002L
#define MCI_FROM 0x00000004L
#define MCI_TO 0x00000008L
#define MCI_OPEN_TYPE 0x00002000L
#define MCI_OPEN_ELEMENT 0x00000200L
#define MCI_OPEN_ALIAS 0x00000400L
#define MCI_ALL_DEVICE_ID (static_cast<MCIDEVICEID>(0xFFFFFFFF))

#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_KEYWORD (MCIERR_BASE + 3)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_DUPLICATE_ALIAS (MCIERR_BASE + 33)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 40)

struct MCI_OPEN_PARMS {
  DWORD_PTR dwCallback;
  MCIDEVICEID wDeviceID;
  LPCSTR lpstrDeviceType;
  LPCSTR lpstrElementName;
  LPCSTR lpstrAlias;
};

struct MCI_PLAY_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwFrom;
  DWORD dwTo;
};

struct MCI_GENERIC_PARMS {
  DWORD_PTR dwCallback;
};

MCIERROR mciSendString(LPCSTR command, LPSTR returnString, UINT returnLength, HWND callback);
MCIERROR mciSendCommand(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR params);
BOOL mciGetErrorString(MCIERROR error, LPSTR buffer, UINT length);

namespace platform {

// What the device was asked to play, oldest first (for tests).
struct WavePlay {
  std::string file;  // as given to open
  std::string alias;
  DWORD lengthMs;
  HWND notifyWindow;  // null without notify
};
std::vector<WavePlay> PlayedWaves();
void ClearPlayedWaves();
int OpenWaveDevices();

}  // namespace platform
