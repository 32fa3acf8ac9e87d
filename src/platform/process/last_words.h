// The ending's last words, for the process's sources that say them as the program ends: the end
// routine, the display lost (common/program_ending.h's EndAtOnce), the boxes shown at the end.
#pragma once
#include <string>

namespace last_words {

// ending.cpp: says on standard error, without waiting, "Mirethorn " and `what`, then how each
// file handed over to the saver stands; the status of an ending that asked for `status`: 0 only
// when it asked for 0 and every file reached the disk, else the failure status.
int SayHowTheSavesStand(const char* what, int status);
// ending.cpp: true when every file handed over to the saver reached the disk and stands where
// the game keeps it (none in a folder found deleted, moved or replaced since).
bool EverySaveStillOnDisk();
// ending.cpp: true when a message box showed once the game was told to end (its words, told as
// it showed, may say a file was not saved that the saver wrote while it waited on the player).
bool ABoxShowedAtTheEnd();
// ending.cpp: says `words` on standard error as the last words go out: without waiting longer
// than a moment for a standard error that does not take them (they are dropped then).
void SayWithoutWaiting(const std::string& words);

}  // namespace last_words
