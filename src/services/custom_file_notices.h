// The player's own pictures and songs (in the custom-art folder, or named by a level by a path
// outside the game's folder) that the game cannot use, or uses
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
// For a process that runs several tests one after the other: no file told of yet.
void ForgetCustomFileNotices();
// Whether `path` is one of the player's own files rather than the game's: it lies in the
// player's custom-art folder, or anywhere outside the game's folder (bundleDir, taken against
// the working folder), as a full path such as "/home/ann/Pictures/lake.jpg" or one that climbs
// out with "..". Decided by the path's text, "." and ".." parts followed; "" is no file.
bool PlayersOwnFile(const std::string& path);
