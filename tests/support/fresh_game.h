// The game's own objects and numbers as a process starts them, for a process that runs several
// tests one after the other (the test main).
#pragma once

// Notes the numbers that start other than 0 and the links between the layers as the executable
// holds them; once, at the start.
void NoteTheGameAsBuilt();
// Every object of the game let go (none made yet), every number and link as the process started
// with them.
void FreshGame();
