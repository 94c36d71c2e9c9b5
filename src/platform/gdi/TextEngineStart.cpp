#include "platform/gdi/TextEngineStart.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/gdi/FontFaces.h"
#include "platform/gdi/TextShaper.h"
#include "platform/gdi/WinText.h"

namespace platform {

namespace {

struct Starter {
  std::mutex lock;
  bool started = false;
  std::thread thread;
};

// Never destroyed: the handler at exit may use it after static destructors
// of other files have run.
Starter& TheStarter() {
  static auto* starter = new Starter;
  return *starter;
}

// The dialogs' face, regular and bold, as the stock and dialog fonts ask for
// it; the lists' fonts of the same size resolve to the same faces.
void WarmDialogFaces() {
  std::string ascii;
  for (char c = 0x20; c < 0x7F; ++c) ascii.push_back(c);
  for (LONG weight : {FW_NORMAL, FW_BOLD}) {
    gdi::Font font;
    font.log.lfHeight = -11;
    font.log.lfWeight = weight;
    font.log.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strncpy(font.log.lfFaceName, "MS Shell Dlg", LF_FACESIZE - 1);
    auto face = gdi::Resolve(font);
    if (!face->face) continue;
    gdi::Shape(*face, ascii.data(), ascii.size());
  }
}

// Each step takes the engine's lock for itself, so that text drawn in the
// meantime waits for one step at most; the font configuration's start,
// the longest, needs no lock (a caller that needs it waits for it to end).
void Warm() {
  {
    std::lock_guard<std::mutex> engine(gdi::EngineMutex());
    WarmDialogFaces();
  }
  if (!gdi::FontconfigReady()) return;
  std::lock_guard<std::mutex> engine(gdi::EngineMutex());
  gdi::FirstFontconfigMatch();
}

}  // namespace

void StartTextEngine() {
  Starter& starter = TheStarter();
  std::lock_guard<std::mutex> guard(starter.lock);
  if (starter.started) return;
  starter.started = true;
  // Registered in this order, the join runs first at exit.
  gdi::EnsureFontconfigEnd();
  std::atexit(JoinTextEngineStart);
  starter.thread = std::thread(Warm);
}

void JoinTextEngineStart() {
  Starter& starter = TheStarter();
  std::lock_guard<std::mutex> guard(starter.lock);
  if (starter.thread.joinable()) starter.thread.join();
}

}  // namespace platform
