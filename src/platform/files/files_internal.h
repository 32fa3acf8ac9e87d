// What the rooms of the files code share, and nothing else includes: paths and folder listings
// (paths.cpp), streams (streams.cpp), banks and text files (banks.cpp).
#pragma once

namespace files_internal {

// The error a stream's read throws when it gives less than is asked (streams.cpp).
extern const char kReadError[];

}  // namespace files_internal
