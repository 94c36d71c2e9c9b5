#pragma once
// The event lines the client's seams give: what its windows, tray and
// speaker would show or play. Installed before the program starts.
class BCContact;
class BCEventRecord;

namespace driver {

// Every event sound of the scheme gets a file named after it, so that a
// sound the client decides to play is always heard (and silence means it
// was muted); the sound player writes "sound NAME" instead of playing.
void SeedSoundScheme();
void ReportSounds();
// "alert" and "notice" lines from the dialogs' and messaging tables. Called
// before the program starts and again once it runs, since its start-up
// installs the real windows.
void InstallReportingOps();
// Whether each notice is also made as the program's own window, to be
// answered through its buttons (off at the start).
void MakeNoticeWindows(bool on);
// "event" lines: the main window's row refresh that ends the filing of a
// new event reports it, then hands it to the listener (when given). Called
// once the main window has installed its table, and again whenever a new
// main window may have replaced it.
void WatchNewEvents(void (*listener)(BCContact* user, BCEventRecord* event));

}  // namespace driver
