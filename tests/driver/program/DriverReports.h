#pragma once
// The event lines the client's seams give: what its windows, tray and
// speaker would show or play. Installed before the program starts.
namespace driver {

// Every event sound of the scheme gets a file named after it, so that a
// sound the client decides to play is always heard (and silence means it
// was muted); the sound player writes "sound NAME" instead of playing.
void SeedSoundScheme();
void ReportSounds();
// "event", "alert" and "notice" lines from the window and core step tables.
void InstallReportingOps();

}  // namespace driver
