// Whose name a hiscore entry bears: each way a game enters one (the quest's last level won, a
// quest level lost, an endless and a time-attack game over) enters it under the player playing,
// with other players on the list before and after.
#include "modes_fixtures.h"

namespace modes_test {
namespace {

class HiscoreNames : public ModesTest {
 protected:
  // Tess plays, between Ann, first on the list, and Zed.
  void SetUp() override {
    ModesTest::SetUp();
    ASSERT_EQ(profile->NewProfile(u"Ann"), TProfileManager::kCreated);
    ASSERT_EQ(profile->NewProfile(u"Zed"), TProfileManager::kCreated);
    ASSERT_EQ(profile->SelectProfile(u"Tess"), 1);
    ASSERT_EQ(profile->profiles->Count(), 3);
    ASSERT_EQ(ToUtf8(profile->profiles->First()->name), "Ann");
  }

  // Plays the board until the level ends, then clicks through its summary.
  static void PlayToTheEnd(ScriptedPlayer& player) {
    player.onFrame = [](int shown) { return ClickThroughSummary(shown); };
  }
};

TEST_F(HiscoreNames, EveryEntryOfAGameIsUnderThePlayerPlayingNotTheFirstOnTheList) {
  struct Case {
    const char* name;
    size_t entries;
    std::function<void()> play;
  };
  const Case cases[] = {
      {"the quest's last level won", 1,
       [this] {
         sequencer->currentLevel = 9;
         sequencer->lastLevel = 9;
         QuestLevel(StripLevel());
         ScriptedPlayer player;
         PlayToTheEnd(player);
         goGlyphor(0);
       }},
      // Lost twice: the whole score at the first loss, the run's at the second, then skipped.
      {"a quest level lost", 2,
       [this] {
         QuestLevel(CrampedLevel());
         points->totalPoints = 700;
         points->levelPoints = 40;
         RetryThenSkipEachGameOver();
         goGlyphor(0);
       }},
      {"an endless game over", 1,
       [] {
         const std::string path = OpenLevel();
         ScriptedPlayer player;
         PlayToTheEnd(player);
         goEndless(FromUtf8(path));
       }},
      {"a time-attack game over", 1,
       [] {
         const std::string path = OpenLevel("    Time = 500\n");
         ScriptedPlayer player;
         PlayToTheEnd(player);
         goTimeAtack(FromUtf8(path));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    int result = 0;
    const bool ended = Ends(
        [&] {
          c.play();
          return 0;
        },
        result);
    headless::SetFrameCallback(nullptr);
    ASSERT_FALSE(ended);
    const std::vector<TScore> entries = Scores();
    ASSERT_EQ(entries.size(), c.entries);
    for (const TScore& entry : entries) EXPECT_EQ(ToUtf8(entry.name), "Tess");
  }
}

}  // namespace
}  // namespace modes_test
