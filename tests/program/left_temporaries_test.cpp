// A whole temporary that a save cut short left beside a player's file, judged by the start's own
// judge: it goes in its file's place only when the file's reader takes it, and the file as it
// is read afterwards is the one that was judged; one of another kind or past the reader's bound
// is kept aside, byte for byte, and the file beside it stays as it was.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "profiles/hiscores.h"
#include "profiles/profile_manager.h"
#include "program/start_up.h"
#include "services/data_folders.h"
#include "services/options.h"
#include "support/game_fixtures.h"
#include "support/hiscore_table.h"
#include "support/process_fixtures.h"
#include "support/process_time.h"
#include "support/test_support.h"

namespace {


constexpr int64_t kMB = int64_t{1} << 20;

// A text scrambled as a profile file holds it.
std::string Scrambled(const std::string& text) {
  const std::vector<uint8_t> bytes = ScrambleProfileBytes({text.begin(), text.end()});
  return std::string(bytes.begin(), bytes.end());
}

// A file as it stands on disk, written as it is (a temporary is no save of the game's own here).
void Put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A text of `size` bytes: `head`, then a comment to the end.
std::string PaddedTo(const std::string& head, int64_t size) {
  std::string text = head + "// ";
  text.resize(static_cast<size_t>(size) - 1, 'x');
  return text + "\n";
}

// Whether the file at `path` holds exactly `text`; told by sizes and beginnings, not megabytes.
testing::AssertionResult Holds(const std::string& path, const std::string& text) {
  const std::string held =
      FileType(path) == FILETYPE_FILE ? test_support::FileText(path) : "(no file)";
  if (held == text) return testing::AssertionSuccess();
  return testing::AssertionFailure() << path << " holds " << held.size() << " bytes, \""
                                     << held.substr(0, 40) << "\"..., not " << text.size()
                                     << ", \"" << text.substr(0, 40) << "\"...";
}

const std::string kOptions = "Settings{\n\tmusicVol=0.25\n}\n";
const std::string kNewerOptions = "Settings{\n\tmusicVol=0.75\n}\n";
const std::string kTable = "Score0{\n\tname=\"ann\"\n\tscore=500\n\ttypeID=1\n}\n";
const std::string kNewerTable = "Score0{\n\tname=\"bea\"\n\tscore=700\n\ttypeID=1\n}\n";
const std::string kProfile = "Profile{\n\tPortalName=\"Mirethorn\"\n\tlevel=4\n}\n";
const std::string kNewerProfile = "Profile{\n\tPortalName=\"Mirethorn\"\n\tlevel=9\n}\n";
const std::string kOtherPortalsProfile = "Profile{\n\tPortalName=\"Elsewhere\"\n\tlevel=9\n}\n";
const std::string kPortallessProfile = "Profile{\n\tlevel=9\n}\n";

enum Kind { OPTIONS, HISCORES, PROFILE, OTHER };

// What the file's reader made of the file at its path after the start: the value that tells one
// file from the other, "" when it kept the file aside or found none.
std::string ReadByItsReader(Kind kind, const std::string& path) {
  if (kind == OPTIONS) {
    TOptions read;
    read.Load();
    if (FileType(path + ".bad") != FILETYPE_NONE) return "";
    return std::to_string(read.musicVol);
  }
  if (kind == HISCORES) {
    HiscoresPtr table = THiscores::Create(path);
    if (FileType(path + ".bad") != FILETYPE_NONE || table->scores->IsEmpty()) return "";
    return ToUtf8(table->scores->First()->name);
  }
  std::string why;
  if (!ReadsAsProfile(path, why)) return "";
  ProfilePtr read = TProfile::Create(path);
  return read ? std::to_string(read->GetNumber(u"level")) : "";
}

}  // namespace

