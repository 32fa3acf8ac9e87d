// Every player file is read within a bound far above what the game writes, and only from a
// disk: the options, the hiscores and a profile past theirs (or linked into /proc, whose files
// report no size and give without end) are kept aside unread and the player is told; a custom
// level is skipped and told. None of them holds up the start.
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "datafiles/tsc_file.h"
#include "game/levels/level_manager.h"
#include "platform/common/errors.h"
#include "profiles/hiscores.h"
#include "profiles/profile_fixtures.h"
#include "services/options.h"
#include "services/save_notices.h"
#include "support/game_fixtures.h"
#include "support/hiscore_table.h"
#include "support/sanitized_build.h"

using namespace profile_test;
using test_support::Output;
using test_support::OutputAndErrors;

namespace {

constexpr int64_t kMB = int64_t{1} << 20;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A text of `size` bytes: `head`, then a comment to the end.
std::string PaddedTo(const std::string& head, int64_t size) {
  std::string text = head + "// ";
  text.resize(static_cast<size_t>(size) - 1, 'x');
  return text + "\n";
}

void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
  ASSERT_TRUE(SaveBytesSafely(path, bytes)) << path;
}

void LinkToPagemap(const std::string& path) {
  unlink(path.c_str());
  ASSERT_EQ(symlink("/proc/self/pagemap", path.c_str()), 0) << path;
}

bool IsLink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The notices waiting whose first line is `head` (any, for an empty head).
int NoticesHeaded(const std::string& head) {
  int count = 0;
  for (const std::vector<String>& notice : TakeNotices())
    if (head.empty() || (!notice.empty() && notice[0] == FromPath(head))) ++count;
  return count;
}

class FileBounds : public testing::Test {
 protected:
  void SetUp() override {
    GetDataFolders();
    TakeNotices();
  }
  // A refusal takes no longer than a look at the file (a read of 1 GB took a minute).
  static std::string Timed(const std::function<void()>& run) {
    const double start = CpuSeconds();
    std::string out = OutputAndErrors(run);
    EXPECT_LT(CpuSeconds() - start, 2.0);
    return out;
  }
};

}  // namespace

TEST_F(FileBounds, OptionsPastTheirBoundOrOfTheSystemsOwnAreKeptAsideUnreadAndTold) {
  const std::string path = myDocsFolder + "/data/options.tsc";
  const std::string good = "Settings{\n\tmusicVol=0.25\n}\n";
  // At the bound the file is read; a byte more and it is no options file.
  for (int64_t size : {2 * kMB, 2 * kMB + 1}) {
    SCOPED_TRACE(size);
    DeleteFile(path + ".bad");
    const std::string text = PaddedTo(good, size);
    Put(path, Bytes(text));
    TOptions read;
    const std::string out = Timed([&] { read.Load(); });
    const bool refused = size > 2 * kMB;
    ASSERT_EQ(read.musicVol, refused ? 0.5f : 0.25f) << out;
    ASSERT_EQ(FileSize(path + ".bad"), refused ? size : -1);
    EXPECT_EQ(out.find("could not be read (it is larger than 2 MB); it was moved to " + path +
                       ".bad and the default options are used.") != std::string::npos,
              refused)
        << out;
    EXPECT_EQ(NoticesHeaded("The options file could not be read"), refused ? 1 : 0);
  }
  DeleteFile(path + ".bad");
  LinkToPagemap(path);
  TOptions read;
  const std::string out = Timed([&] { read.Load(); });
  EXPECT_TRUE(IsLink(path + ".bad"));
  EXPECT_EQ(read.musicVol, 0.5f);
  EXPECT_NE(out.find("(it is no file on a disk)"), std::string::npos) << out;
  EXPECT_EQ(NoticesHeaded("The options file could not be read"), 1);
}

TEST_F(FileBounds, HiscoresPastTheirBoundOrOfTheSystemsOwnAreKeptAsideUnreadAndTold) {
  const std::string path = myDocsFolder + "/data/hiscores.dat";
  // 45,000 entries, 4.6 MB: the game keeps 1,500.
  const std::string table = test_support::HiscoreTableText(45000);
  ASSERT_GT(static_cast<int64_t>(table.size()), 4 * kMB);
  Put(path, Bytes(table));
  HiscoresPtr store;
  std::string out = Timed([&] { store = THiscores::Create(path); });
  ASSERT_EQ(FileSize(path + ".bad"), static_cast<int64_t>(table.size())) << out;
  EXPECT_TRUE(store->scores->IsEmpty());
  EXPECT_NE(out.find("(it is larger than 4 MB); it was moved to " + path + ".bad"),
            std::string::npos) << out;
  EXPECT_EQ(NoticesHeaded("The hiscore file could not be read"), 1);

  LinkToPagemap(path);
  out = Timed([&] { store = THiscores::Create(path); });
  EXPECT_TRUE(IsLink(path + ".bad2"));
  EXPECT_NE(out.find("(it is no file on a disk)"), std::string::npos) << out;
  EXPECT_EQ(NoticesHeaded("The hiscore file could not be read"), 1);
}

