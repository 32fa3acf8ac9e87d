// A hiscore table far larger than the game keeps, as its file would hold it: for the tests and
// the bench that time its load.
#pragma once
#include <string>

namespace test_support {

// The text of a hiscore table of `entries` well-formed entries, as the game writes it (2 MB for
// 20,000; the game keeps 1,500).
inline std::string HiscoreTableText(int entries) {
  std::string text;
  for (int i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    text += "Score" + n + "{\n\tname=\"player " + n + "\"\n\tscore=" + n +
            ".00000000\n\tgameID=3.00000000\n\ttypeID=1.00000000\n\tdate=\"11/12/2026\"\n"
            "\thelpVar=\"level-" + n + ".tsc\"\n}\n";
  }
  return text;
}

}  // namespace test_support
