// A whole file read in one call, its bytes as they are, for every test that looks at what a file
// holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// What a whole-file read does with a file it cannot read: missing, a folder, or unreadable.
enum class Unreadable {
  kEmpty,  // gives nothing: the caller tells an empty file from no file itself, if it must
  kFails,  // gives nothing, and fails the running test naming the path
};

// The bytes of the file at `path` to its end, or nothing when it cannot be read. A plain file is
// read into a string of its size at once (a child's output can be a gigabyte); anything else (a
// pipe) as it comes; a file that grew since its size was taken is read to its new end too.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The bytes of the file at `path`; "" when it cannot be read.
std::string FileText(const std::string& path, Unreadable unreadable = Unreadable::kEmpty);
// The same bytes, for the tests that hold bytes.
std::vector<uint8_t> FileBytes(const std::string& path, Unreadable unreadable = Unreadable::kEmpty);

}  // namespace test_support
