// The ending's last words, for the rooms that end the program themselves (the display lost).
#pragma once

namespace last_words {

// ending.cpp: says on standard error, without waiting, "Mirethorn " and `what`, then how each
// file handed over to the saver stands; the status of an ending that asked for `status`: 0 only
// when it asked for 0 and every file reached the disk, else the failure status.
int SayHowTheSavesStand(const char* what, int status);

}  // namespace last_words
