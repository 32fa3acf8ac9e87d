// The start-up check of the pictures, sounds and fonts of the game folder: each file the game
// loads is there, a plain readable file of its kind, and whole at its head and its tail.
#pragma once
#include <string>
#include <vector>

// A picture, sound or font the game loads, by its path in the game folder. Its kind goes by its
// name's ending: ".png", ".jpg", ".ogg" or ".ttf". A picture has its width and height in pixels;
// the others have 0 for both.
struct GameFile {
  const char* path;
  int width;
  int height;
};
// Every picture, sound and font the game loads, as the build lists them from the game's content.
const std::vector<GameFile>& GameFiles();
// True when the file is a plain file that can be read, of its kind, and whole at both ends:
//   PNG: the signature, a header of the given size, and an end chunk as the file's last bytes;
//   JPEG: the start marker, a frame header of the given size, and the end marker last;
//   Ogg: a page at the start, and a last page, intact and marked as the stream's end, that
//        ends where the file does;
//   TrueType: a table directory whose tables all lie within the file.
// Only each file's head and tail are read, so a damage in the middle is left to the loaders.
bool GameFileWhole(const GameFile& file);
// The paths of GameFiles that are not whole, in their order; nothing is shown or raised.
std::vector<std::string> DamagedGameFiles();
