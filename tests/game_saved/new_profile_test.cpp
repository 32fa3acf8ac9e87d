// A new player's profile and a quest cleared for a new start: the defaults in their order, what
// a cleared quest keeps, and a taken or refused name that leaves every profile as it was. Each
// reaches the disk as one file while the frames go on, and a game ended at any moment of its
// save leaves a profile that loads whole, as it was or as it became.
#include <gtest/gtest.h>

#include <signal.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "datafiles/bca_archive.h"
#include "game/levels/level_manager.h"
#include "game/saved/new_profile.h"
#include "game/saved/saved_block.h"
#include "game/saved/saved_game.h"
#include "game_saved/saved_fixtures.h"
#include "platform/files/saver.h"
#include "platform/headless/headless.h"
#include "platform/video/graphics.h"
#include "profiles/profile_manager.h"
#include "services/options.h"
#include "support/file_text.h"
#include "support/process_fixtures.h"

using namespace modes;

namespace {

class NewProfile : public testing::Test {
 protected:
  void SetUp() override { MakeGame(); }
};

// The key lines of a new profile, in the order they are written.
std::string NewProfileKeys() {
  auto zero = [](const std::string& key) { return "\t" + key + "=0.00000000\n"; };
  std::string keys = zero("puzzlesTime") + zero("puzzlesClicks") +
                     "\trevealedLevels=\"level_01.tsc\"\n" + zero("runesPrevBlock0") +
                     zero("runesPrevBlock1") + zero("runesPrevBlock2") + "\tlevel=1.00000000\n" +
                     "\tdifficulty=2.00000000\n";
  for (const char* key : {"pointsActual", "pointsTotal", "gameState", "endlessResume",
                          "timeResume", "timeTime", "runesSpellsCounter", "endlessSpellsCounter",
                          "timeSpellsCounter", "runesMultipler", "endlessMultipler",
                          "timeMultipler", "runesMultiplerTime", "endlessMultiplerTime",
                          "timeMultiplerTime", "seqHits", "rgTime", "recivedSpells"})
    keys += zero(key);
  keys += "\tshowTutorial=1.00000000\n";
  for (const char* key : {"levelRrecivedSpells", "levelDroppedSpells", "levelTime", "levelUsedBlocks"})
    keys += zero(key);
  for (int i = 0; i < 5; ++i)
    keys += zero("ballsFil" + std::to_string(i)) + zero("ballsLod" + std::to_string(i));
  for (int kind = 1; kind <= 6; ++kind) keys += zero("RMGRecivedSpell" + std::to_string(kind));
  return keys;
}

}  // namespace

TEST_F(NewProfile, HoldsEveryDefaultInOrderWrittenAtOnce) {
  EXPECT_EQ(CreateNewProfile(u"bob"), 0);
  ASSERT_TRUE(profile->current);
  EXPECT_EQ(profile->current->name, u"bob");
  // Written key by key: the file holds them all without any further save.
  EXPECT_EQ(profile_test::PlainText("bob.dat"), profile_test::ProfileText("Mirethorn", NewProfileKeys()));
  EXPECT_EQ(Items(profile->GetList(u"revealedLevels")), std::vector<std::string>{"level_01.tsc"});
  // The level the selector offers first is a board level the game ships.
  TSCFilePtr first = CreateTSCFile();
  ASSERT_EQ(LoadTSCFileBB(first, "data/runes_levels_lp.bca", u"level_01.tsc"), 1);
  EXPECT_FALSE(GetTSCGroupList(first, u"Board")->IsEmpty() && GetTSCKeyList(first, u"Board")->IsEmpty());
  for (const char16_t* key : {u"runes1", u"runesActualBlockSet", u"puzzles", u"revealedImages"})
    EXPECT_TRUE(Items(profile->GetList(key)).empty());
  // No saved block to resume.
  blocks->currentBlock = nullptr;
  LoadLastBlock(u"runes");
  EXPECT_FALSE(blocks->currentBlock);
}

TEST_F(NewProfile, ATakenOrRefusedNameWritesNothing) {
  ASSERT_EQ(CreateNewProfile(u"anna"), 0);
  profile->SetNumber(u"level", 7, 1);
  profile->SetNumber(u"pointsTotal", 9000, 1);
  const auto before = profile_test::FolderContent();
  struct Case {
    const char16_t* name;
    const char* said;
  };
  const Case cases[] = {{u"anna", "exists"}, {u"ANNA", "exists"}, {u"", "cannot be used"},
                        {u"../x", "cannot be used"}};
  for (const Case& c : cases) {
    const std::string out = Output([&] { EXPECT_EQ(CreateNewProfile(c.name), 0); });
    EXPECT_NE(out.find(c.said), std::string::npos) << out;
    EXPECT_EQ(profile_test::FolderContent(), before) << out;
    EXPECT_EQ(profile->current->name, u"anna");
    EXPECT_EQ(profile->GetNumber(u"level"), 7);
  }
}