// Each case in a home of its own: the file standing (or none), a whole temporary beside it, and
// whether the file's reader takes the temporary. The temporaries are the newer file at each
// reader's bound and one byte past it (a profile one character past it, scrambled), a file of
// another kind in its place (options as hiscores and the reverse, options text as a profile
// scrambled and not, a profile as options), a profile the scan of the profiles would not list,
// and a file the game does not keep.
TEST(LeftTemporaries, GoInTheirFilesPlaceOnlyWhenTheFilesOwnReaderTakesThem) {
  struct Case {
    const char* name;
    Kind kind;
    std::string standing;   // the file before the start ("": none)
    std::string temporary;  // what the whole temporary holds
    bool taken;
    std::string readAfter;  // what the file's reader finds after the start
  };
  const std::string table4MB = PaddedTo(kNewerTable, 4 * kMB);
  const Case cases[] = {
      {"options at their bound", OPTIONS, kOptions, PaddedTo(kNewerOptions, 2 * kMB), true,
       "0.750000"},
      {"options past their bound", OPTIONS, kOptions, PaddedTo(kNewerOptions, 2 * kMB + 1), false,
       "0.250000"},
      {"options past their bound, none standing", OPTIONS, "",
       PaddedTo(kNewerOptions, 3 * kMB), false, "0.500000"},
      {"a hiscore table as options", OPTIONS, kOptions, kNewerTable, false, "0.250000"},
      {"a profile as options", OPTIONS, kOptions, Scrambled(kNewerOptions), false, "0.250000"},
      {"a hiscore table at its bound", HISCORES, kTable, table4MB, true, "bea"},
      {"a hiscore table past its bound", HISCORES, kTable, table4MB + "\n", false, "ann"},
      {"options as a hiscore table", HISCORES, kTable, kNewerOptions, false, "ann"},
      {"a profile at its bound", PROFILE, kProfile, Scrambled(PaddedTo(kNewerProfile, 2 * kMB)),
       true, "9"},
      {"a profile past its bound", PROFILE, kProfile,
       Scrambled(PaddedTo(kNewerProfile, 2 * kMB + 1)), false, "4"},
      {"options text scrambled as a profile", PROFILE, kProfile, Scrambled(kNewerOptions), false,
       "4"},
      {"options text as a profile", PROFILE, kProfile, kNewerOptions, false, "4"},
      {"a hiscore table scrambled as a profile", PROFILE, kProfile, Scrambled(kNewerTable), false,
       "4"},
      {"a new profile", PROFILE, "", Scrambled(kNewerProfile), true, "9"},
      // The profiles' scan would drop it from the list: the player's own file stays.
      {"a profile of another portal", PROFILE, kProfile, Scrambled(kOtherPortalsProfile), false,
       "4"},
      {"a new profile naming no portal", PROFILE, "", Scrambled(kPortallessProfile), false, ""},
      {"options beside a file the game does not keep", OTHER, "", kNewerOptions, false, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string home = test_support::TempHome() + "/home" + std::to_string(n++);
    ASSERT_EQ(setenv("HOME", home.c_str(), 1), 0);
    GetDataFolders();
    const std::string path = c.kind == OPTIONS    ? OptionsFilePath()
                             : c.kind == HISCORES ? myDocsFolder + "/data/hiscores.dat"
                             : c.kind == PROFILE  ? myDocsFolder + "/profiles-levelpack/ann.dat"
                                                  : myDocsFolder + "/data/notes.tsc";
    const std::string temporary = path + kSaveTemporaryMark + "whole-a1B2c3";
    const std::string standing =
        c.kind == PROFILE && !c.standing.empty() ? Scrambled(c.standing) : c.standing;
    if (!standing.empty()) Put(path, standing);
    Put(temporary, c.temporary);

    // No more than the reader's own read of the file: one past its bound is refused unread.
    const double start = CpuSeconds(getpid());
    const std::string out =
        test_support::OutputAndErrors([] { ASSERT_EQ(LockUserFolder(TakenByItsReader), LOCK_HELD); });
    EXPECT_LT(CpuSeconds(getpid()) - start, 5.0);

    EXPECT_EQ(FileType(temporary), FILETYPE_NONE);
    if (c.taken) {
      EXPECT_TRUE(Holds(path, c.temporary));
      EXPECT_EQ(FileType(temporary + ".bad"), FILETYPE_NONE) << out;
    } else {
      // The player's bytes, both of them: the file as it stood, the temporary kept aside.
      EXPECT_TRUE(Holds(temporary + ".bad", c.temporary)) << out;
      if (standing.empty()) {
        EXPECT_EQ(FileType(path), FILETYPE_NONE);
      } else {
        EXPECT_TRUE(Holds(path, standing));
      }
      EXPECT_NE(out.find("The unfinished save's file " + temporary + " could not be read ("),
                std::string::npos) << out;
    }
    if (c.kind == OTHER) continue;
    std::string read;
    const std::string told =
        test_support::OutputAndErrors([&] { read = ReadByItsReader(c.kind, path); });
    EXPECT_EQ(read, c.readAfter) << told;
  }
  ASSERT_EQ(setenv("HOME", test_support::TempHome().c_str(), 1), 0);
}
