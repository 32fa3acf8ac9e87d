// The player's own pictures and songs (the custom-art folder) that the game cannot use, or uses
// only in part: told once a run for each file, on screen through the notice queue (shown where
// the game shows waiting notices; a level's own are shown over its first frame) and on standard
// output, naming the file and what was wrong.
#pragma once
#include <string>

enum CustomFileKind : int {
  CUSTOM_PICTURE = 0,  // not shown: the game's own picture takes its place
  CUSTOM_SONG = 1,     // not played
  CUSTOM_SONG_IN_PART = 2,  // damaged, played as far as it can be read
};

// `problem` in the loaders' words ("it is damaged", "it is larger than 1 GB", ...).
void TellCustomFileProblem(int kind, const std::string& path, const std::string& problem);
// Whether `path` lies in the player's custom-art folder.
bool InCustomArt(const std::string& path);