TEST_F(NewProfile, ClearingTheQuestKeepsEverythingButTheQuestInProgress) {
  for (int flag : {1, 0}) {
    MakeGame();
    const String name = flag ? u"withflag" : u"noflag";
    ASSERT_EQ(CreateNewProfile(name), 0);
    for (const char16_t* key : {u"runes1", u"runes2", u"runes3", u"runesActualBlockSet",
                                u"runesActualBlockColor", u"puzzles", u"endless1", u"runesTimerLayer1",
                                u"runesBonuses"})
      profile->SetList(key, profile_test::ListOf({u"1:2:3"}), 0);
    for (const char16_t* key : {u"runesPrevBlock0", u"pointsActual", u"pointsTotal", u"level",
                                u"gameState", u"difficulty", u"ballsFil2", u"levelTime",
                                u"puzzlesTime", u"endlessPrevBlock0"})
      profile->SetNumber(key, 5, 0);
    ASSERT_TRUE(profile->SaveProfile());
    sequencer->firstLevel = 1;
    level->difficulty = 3;
    ClearProfile(flag);
    const std::string why = flag ? "flag 1" : "flag 0";
    // Written at once.
    const std::string text = profile_test::PlainText(ToUtf8(name) + ".dat");
    EXPECT_NE(text.find("\tpointsTotal=0.00000000\n"), std::string::npos) << why;
    for (const char16_t* key : {u"runes1", u"runes2", u"runes3", u"runesActualBlockSet",
                                u"runesActualBlockColor", u"puzzles"})
      EXPECT_TRUE(Items(profile->GetList(key)).empty()) << why << " " << ToUtf8(key);
    for (const char16_t* key : {u"endless1", u"runesTimerLayer1", u"runesBonuses"})
      EXPECT_EQ(Items(profile->GetList(key)), std::vector<std::string>{"1:2:3"}) << why;
    for (const char16_t* key : {u"runesPrevBlock0", u"pointsActual", u"pointsTotal"})
      EXPECT_EQ(profile->GetNumber(key), 0) << why;
    for (const char16_t* key : {u"ballsFil2", u"levelTime", u"puzzlesTime", u"endlessPrevBlock0"})
      EXPECT_EQ(profile->GetNumber(key), 5) << why;
    EXPECT_EQ(profile->GetNumber(u"level"), flag ? 1 : 5) << why;
    EXPECT_EQ(profile->GetNumber(u"gameState"), flag ? -3 : 5) << why;
    EXPECT_EQ(profile->GetNumber(u"difficulty"), flag ? 3 : 5) << why;
    EXPECT_EQ(Items(profile->GetList(u"revealedLevels")), std::vector<std::string>{"level_01.tsc"});
  }
}

namespace {

// The finished saves of each file, by its name.
std::map<std::string, int> g_savesDone;
void CountSave(const std::string& file, int stage) {
  if (stage == SAVE_DONE) ++g_savesDone[StripDir(file)];
}

// A quest in progress in anna's profile, saved: what a new quest replaces.
void QuestInProgress() {
  ASSERT_EQ(CreateNewProfile(u"anna"), 0);
  profile->SetList(u"runes1", profile_test::ListOf({u"1:2:3"}), 0);
  for (const char16_t* key : {u"level", u"pointsActual", u"pointsTotal", u"gameState"})
    profile->SetNumber(key, 7, 0);
  ASSERT_TRUE(profile->SaveProfile());
  sequencer->firstLevel = 1;
}

struct KeysSetTogether {
  const char* name;
  std::function<void()> set;
};

const KeysSetTogether kKeysSetTogether[] = {
    {"a new quest", [] { ClearProfile(1); }},
    {"a level's end", [] { SaveProfile(1); }},
    {"leaving a level", [] {
       options->SaveOptionsOnly();
       profile->SaveProfile();
     }},
};

}  // namespace

TEST_F(NewProfile, ANewProfileANewQuestAndALevelsEndWriteTheFileOnce) {
  options = std::make_shared<TOptions>();
  g_savesDone.clear();
  SetSaveObserver(CountSave);
  CreateNewProfile(u"ilse");
  EXPECT_EQ(g_savesDone["ilse.dat"], 1) << "a new profile";
  for (const KeysSetTogether& keys : kKeysSetTogether) {
    g_savesDone.clear();
    keys.set();
    EXPECT_EQ(g_savesDone["ilse.dat"], 1) << keys.name;
  }
  SetSaveObserver(nullptr);
}

