#pragma once
// The messaging windows' part of the start-up: the makers of the send,
// incoming-event and notice windows join the launchers' table, and the
// core's window entries that these windows serve are installed. Called
// once, before any thread starts.
void InstallMessagingWindows();
