// The notices of failed saves in the words of the moment they are told: while the game goes on
// the next save tries again; as the game ends it has ended before the save went through, which is
// tried again until it has closed (never said lost: it may go through while its box shows), and a
// failure that a later save of the same file made good is over.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/common/text.h"
#include "services/save_notices.h"

namespace {

std::string Told(const std::vector<std::vector<String>>& notices) {
  std::string text;
  for (const std::vector<String>& lines : notices) {
    for (const String& line : lines) text += ToUtf8(line) + "\n";
    text += "--\n";
  }
  return text;
}

TEST(SaveNotices, AFailedSaveIsToldInTheWordsOfTheMomentItIsTold) {
  struct Case {
    bool atEnd;
    const char* says;
    std::vector<const char*> neverSays;
  };
  const Case cases[] = {
      {false, "and the next save will try again.", {"The game has ended"}},
      {true, "The game has ended before this save went through;\nit is tried again until the "
             "game has closed.",
       {"the next save will try again", "without this save"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atEnd ? "at the end" : "while the game goes on");
    NoteFailedSave(SAVED_PROFILE, "/nowhere/profiles-levelpack/ann.dat", ENOSPC);
    NoteForPlayer({u"Another notice."});
    const std::string told = Told(c.atEnd ? TakeNoticesAtEnd() : TakeNotices());
    EXPECT_NE(told.find("Your profile could not be saved."), std::string::npos) << told;
    EXPECT_NE(told.find(c.says), std::string::npos) << told;
    for (const char* words : c.neverSays) EXPECT_EQ(told.find(words), std::string::npos) << told;
    // The other notice, as it was noted, after the failure.
    EXPECT_NE(told.find("--\nAnother notice.\n--\n"), std::string::npos) << told;
    EXPECT_FALSE(NoticesWaiting());
    NoteSaveWentThrough("/nowhere/profiles-levelpack/ann.dat");
  }
}

TEST(SaveNotices, AFailureALaterSaveMadeGoodIsNotToldAtTheEnd) {
  NoteFailedSave(SAVED_OPTIONS, "/nowhere/data/options.tsc", ENOSPC);
  NoteFailedSave(SAVED_HISCORES, "/nowhere/data/hiscores.dat", EROFS);
  NoteSaveWentThrough("/nowhere/data/options.tsc");
  const std::string told = Told(TakeNoticesAtEnd());
  EXPECT_EQ(told.find("options"), std::string::npos) << told;
  EXPECT_NE(told.find("The hiscores could not be saved."), std::string::npos) << told;
  EXPECT_NE(told.find("The game has ended before this save went through;"), std::string::npos)
      << told;
}

}  // namespace