// The disk holds every flush of a save (a slow stick, a network home that does not answer): the
// game draws its frames all the same, and the file is whole once the disk answers.
TEST_F(NewProfile, FramesGoOnWhileTheDiskHoldsTheSave) {
  constexpr int kFramesDrawn = 30;  // frames the test draws while the flush is held
  ASSERT_TRUE(Graphics(800, 600, 0) != nullptr);
  options = std::make_shared<TOptions>();
  ASSERT_NO_FATAL_FAILURE(QuestInProgress());
  SetSavesInBackground(true);
  // Frames drawn while the save begun by `make` waits for the disk; the save is whole after.
  auto heldFrames = [](const std::function<void()>& make) {
    saver_holds::HoldSaveFlushes(true);
    make();
    int held = 0;
    for (int frame = 0; frame < kFramesDrawn; ++frame) {
      Flip();
      if (saver_holds::SaveFlushesHeld() > 0 || SavesPending()) ++held;
    }
    saver_holds::HoldSaveFlushes(false);
    FinishSaves();
    EXPECT_FALSE(SavesPending());
    return held;
  };
  for (const KeysSetTogether& keys : kKeysSetTogether)
    EXPECT_EQ(heldFrames(keys.set), kFramesDrawn) << keys.name;
  // The newest save is the one on disk.
  EXPECT_EQ(profile_test::ReadRaw("anna.dat"),
            ScrambleProfileBytes(EncodeText(profile->current->tscFile->SaveToText())));
  // A new profile is answered once its file is written, not before.
  int32_t answer = 0;
  bool answeredWhileHeld = false;
  EXPECT_EQ(heldFrames([&answer, &answeredWhileHeld] {
              MakeNewProfile(u"bob", [&answer](int32_t a) { answer = a; });
              answeredWhileHeld = answer != 0;
            }),
            kFramesDrawn)
      << "a new profile";
  SetSavesInBackground(false);
  EXPECT_FALSE(answeredWhileHeld);
  EXPECT_EQ(answer, TProfileManager::kCreated);
  ASSERT_TRUE(profile->current);
  EXPECT_EQ(profile->current->name, u"bob");
  EXPECT_EQ(profile_test::ReadRaw("bob.dat"),
            ScrambleProfileBytes(EncodeText(profile->current->tscFile->SaveToText())));
}

// A game ended by a signal or killed at each step of each save of a new profile and of a new
// quest: the profile on disk is the one before or the one after, whole.
TEST_F(NewProfile, AGameEndedAtAnyStepOfItsSaveLeavesTheProfileWhole) {
  ASSERT_NO_FATAL_FAILURE(QuestInProgress());
  const std::vector<uint8_t> questBefore = profile_test::ReadRaw("anna.dat");
  ClearProfile(1);
  const std::vector<uint8_t> questAfter = profile_test::ReadRaw("anna.dat");
  profile_test::WriteRaw("anna.dat", questBefore);
  Restart();
  sequencer->firstLevel = 1;
  const std::vector<uint8_t> created =
      profile_test::Scrambled(profile_test::ProfileText("Mirethorn", NewProfileKeys()));
  struct Change {
    const char* name;
    const char* file;
    std::function<void()> make;
    std::vector<std::vector<uint8_t>> whole;  // what the file may hold afterwards
  };
  const Change changes[] = {
      {"a new profile", "bob.dat", [] { CreateNewProfile(u"bob"); }, {{}, created}},
      {"a new quest", "anna.dat", [] { ClearProfile(1); }, {questBefore, questAfter}},
  };
  static int stepsToGo = 0;
  static int signalSent = 0;
  for (const Change& change : changes) {
    for (int sig : {SIGTERM, SIGKILL}) {
      // Each step of a save (begun, replaced, done) in turn, until the change ends before it.
      for (int step = 1;; ++step) {
        stepsToGo = step;
        signalSent = sig;
        const app_test::ChildResult child = app_test::RunForked([&change] {
          SetSaveObserver([](const std::string&, int) {
            if (--stepsToGo == 0) raise(signalSent);
          });
          change.make();
          return 0;
        }, app_test::Output::kKept, app_test::Body::kAllocatesBesideTheSaver);
        const std::vector<uint8_t> left =
            test_support::FileBytes(profile_test::Folder() + "/" + change.file);
        EXPECT_NE(std::find(change.whole.begin(), change.whole.end(), left), change.whole.end())
            << change.name << ", signal " << sig << " at step " << step;
        profile_test::WriteRaw("anna.dat", questBefore);
        DeleteFile(profile_test::Folder() + "/bob.dat");
        if (child.status == 0) break;
        ASSERT_LT(step, 1000) << change.name;
      }
    }
  }
}
