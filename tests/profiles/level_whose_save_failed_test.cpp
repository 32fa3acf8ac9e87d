// A level whose save the disk refused is on disk once the disk takes files again, whichever way
// the player then leaves the game.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "platform/common/errors.h"
#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "platform/process/end_saves.h"
#include "platform/process/system.h"
#include "profiles/profile_fixtures.h"
#include "services/options.h"
#include "support/game_fixtures.h"

using namespace profile_test;

namespace {

// The level's points as the profile file on disk holds them ("" when the key is missing).
std::string PointsOnDisk() {
  const std::string text = PlainText("ilse.dat");
  const size_t at = text.find("pointsTotal=");
  return at == std::string::npos ? std::string() : text.substr(at + 12, 3);
}

struct DiskRefusal {
  const char* id;
  const char* name;
  void (*refuse)(const std::function<void()>& save);
};
const DiskRefusal kDiskRefusals[] = {
    {"FullDisk", "a full disk",
     [](const std::function<void()>& save) {
       test_support::OutputWithFileSizeLimit(16, save);
     }},
    {"DiskError", "a disk error",
     [](const std::function<void()>& save) {
       saver_holds::FailSaveFlushes(EIO);
       save();
       saver_holds::FailSaveFlushes(0);
     }},
};

struct Leaving {
  const char* id;
  const char* name;
  void (*leave)();
};
const Leaving kLeavings[] = {
    // Exit, the window's close and a signal the main thread answers all end through End.
    {"EndRoutine", "the end routine",
     [] {
       try {
         End();
       } catch (const ProgramEnded&) {
       }
     }},
    // A signal while the main thread is stuck: the watch hands over the files made ready.
    {"Watch", "the watch",
     [] {
       end_saves::MakeEndSavesReady();
       end_saves::HandOverEndSaves();
       WaitForSavesUntold(20000);
     }},
};

void PrintTo(const DiskRefusal& refusal, std::ostream* out) { *out << refusal.id; }
void PrintTo(const Leaving& leaving, std::ostream* out) { *out << leaving.id; }

}  // namespace

class LevelWhoseSaveFailed
    : public testing::TestWithParam<std::tuple<DiskRefusal, Leaving>> {};

// A level played at the title's menu (no level in progress any more), its save refused, the disk
// healed, the game left: the level is on disk.
TEST_P(LevelWhoseSaveFailed, IsOnDiskOnceTheDiskTakesFilesWhicheverWayThePlayerLeaves) {
  const DiskRefusal& refusal = std::get<0>(GetParam());
  const Leaving& leaving = std::get<1>(GetParam());
  ASSERT_NO_FATAL_FAILURE(OpenFilesOfIlse());
  refusal.refuse([] {
    profile->SetNumber(u"pointsTotal", 325, 1);
    FinishSaves();
  });
  ASSERT_NE(PointsOnDisk(), "325") << "the save went through: " << refusal.name;
  leaving.leave();
  EXPECT_EQ(PointsOnDisk(), "325") << refusal.name << ", " << leaving.name;
}

INSTANTIATE_TEST_SUITE_P(EachWay, LevelWhoseSaveFailed,
                         testing::Combine(testing::ValuesIn(kDiskRefusals),
                                          testing::ValuesIn(kLeavings)),
                         [](const testing::TestParamInfo<std::tuple<DiskRefusal, Leaving>>& info) {
                           return std::string(std::get<0>(info.param).id) + "Then" +
                                  std::get<1>(info.param).id;
                         });
