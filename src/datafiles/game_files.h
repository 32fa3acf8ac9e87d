// The start-up check of the pictures, sounds and fonts of the game folder: each file the game
// loads is there, a plain readable file of its kind, and whole at its head and its tail.
#pragma once
#include <string>
#include <vector>

// The paths in the game folder of every picture, sound and font the game loads, as the build
// lists them from the game's content. Their kind goes by the name's ending: ".png" and ".jpg" a
// picture, ".ogg" a sound, ".ttf" a font.
const std::vector<const char*>& GameFiles();
// True when the file at `path` is a plain file that can be read, of its kind, and whole at both
// ends:
//   a picture: a PNG with its signature, its header and an end chunk, or a JPEG with its start
//     marker, a frame header and the end marker after it; what follows the end is not read, as
//     the loader does not read it (a camera may write megabytes of film after a JPEG). The
//     picture loader tells them by their content, not their name, and takes them at any size;
//   an Ogg: a page at the start, and a last page, intact and marked as the stream's end, that
//     ends where the file does;
//   a TrueType font: a table directory whose tables all lie within the file.
// Only each file's head and tail are read, so a damage in the middle is left to the loaders; a
// picture whose end is not its file's last bytes (or, for a JPEG, not within its last 64 KB) is
// walked from its head to its end, a window of at most 64 KB at a time.
bool GameFileWhole(const std::string& path);
// The paths of GameFiles that are not whole, in their order; nothing is shown or raised.
std::vector<std::string> DamagedGameFiles();
