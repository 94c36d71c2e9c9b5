#pragma once
// The text engine started ahead of the first text: the font libraries, the
// font configuration and the faces the dialogs and lists draw with (their
// printable ASCII glyphs rendered and shaped), on a thread of its own, so
// that the first window painted does not wait for them. The thread takes
// the engine's lock for each of its steps: text drawn meanwhile waits for
// that step and never sees a half-started engine.
namespace platform {

// Starts the thread, once a process; later calls do nothing. Call it once
// the display's resolution is known (the faces are sized for it).
void StartTextEngine();
// Waits for the thread to end (at once when there is none). Also runs at
// exit, before the font configuration is given back.
void JoinTextEngineStart();

}  // namespace platform
