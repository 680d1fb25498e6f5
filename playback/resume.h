// Where the player left off: the queue's folder, order and place, the track's file and play
// position, and whether it was paused, kept in a record of their own in the program's folder
// so that the next start opens the same track paused where it was.
#pragma once

#include "win/windows.h"

// Writes the record now (a track started, a pause or resume, a seek), when a track is open.
// Each write replaces the whole record at once: the old one or the new one is on the disk,
// whenever the power goes.
void SaveResumePoint();

// The one-second tick: while a track plays, the record is written again every 15 s.
void SaveResumePointWhilePlaying();

// The program ends: a track that plays has moved on since the last write, which is written; a
// paused one has not, and nothing is written.
void SaveResumePointAtEnd();

// The queue has ended: the record goes, so that the next start is at the main menu.
void ForgetResumePoint();

// Start-up, after the main menu and the sound are up: a record that still matches its folder
// opens its track paused at its position, with the queue rebuilt as it was, and the main menu
// offers "Playing". A record that no longer matches is left alone, said in one line; one that
// does not parse is moved aside, said in one line. Nothing with a clean start (SM_CLEANBOOT).
void ResumeWhereLeftOff();
