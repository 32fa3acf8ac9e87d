// A fuzzer's own temporary folder. Every run of the test command starts a dozen fuzzers, and a
// folder each of them left behind (the game-level ones a copy of the game's archives) piled up
// by the hundred; so the folder goes with the fuzzer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz_folder {

// The folder of this process, made on the first call under $TMPDIR (under /tmp when that is not
// set) with `prefix` and six random characters as its name, which is written on standard error.
// It is removed with all it holds when the process ends through exit(), as libFuzzer ends a run
// of -runs inputs or of -max_total_time; a crash or a sanitizer report ends the process without
// it, so that the folder that run named is there to be looked at.
const std::string& Folder(const char* prefix);

// Writes `size` bytes as the whole of the file `path`, made or emptied first; a failure ends the
// process. A target writes its input so, not through the game's safe save: that save's flush to
// the disk, its folder listing and its rename cost more than the reading under test.
void WriteFile(const std::string& path, const uint8_t* data, size_t size);

}  // namespace fuzz_folder