TEST_F(FileBounds, ProfilesPastTheirBoundOrOfTheSystemsOwnAreKeptAsideUnreadAndTold) {
  // 8 MB scrambled is 2 MB of text; the game writes a few kilobytes.
  const std::string big = ProfileText("Mirethorn", "\tpad=\"" + std::string(2 * kMB, 'p') + "\"\n");
  WriteRaw("big.dat", Scrambled(big));
  std::string out = Timed([&] { profile = TProfileManager::Create(Folder(), "dat"); });
  ASSERT_TRUE(profile->GetProfilesList()->IsEmpty()) << out;
  EXPECT_EQ(FileSize(Folder() + "/big.dat.bad"), static_cast<int64_t>(big.size()) * 4);
  EXPECT_NE(out.find("(it is larger than 8 MB)"), std::string::npos) << out;
  EXPECT_EQ(NoticesHeaded(""), 1);

  LinkToPagemap(Folder() + "/pagemap.dat");
  out = Timed([&] { profile = TProfileManager::Create(Folder(), "dat"); });
  EXPECT_TRUE(IsLink(Folder() + "/pagemap.dat.bad"));
  EXPECT_NE(out.find("(it is no file on a disk)"), std::string::npos) << out;
  EXPECT_EQ(NoticesHeaded(""), 1);
  profile = nullptr;
}

TEST_F(FileBounds, CustomLevelsPastTheirBoundOrOfTheSystemsOwnAreSkippedAndTold) {
  const std::string folder = CustomLevelsFolder();
  ASSERT_TRUE(CreateDir(folder));
  const std::string level = "Settings{Level{Number=7}}\n";
  Put(folder + "/big.tsc", Bytes(PaddedTo(level, kMostCustomLevelBytes + 1)));
  Put(folder + "/full.tsc", Bytes(PaddedTo(level, kMostCustomLevelBytes)));
  LinkToPagemap(folder + "/pagemap.tsc");
  for (const char* name : {"big.tsc", "pagemap.tsc", "full.tsc"}) {
    SCOPED_TRACE(name);
    const std::string path = folder + "/" + name;
    TSCFilePtr tsc = CreateTSCFile();
    bool skipped = false;
    const std::string out = Output([&] {
      try {
        LoadPlainLevelFile(tsc, FromPath(path));
      } catch (const TextError&) {
        skipped = true;
      }
    });
    const bool full = std::string(name) == "full.tsc";
    ASSERT_EQ(skipped, !full) << out;
    EXPECT_EQ(GetTSCWholeNumberKey(tsc, u"Settings::Level", u"Number"), full ? 7 : 0);
    if (!full) {
      EXPECT_NE(out.find("The custom level " + path + " could not be read (it is "),
                std::string::npos) << out;
    }
    EXPECT_EQ(FileType(path), FILETYPE_FILE);  // the player's own: left where it is
  }
}

// A hiscore file at its bound made of groups without keys (some 300,000 of them) costs what a
// table the game keeps costs: a little processor time and memory, and a few lines on standard
// output, not a line for every key missing. (Under the sanitizers, which cost each allocation
// dear, an eighth of it is read, for what they check.)
TEST_F(FileBounds, AHiscoreFileOfEmptyGroupsAtItsBoundCostsLittleAndTellsFewLines) {
  const std::string path = myDocsFolder + "/data/hiscores.dat";
  const size_t size = static_cast<size_t>(test_support::Sanitized() ? kMB / 2 : 4 * kMB);
  std::string text;
  for (int n = 0; text.size() < size - 32; ++n) text += "Score" + std::to_string(n) + "{\n}\n";
  const int groups = static_cast<int>(std::count(text.begin(), text.end(), '{'));
  Put(path, Bytes(text));
  test_support::BoundMemoryFromHere();
  HiscoresPtr store;
  const double start = CpuSeconds();
  const std::string out = Output([&] { store = THiscores::Create(path); });
  // About a second on a machine busy with other work (some 13 seconds and 1.8 million lines when
  // each missing key was told and every group kept until the end).
  EXPECT_LT(CpuSeconds() - start, 2.5);
  // The sanitizer holds freed blocks back: there the resident size tells nothing.
  if (!test_support::Sanitized()) {
    EXPECT_LT(test_support::PeakResidentMb(), 120.0);
  }
  EXPECT_EQ(FileType(path + ".bad"), FILETYPE_NONE) << out.substr(0, 400);
  // Every group is an entry of mode 0, of which the table keeps its 500.
  EXPECT_EQ(store->scores->Count(), 500);
  // The first keys missing are told as each is; the rest by their number.
  const size_t lines = static_cast<size_t>(std::count(out.begin(), out.end(), '\n'));
  EXPECT_LT(lines, 20u) << out.substr(0, 400);
  EXPECT_NE(out.find("The key Score0::helpVar does not exist\n"), std::string::npos) << out.substr(0, 400);
  EXPECT_NE(out.find(std::to_string(6 * groups)), std::string::npos) << out.substr(0, 2000);
}
