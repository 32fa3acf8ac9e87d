// What the rooms of the files code share, and nothing else includes: paths and folder listings
// (paths.cpp), streams (streams.cpp), banks and text files (banks.cpp), the whole-file save
// (safe_save.cpp).
#pragma once

#include <string>

namespace files_internal {

// The error a stream's read throws when it gives less than is asked (streams.cpp).
extern const char kReadError[];

// The name of a temporary flushed whole for the file `fileName` of the same folder, `tail` being
// six letters or digits (safe_save.cpp): what the next start puts in that file's place when the
// file's reader takes it and nothing stands at its name (RemoveCutShortSavesIn).
std::string WholeTemporaryName(const std::string& fileName, const std::string& tail);

}  // namespace files_internal
