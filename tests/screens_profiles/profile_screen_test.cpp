// The profile screen driven by input scripts over a real profile folder: typing, the list's
// buttons, the limits, the refused names, and the current profile kept in step with the game.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <vector>

#include <string>
#include <thread>

#include "services/data_folders.h"
#include "services/mouse.h"
#include "services/options.h"
#include "datafiles/tsc_file.h"
#include "game/levels/level_manager.h"
#include "game/levels/level_sequencer.h"
#include "game/levels/points_manager.h"
#include "game/levels/slides_manager.h"
#include "platform/common/errors.h"
#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "platform/headless/headless.h"
#include "platform/input/input.h"
#include "platform/process/system.h"
#include "profiles/profile_fixtures.h"
#include "screens/menu/options_window.h"
#include "screens/profiles/profile_loader.h"
#include "program/title_screen.h"
#include "support/game_fixtures.h"
#include "toolkit/font.h"
#include "toolkit/spark.h"

namespace {

using profile_test::Names;

class ProfileScreen : public testing::Test {
 protected:
  void SetUp() override {
    test_support::OpenScreen();
    profile = profile_test::MakeManager();
    options = std::make_shared<TOptions>();
    mouse = std::make_shared<TMouse>();
    LoadProgramFonts();
    for (int k = 0; k <= 3; ++k)
      loadSparkImage(k, k == 0 ? "gfx/gwiazdki/gradball.png"
                               : "gfx/gwiazdki/" + std::to_string(k) + ".png");
    optionsWindow = std::make_shared<TOptionsWindow>();
    optionsWindow->loadGfx();
    optionsWindow->x = TOptionsWindow::kOriginX;
    optionsWindow->y = TOptionsWindow::kOriginY;
    titleScreen = std::make_shared<TTitleScreen>();
    titleScreen->titleImage = LoadImage(std::string("gfx/title/glyphor-title.jpg"), 0);
    profileLoader = std::make_shared<TProfileLoader>();
    profileLoader->Load();
    sequencer = std::make_shared<TLevelSequencer>();
    points = std::make_shared<TPointsManager>();
    level = std::make_shared<TLevelManager>();
    slides = std::make_shared<TSlidesManager>();
    points->totalPoints = kNotLoaded;
    headless::SetFrameCap(headless::FrameNumber() + 600);
  }
  void TearDown() override { TSpark::destroyAll(); }

  static void Profiles(std::initializer_list<const char16_t*> names) {
    for (const char16_t* n : names) ASSERT_EQ(profile->NewProfile(n), 1);
    profile->SelectProfile(*names.begin());
  }
  // The current profile's progress was loaded into the game since the last call: its total
  // points replaced the mark.
  static constexpr int32_t kNotLoaded = -12345;
  static bool Loaded() {
    const bool loaded = points->totalPoints != kNotLoaded;
    points->totalPoints = kNotLoaded;
    return loaded;
  }
  static String Current() { return profile->current ? profile->current->name : u""; }
  // The remembered profile in the options file; "" when the file was not written.
  static std::string Remembered() {
    if (FileType(OptionsFilePath()) != 1) return "";
    TSCFilePtr tsc = CreateTSCFile();
    LoadTSCFile(tsc, OptionsFilePath());
    return ToUtf8(GetTSCStringKey(tsc, u"Settings", u"lastProfile", 0));
  }
  // A click at the middle of a menu button, `frame` frames from now.
  static void ClickButton(const MenuPtr& menu, int id, int frame) {
    ButtonPtr b = menu->GetItem(id);
    ASSERT_TRUE(b);
    const int f = headless::FrameNumber() + frame;
    headless::MouseMoveAt(f, static_cast<int>(b->dim->x + b->dim->width / 2),
                          static_cast<int>(b->dim->y + b->dim->height / 2));
    headless::MouseClickAt(f + 1, 1);
  }
  static int In(int frames) { return headless::FrameNumber() + frames; }
  // Frames of the screen outside show: Update, then Draw.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      if (profileLoader->Update() == 1) return;
      profileLoader->Draw();
    }
  }
  static void OpenList() {
    profileLoader->selectedName = Current();
    profileLoader->UpdateList();
    profileLoader->mode = TProfileLoader::kList;
  }
  // The names of the rows shown.
  static std::vector<String> Rows() { return profileLoader->rowNames; }
};

TEST_F(ProfileScreen, TypingTakesLettersDigitsAndInnerSpacesInLowerCaseUpToTen) {
  struct Case {
    const char* name;
    const char16_t* typed;
    const char16_t* entry;
  };
  const Case cases[] = {
      {"upper case lowered", u"Ab 9", u"ab 9"},
      {"a leading space ignored", u" x", u"x"},
      {"trailing spaces stay", u"x  ", u"x  "},
      {"punctuation and other letters ignored", u"a.b!\u00e9-_c", u"abc"},
      {"ten at most", u"abcdefghijkl", u"abcdefghij"},
      {"a backspace makes room", u"abcdefghijk\bz", u"abcdefghiz"},
      {"backspace on an empty entry", u"\b\ba", u"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FlushKeys();
    profileLoader->entryText->text.clear();
    headless::TypeAt(In(0), c.typed);
    // One character a frame.
    const int n = static_cast<int>(std::u16string(c.typed).size());
    for (int i = 0; i < n; ++i) {
      PollSystem();
      profileLoader->UpdateText();
      Flip();
    }
    EXPECT_EQ(profileLoader->entryText->text, c.entry);
  }
}

TEST_F(ProfileScreen, FirstRunIgnoresEscapeAndEndsByCreatingTheTypedProfile) {
  ASSERT_EQ(profile->GetProfilesList()->Count(), 0);
  headless::KeyPressAt(In(3), KEY_ESCAPE);
  headless::TypeAt(In(5), u"Wren");
  headless::KeyPressAt(In(12), KEY_ENTER);
  int modeAtEscape = 0;
  const int afterEscape = In(6);
  headless::SetFrameCallback([&](int frame) {
    if (frame == afterEscape) modeAtEscape = profileLoader->mode;
  });
  EXPECT_EQ(profileLoader->show(TProfileLoader::kFirstRun), 0);
  headless::SetFrameCallback(nullptr);
  EXPECT_EQ(modeAtEscape, TProfileLoader::kFirstRun);
  EXPECT_EQ(Names(profile->GetProfilesList()), (std::vector<String>{u"wren"}));
  EXPECT_EQ(Current(), u"wren");
  EXPECT_EQ(FileType(profile_test::Folder() + "/wren.dat"), 1);
  EXPECT_EQ(Remembered(), "wren");
  EXPECT_TRUE(Loaded());
  EXPECT_GT(profileLoader->fadeAlpha, 0.0f);
}

// A name typed faster than the entry takes it, Enter in the same frame: the entry takes one
// character a frame, and the Enter makes the profile of the whole name once every character
// typed before it is in. A window's Enter comes with a character of its own ("\r" here), which
// keeps its place among them: what was typed after it is not part of the name. OK is the same
// choice as Enter and waits as it does: a name that arrives at once (an input method's word, an
// on-screen keyboard) with OK clicked in the same frame, or in the next one, is taken whole. OK
// made "a" of "Annabelle", and "an" a frame later.
TEST_F(ProfileScreen, AnEnterOrOkWithTheNameInOneFrameConfirmsTheWholeName) {
  constexpr int kEnterKey = -1;
  struct Case {
    const char* name;
    const char16_t* typed;  // all in one frame
    int okAfter;            // frames from the name to a click on OK, or kEnterKey in its frame
    const char16_t* made;
  };
  const Case cases[] = {
      {"Enter after the name", u"Annabelle", kEnterKey, u"annabelle"},
      {"Enter with its character after the name", u"Gwendolyn\r", kEnterKey, u"gwendolyn"},
      {"letters typed after the Enter", u"ann\rbob", kEnterKey, u"ann"},
      {"OK clicked in the name's frame", u"Annabelle", 0, u"annabelle"},
      {"OK clicked a frame later", u"Annabelle", 1, u"annabelle"},
  };
  // The name at frame `at` from now, and its confirmation.
  auto typeAndConfirm = [](const MenuPtr& okMenu, const Case& c, int at) {
    headless::TypeAt(In(at), c.typed);
    if (c.okAfter == kEnterKey) headless::KeyPressAt(In(at), KEY_ENTER);
    else ClickButton(okMenu, TProfileLoader::kOk, at - 1 + c.okAfter);
  };
  for (const int32_t mode :
       {TProfileLoader::kFirstRun, TProfileLoader::kNewName, TProfileLoader::kRename}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", mode " + std::to_string(mode));
      for (const String& n : Names(profile->GetProfilesList())) profile->DeleteProfile(n);
      if (mode == TProfileLoader::kFirstRun) {
        profileLoader->entryText->text.clear();  // the entry of the case before
        typeAndConfirm(profileLoader->okMenu, c, 5);
        EXPECT_EQ(profileLoader->show(TProfileLoader::kFirstRun), 0);
        EXPECT_EQ(Names(profile->GetProfilesList()), std::vector<String>{c.made});
        continue;
      }
      Profiles({u"zoe"});
      OpenList();
      ClickButton(profileLoader->listMenu,
                  mode == TProfileLoader::kNewName ? TProfileLoader::kNew
                                                   : TProfileLoader::kRenameButton,
                  1);
      Frames(3);
      ASSERT_EQ(profileLoader->mode, mode);
      // In the rename entry the name typed replaces "zoe".
      if (mode == TProfileLoader::kRename) headless::TypeAt(In(2), u"\b\b\b");
      typeAndConfirm(profileLoader->confirmMenu, c, 2);
      Frames(20);
      EXPECT_EQ(profileLoader->mode, TProfileLoader::kList);
      EXPECT_EQ(Current(), c.made);
      std::vector<String> names = Names(profile->GetProfilesList());
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, mode == TProfileLoader::kNewName ? (std::vector<String>{c.made, u"zoe"})
                                                        : std::vector<String>{c.made});
    }
  }
}

// A burst far longer than a name (an input method's, a typing aid's: 3,000 letters in one frame)
// with OK or Enter: the entry takes the first ten letters and the choice comes within a few
// frames, not a frame for every letter typed (OK waited 3,001 frames, 50 s).
TEST_F(ProfileScreen, ABurstOfLettersLongerThanANameHoldsOkAFewFramesAtMost) {
  const std::u16string letters = [] {
    std::u16string s;
    for (int i = 0; i < 3000; ++i) s.push_back(static_cast<char16_t>(u'a' + i % 26));
    return s;
  }();
  struct Case {
    const char* name;
    int32_t mode;
    bool enterKey;  // else OK clicked
  };
  const Case cases[] = {
      {"OK in the first run", TProfileLoader::kFirstRun, false},
      {"Enter in the new name's entry", TProfileLoader::kNewName, true},
      {"OK in the rename entry", TProfileLoader::kRename, false},
  };
  // The frame that brings the burst, one for each backspace and letter a name can take, and the
  // choice's own.
  const int most = 2 * profileLoader->maxNameLength + 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const String& n : Names(profile->GetProfilesList())) profile->DeleteProfile(n);
    profileLoader->entryText->text.clear();
    profileLoader->mode = c.mode;
    if (c.mode != TProfileLoader::kFirstRun) {
      Profiles({u"zoe"});
      OpenList();
      ClickButton(profileLoader->listMenu,
                  c.mode == TProfileLoader::kNewName ? TProfileLoader::kNew
                                                     : TProfileLoader::kRenameButton,
                  1);
      Frames(3);
      ASSERT_EQ(profileLoader->mode, c.mode);
    }
    const std::u16string typed = (c.mode == TProfileLoader::kRename ? u"\b\b\b" : u"") + letters;
    headless::TypeAt(In(1), typed);
    if (c.enterKey) headless::KeyPressAt(In(1), KEY_ENTER);
    else ClickButton(c.mode == TProfileLoader::kFirstRun ? profileLoader->okMenu
                                                        : profileLoader->confirmMenu,
                     TProfileLoader::kOk, 0);
    int frames = 0;
    while (!profile->current || Current() != u"abcdefghij") {
      ASSERT_LE(++frames, most) << "the entry holds " << ToUtf8(profileLoader->entryText->text);
      if (profileLoader->Update() == 1) break;
      profileLoader->Draw();
    }
    EXPECT_EQ(Current(), u"abcdefghij");
  }
}

// No file can grow while it lives, as on a full disk: a file size limit of 0, which holds for
// whoever runs the tests (a read-only folder does not hold for root).
class NoRoomForFiles {
 public:
  NoRoomForFiles() {
    getrlimit(RLIMIT_FSIZE, &limit_);
    rlimit none = limit_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails instead of ending the tests
  }
  ~NoRoomForFiles() { setrlimit(RLIMIT_FSIZE, &limit_); }

 private:
  rlimit limit_{};
};

// A first run whose profile cannot be written: no "name exist" (the name is free), a short
// "can not save" in the screen's font instead, the entry stays open for another try, and the
// output names the cause.
TEST_F(ProfileScreen, AFirstRunProfileThatCannotBeWrittenSaysSoAndTheEntryStaysOpen) {
  headless::TypeAt(In(5), u"Wren");
  headless::KeyPressAt(In(12), KEY_ENTER);
  headless::CloseRequestAt(In(30));
  int32_t mode = 0, notSaved = 0, nameExists = 0;
  const int looked = In(20);
  headless::SetFrameCallback([&](int frame) {
    if (frame != looked) return;
    mode = profileLoader->mode;
    notSaved = profileLoader->notSaved;
    nameExists = profileLoader->nameExists;
  });
  std::string out;
  {
    NoRoomForFiles full;
    out = test_support::PipedOutput(
        [] { EXPECT_THROW(profileLoader->show(TProfileLoader::kFirstRun), ProgramEnded); });
  }
  headless::SetFrameCallback(nullptr);
  EXPECT_EQ(mode, TProfileLoader::kFirstRun);
  EXPECT_EQ(notSaved, 1);
  EXPECT_EQ(nameExists, 0);
  EXPECT_EQ(profileLoader->entryText->text, u"wren");
  EXPECT_FALSE(profile->current);
  EXPECT_EQ(profile->GetProfilesList()->Count(), 0);
  EXPECT_NE(out.find("wren.dat could not be written (File too large"), std::string::npos) << out;
  EXPECT_NE(out.find("No new profile \"wren\": its file could not be written"), std::string::npos)
      << out;
  EXPECT_EQ(profileLoader->notSavedText->text, u"can not save");
  EXPECT_EQ(profileLoader->notSavedText->font.bitmap, profileLoader->nameExistsText->font.bitmap);
  EXPECT_EQ(profileLoader->notSavedText->font.image, profileLoader->nameExistsText->font.image);
}

// The disk holds a new profile's file (a slow stick, a network home): the screen draws its frames
// meanwhile with the entry open, and the profile is made and chosen once the disk answers.
TEST_F(ProfileScreen, ANewProfileWaitsForItsFileWhileTheFramesGoOn) {
  constexpr int kHeldFrames = 20;  // frames drawn while the file's flush is held
  struct Case {
    const char* name;
    int32_t entryMode;
    std::function<void()> before, run;
    const char16_t* made;
  };
  const Case cases[] = {
      {"the first run", TProfileLoader::kFirstRun, [] {},
       [] {
         headless::TypeAt(In(5), u"Wren");
         headless::KeyPressAt(In(12), KEY_ENTER);
         EXPECT_EQ(profileLoader->show(TProfileLoader::kFirstRun), 0);
       },
       u"wren"},
      {"New in the list", TProfileLoader::kNewName, [] { Profiles({u"ann"}); },
       [] {
         OpenList();
         ClickButton(profileLoader->listMenu, TProfileLoader::kNew, 1);
         headless::TypeAt(In(4), u"bob");
         headless::KeyPressAt(In(9), KEY_ENTER);
         Frames(15 + kHeldFrames + 5);
       },
       u"bob"},
  };
  for (const Case& c : cases) {
    c.before();
    SetSavesInBackground(true);
    saver_holds::HoldSaveFlushes(true);
    int held = 0;
    bool entryOpen = true;
    headless::SetFrameCallback([&](int) {
      // Counted until the hold ends: the saver may take a while to see that it has.
      if (held == kHeldFrames) return;
      // A file handed over reaches the held flush before the frames are counted, however busy
      // the machine (each look costs a yield, not a wait on the clock).
      for (int look = 0; look < 1000000 && SavesPending() &&
                         saver_holds::SaveFlushesHeld() == 0;
           ++look)
        std::this_thread::yield();
      if (saver_holds::SaveFlushesHeld() == 0) return;
      if (profileLoader->mode != c.entryMode) entryOpen = false;
      if (++held < kHeldFrames) return;
      // The disk answers; the screen hears of it at its next poll.
      saver_holds::HoldSaveFlushes(false);
      FinishSaves();
    });
    c.run();
    headless::SetFrameCallback(nullptr);
    saver_holds::HoldSaveFlushes(false);
    SetSavesInBackground(false);
    EXPECT_EQ(held, kHeldFrames) << c.name;
    EXPECT_TRUE(entryOpen) << c.name;
    EXPECT_EQ(profileLoader->mode, TProfileLoader::kList) << c.name;
    EXPECT_EQ(Current(), c.made) << c.name;
    EXPECT_EQ(Remembered(), ToUtf8(c.made)) << c.name;
  }
}

TEST_F(ProfileScreen, ANameTakenByAFileOfAnotherPortalIsRefusedAndNothingIsLoaded) {
  profile_test::WriteRaw("bob.dat", profile_test::Scrambled(profile_test::ProfileText("Other")));
  Profiles({u"ann"});
  profile->UpdateList();
  ASSERT_EQ(Names(profile->GetProfilesList()), (std::vector<String>{u"ann"}));
  OpenList();
  ClickButton(profileLoader->listMenu, TProfileLoader::kNew, 1);
  headless::TypeAt(In(4), u"bob");
  headless::KeyPressAt(In(9), KEY_ENTER);
  Frames(12);
  EXPECT_EQ(profileLoader->mode, TProfileLoader::kNewName);
  EXPECT_EQ(profileLoader->nameExists, 1);
  EXPECT_EQ(Current(), u"ann");
  EXPECT_FALSE(Loaded());
  EXPECT_EQ(Remembered(), "");
  // A backspace clears the warning; another name then goes through.
  headless::TypeAt(In(1), u"\bx");
  headless::KeyPressAt(In(4), KEY_ENTER);
  Frames(6);
  EXPECT_EQ(profileLoader->mode, TProfileLoader::kList);
  EXPECT_EQ(Current(), u"box");
  EXPECT_EQ(Remembered(), "box");
}

TEST_F(ProfileScreen, EnterAndEscapeInOneFrameGoBackToTheList) {
  Profiles({u"ann"});
  OpenList();
  profileLoader->nameExists = 1;  // left by an earlier entry
  ClickButton(profileLoader->listMenu, TProfileLoader::kNew, 1);
  Frames(3);
  EXPECT_EQ(profileLoader->mode, TProfileLoader::kNewName);
  EXPECT_EQ(profileLoader->nameExists, 0);  // no "name exist" over the empty entry
  headless::TypeAt(In(1), u"cy");
  headless::KeyPressAt(In(5), KEY_ENTER);
  headless::KeyPressAt(In(5), KEY_ESCAPE);
  Frames(7);
  EXPECT_EQ(profileLoader->mode, TProfileLoader::kList);
  EXPECT_EQ(Names(profile->GetProfilesList()), (std::vector<String>{u"ann"}));
}

TEST_F(ProfileScreen, NewAtNineAndTenNamesAndDeleteOfTheLastProfile) {
  struct Case {
    const char* name;
    int profiles;
    int button;
    int32_t mode;
  };
  const Case cases[] = {
      {"new with nine", 9, TProfileLoader::kNew, TProfileLoader::kNewName},
      {"new with ten", 10, TProfileLoader::kNew, TProfileLoader::kProfileLimit},
      {"delete with one", 1, TProfileLoader::kDelete, TProfileLoader::kLastProfile},
      {"delete with two", 2, TProfileLoader::kDelete, TProfileLoader::kDeleteConfirm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const String& n : Names(profile->GetProfilesList())) profile->DeleteProfile(n);
    for (int i = 0; i < c.profiles; ++i) profile->NewProfile(FromUtf8("p" + std::to_string(i)));
    OpenList();
    ClickButton(profileLoader->listMenu, c.button, 1);
    Frames(3);
    EXPECT_EQ(profileLoader->mode, c.mode);
    // The messages go back to the list on Enter.
    if (c.mode == TProfileLoader::kProfileLimit || c.mode == TProfileLoader::kLastProfile) {
      headless::KeyPressAt(In(1), KEY_ENTER);
      Frames(3);
      EXPECT_EQ(profileLoader->mode, TProfileLoader::kList);
    }
    EXPECT_EQ(profile->GetProfilesList()->Count(), c.profiles);
  }
}

// Thirteen profiles made by hand: the panel's ten rows stay above its buttons, the current
// profile is among them wherever it lies in the list, and New still says no more can be made.
TEST_F(ProfileScreen, MoreThanTenProfilesKeepTheirRowsAboveTheButtons) {
  for (int i = 0; i < 13; ++i) ASSERT_EQ(profile->NewProfile(FromUtf8("p" + std::to_string(10 + i))), 1);
  const float buttonsTop = profileLoader->listMenu->GetItem(TProfileLoader::kOk)->dim->y;
  for (const char16_t* current : {u"p10", u"p16", u"p22"}) {
    SCOPED_TRACE(ToUtf8(current));
    profile->SelectProfile(current);
    OpenList();
    EXPECT_EQ(profileLoader->nameTexts->Count(), TProfileLoader::kMaxProfiles);
    bool shown = false;
    for (const TextPtr& t : *profileLoader->nameTexts) {
      EXPECT_LE(t->dim->y + t->Height(), buttonsTop) << ToUtf8(t->text);
      shown = shown || t->text == current;
    }
    EXPECT_TRUE(shown);
  }
  ClickButton(profileLoader->listMenu, TProfileLoader::kNew, 1);
  Frames(3);
  EXPECT_EQ(profileLoader->mode, TProfileLoader::kProfileLimit);
}

// Twelve profiles made by hand: the wheel and the arrows bring the eleventh and twelfth into the
// rows, where they can be chosen, renamed and deleted like any other; the selection stays in
// view after each change.
TEST_F(ProfileScreen, EveryProfileOfALongListCanBeScrolledToChosenRenamedAndDeleted) {
  for (int i = 0; i < 12; ++i) ASSERT_EQ(profile->NewProfile(FromUtf8("p" + std::to_string(10 + i))), 1);
  profile->SelectProfile(u"p10");
  OpenList();
  ASSERT_EQ(Rows().size(), 10u);
  EXPECT_EQ(Rows().front(), u"p10");
  // Two notches down the wheel: the last row is the twelfth profile.
  headless::MouseMoveAt(In(0), 400, 300);
  headless::MouseWheelAt(In(1), -2);
  Frames(3);
  EXPECT_EQ(Rows().front(), u"p12");
  headless::MouseMoveAt(In(0), 400, 470);  // the last row alone
  headless::MouseClickAt(In(1), 1);
  Frames(3);
  EXPECT_EQ(profileLoader->selectedName, u"p21");

  // Renamed: the new name is selected and shown.
  ClickButton(profileLoader->listMenu, TProfileLoader::kRenameButton, 1);
  Frames(3);
  ASSERT_EQ(profileLoader->mode, TProfileLoader::kRename);
  headless::TypeAt(In(1), u"\b\b\bzed");
  Frames(8);
  headless::KeyPressAt(In(1), KEY_ENTER);
  Frames(3);
  ASSERT_EQ(profileLoader->mode, TProfileLoader::kList);
  EXPECT_EQ(profileLoader->selectedName, u"zed");
  const std::vector<String> rows = Rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), String(u"zed")), rows.end());
  EXPECT_EQ(FileType(profile_test::Folder() + "/zed.dat"), FILETYPE_FILE);

  // The up arrow takes the rows back one at a time; the down arrow on again.
  const ScrollArrowsPtr& arrows = profileLoader->arrows;
  ASSERT_TRUE(arrows);
  const int first = profileLoader->firstRow;
  headless::MouseMoveAt(In(0), static_cast<int>(arrows->x), static_cast<int>(arrows->upY));
  headless::MouseClickAt(In(1), 1);
  Frames(3);
  EXPECT_EQ(profileLoader->firstRow, first - 1);
  EXPECT_EQ(profileLoader->selectedName, u"zed");  // a click on an arrow selects no name
  headless::MouseMoveAt(In(0), static_cast<int>(arrows->x), static_cast<int>(arrows->downY));
  headless::MouseClickAt(In(1), 1);
  Frames(3);
  EXPECT_EQ(profileLoader->firstRow, first);

  // Deleted: eleven are left, and the eleventh is within reach as well.
  ClickButton(profileLoader->listMenu, TProfileLoader::kDelete, 1);
  Frames(3);
  ASSERT_EQ(profileLoader->mode, TProfileLoader::kDeleteConfirm);
  headless::KeyPressAt(In(1), KEY_ENTER);
  Frames(3);
  EXPECT_EQ(FileType(profile_test::Folder() + "/zed.dat"), FILETYPE_NONE);
  EXPECT_EQ(profile->GetProfilesList()->Count(), 11);
  headless::MouseMoveAt(In(0), 400, 300);
  headless::MouseWheelAt(In(1), -5);
  Frames(3);
  EXPECT_EQ(Rows().back(), u"p20");
}

// Profiles made by hand: capitals the font lacks show as small letters, a letter it cannot
// draw at all as a mark, an accented one as its plain letter, and a name too long for the
// panel is cut with dots; typed names show as typed. Every row stays inside the panel.
TEST_F(ProfileScreen, NamesFromFilesShowEveryLetterAndFitThePanel) {
  const std::string text = "Profile{\n\tPortalName=\"Mirethorn\"\n}\n";
  const std::vector<uint8_t> bytes =
      ScrambleProfileBytes(std::vector<uint8_t>(text.begin(), text.end()));
  for (const std::string& name : {std::string("Dora"), std::string("\xCE\xA9mega"),
                                  std::string("\xC3\x89lise"), std::string(200, 'w'),
                                  std::string("ab 1 ")})
    ASSERT_TRUE(SaveBytesSafely(profile_test::Folder() + "/" + name + ".dat", bytes));
  profile->UpdateList();
  profile->SelectProfile(u"Dora");
  OpenList();
  std::vector<std::string> shown;
  for (const TextPtr& t : *profileLoader->nameTexts) {
    shown.push_back(ToUtf8(t->text));
    EXPECT_GE(t->dim->x, 262.0f) << ToUtf8(t->text);
    EXPECT_LE(t->dim->x + t->Width(), 538.0f) << ToUtf8(t->text);
  }
  ASSERT_EQ(shown.size(), 5u);
  EXPECT_EQ(shown[0], "dora");
  EXPECT_EQ(shown[1], "ab 1 ");
  EXPECT_EQ(shown[2], std::string(shown[2].size() - 3, 'w') + "...");
  EXPECT_EQ(shown[3], "elise");
  EXPECT_EQ(shown[4], "?mega");
  // The mapping is for showing only: the name itself stays the file's.
  EXPECT_EQ(ShownName(u"Morwen", fonts[1], 0.0f), u"morwen");
  EXPECT_EQ(Names(profile->GetProfilesList())[0], u"Dora");
}

TEST_F(ProfileScreen, AClickWhereTwoNamesOverlapSelectsTheLowerOne) {
  Profiles({u"ann", u"bea", u"cy"});
  OpenList();
  struct Case {
    int y;
    const char16_t* selected;
  };
  // Rows at 254, 276, 298, each 30 high: 276..284 is in both the first and the second box.
  const Case cases[] = {{260, u"ann"}, {280, u"bea"}, {250, u"bea"}, {310, u"cy"},
                        {340, u"cy"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    headless::MouseMoveAt(In(0), 400, c.y);
    headless::MouseClickAt(In(1), 1);
    Frames(3);
    EXPECT_EQ(profileLoader->selectedName, c.selected);
  }
}

TEST_F(ProfileScreen, RenamingKeepsTheCurrentProfileCurrentUnderItsNewName) {
  // A file of another game's portal holds the name "bob".
  profile_test::WriteRaw("bob.dat", profile_test::Scrambled(profile_test::ProfileText("Other")));
  struct Case {
    const char* name;
    const char16_t* renamed;
    const char16_t* typed;       // after three backspaces
    int32_t modeAfter;
    const char16_t* selectedAfter;
    const char16_t* currentAfter;
    const char* remembered;
  };
  const Case cases[] = {
      {"the current one", u"bea", u"zed", TProfileLoader::kList, u"zed", u"zed", "zed"},
      {"another one", u"ann", u"zed", TProfileLoader::kList, u"zed", u"bea", ""},
      {"to a name the folder holds", u"ann", u"bob", TProfileLoader::kRename, u"ann", u"bea", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const String& n : Names(profile->GetProfilesList())) profile->DeleteProfile(n);
    DeleteFile(OptionsFilePath());
    Profiles({u"bea", u"ann"});
    OpenList();
    profileLoader->selectedName = c.renamed;
    ClickButton(profileLoader->listMenu, TProfileLoader::kRenameButton, 1);
    headless::TypeAt(In(4), String(u"\b\b\b") + c.typed);
    headless::KeyPressAt(In(12), KEY_ENTER);
    Frames(14);
    EXPECT_EQ(profileLoader->mode, c.modeAfter);
    EXPECT_EQ(profileLoader->selectedName, c.selectedAfter);
    EXPECT_EQ(Current(), c.currentAfter);
    EXPECT_EQ(Remembered(), c.remembered);
    if (c.modeAfter == TProfileLoader::kRename) {
      EXPECT_EQ(profileLoader->nameExists, 1);
      EXPECT_EQ(Names(profile->GetProfilesList()), (std::vector<String>{u"ann", u"bea"}));
      headless::KeyPressAt(In(1), KEY_ESCAPE);
      Frames(3);
    }
  }
}

// A rename refused at the moment of the change says why, and the entry stays open: "name exist"
// only for a name another file took, "can not save" when the file could not be renamed (it was
// gone), which typing clears.
TEST_F(ProfileScreen, ARenameRefusedAtTheChangeSaysWhyAndTheEntryStaysOpen) {
  struct Case {
    const char* name;
    void (*atTheChange)();
    int32_t nameExists;
    int32_t notSaved;
  };
  const Case cases[] = {
      {"a name taken", [] { profile_test::WriteRaw("zed.dat", {1, 2, 3}); }, 1, 0},
      {"the file gone", [] { DeleteFile(profile_test::Folder() + "/ann.dat"); }, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : LoadDir(profile_test::Folder()))
      DeleteFile(profile_test::Folder() + "/" + name);
    profile->UpdateList();
    Profiles({u"bea", u"ann"});
    OpenList();
    profileLoader->selectedName = u"ann";
    ClickButton(profileLoader->listMenu, TProfileLoader::kRenameButton, 1);
    headless::TypeAt(In(4), u"\b\b\bzed");
    headless::KeyPressAt(In(12), KEY_ENTER);
    file_changes::BeforeEachChange(c.atTheChange);
    Frames(14);
    file_changes::BeforeEachChange(nullptr);
    EXPECT_EQ(profileLoader->mode, TProfileLoader::kRename);
    EXPECT_EQ(profileLoader->nameExists, c.nameExists);
    EXPECT_EQ(profileLoader->notSaved, c.notSaved);
    EXPECT_EQ(profileLoader->entryText->text, u"zed");
    headless::KeyPressAt(In(1), KEY_ESCAPE);
    Frames(3);
  }
}

TEST_F(ProfileScreen, DeletingTheCurrentProfileLoadsAndRemembersTheNewCurrentOne) {
  Profiles({u"bea", u"ann", u"cy"});
  profile->SelectProfile(u"bea");
  OpenList();
  ClickButton(profileLoader->listMenu, TProfileLoader::kDelete, 1);
  headless::KeyPressAt(In(5), KEY_ENTER);
  Frames(7);
  EXPECT_EQ(profileLoader->mode, TProfileLoader::kList);
  EXPECT_EQ(Names(profile->GetProfilesList()), (std::vector<String>{u"ann", u"cy"}));
  EXPECT_EQ(Current(), u"ann");
  EXPECT_EQ(profileLoader->selectedName, u"ann");
  EXPECT_TRUE(Loaded());
  EXPECT_EQ(Remembered(), "ann");
  // Deleting another profile keeps the current one and loads nothing.
  profileLoader->selectedName = u"cy";
  ClickButton(profileLoader->listMenu, TProfileLoader::kDelete, 1);
  headless::KeyPressAt(In(5), KEY_ENTER);
  Frames(7);
  EXPECT_EQ(Current(), u"ann");
  EXPECT_FALSE(Loaded());
}

TEST_F(ProfileScreen, ACreationStaysLoadedAfterCancelAndNothingLeaksPastTheScreen) {
  Profiles({u"ann"});
  ClickButton(profileLoader->listMenu, TProfileLoader::kNew, 2);
  headless::TypeAt(In(6), u"dee");
  headless::KeyPressAt(In(12), KEY_ENTER);
  ClickButton(profileLoader->listMenu, TProfileLoader::kCancel, 16);
  headless::KeyPressAt(In(17), KEY_ENTER);  // still down when the screen ends
  headless::TypeAt(In(17), u"q");
  EXPECT_EQ(profileLoader->show(TProfileLoader::kList), 0);
  EXPECT_EQ(Current(), u"dee");
  EXPECT_TRUE(Loaded());
  EXPECT_EQ(Remembered(), "dee");
  EXPECT_EQ(mouse->hit1, 0);
  EXPECT_EQ(GetChar(), 0);
  EXPECT_EQ(KeyHit(KEY_ENTER), 0);
}

TEST_F(ProfileScreen, OkSelectsLoadsAndRemembersTheClickedName) {
  Profiles({u"ann", u"bea"});
  headless::MouseMoveAt(In(2), 400, 285);
  headless::MouseClickAt(In(3), 1);
  ClickButton(profileLoader->listMenu, TProfileLoader::kOk, 5);
  profileLoader->show(TProfileLoader::kList);
  EXPECT_EQ(Current(), u"bea");
  EXPECT_TRUE(Loaded());
  EXPECT_EQ(Remembered(), "bea");
}

TEST_F(ProfileScreen, ACloseRequestEndsTheProgram) {
  Profiles({u"ann"});
  headless::CloseRequestAt(In(3));
  EXPECT_THROW(profileLoader->show(TProfileLoader::kList), ProgramEnded);
}

}  // namespace

// The current profile's save held by a disk that does not answer: deleting or renaming that
// profile waits for its file while the screen goes on drawing, then deletes or renames it with
// the progress just saved.
TEST_F(ProfileScreen, DeleteAndRenameOfAProfileBeingSavedKeepTheFramesGoing) {
  constexpr int kHeldFrames = 20;  // frames drawn after the choice while the flush is held
  struct Case {
    const char* name;
    int button;
    const char16_t* typed;
    std::vector<String> after;
  };
  const Case cases[] = {
      {"delete", TProfileLoader::kDelete, u"", {u"bob"}},
      {"rename", TProfileLoader::kRenameButton, u"a", {u"anna", u"bob"}},
  };
  for (const Case& c : cases) {
    for (const String& n : Names(profile->GetProfilesList())) profile->DeleteProfile(n);
    Profiles({u"ann", u"bob"});
    OpenList();
    SetSavesInBackground(true);
    saver_holds::HoldSaveFlushes(true);
    profile->SetNumber(u"pointsTotal", 325, 1);
    for (int look = 0; look < 1000000 && saver_holds::SaveFlushesHeld() == 0; ++look)
      std::this_thread::yield();
    ASSERT_EQ(saver_holds::SaveFlushesHeld(), 1) << c.name;
    ClickButton(profileLoader->listMenu, c.button, 1);
    if (*c.typed) headless::TypeAt(In(4), c.typed);
    const int chosen = In(6);
    headless::KeyPressAt(chosen, KEY_ENTER);
    int held = 0;
    // Counted while the choice waits for the file, the profile's save still held.
    headless::SetFrameCallback([&](int frame) {
      if (held == kHeldFrames || frame <= chosen || saver_holds::SaveFlushesHeld() == 0 ||
          profileLoader->mode == TProfileLoader::kList)
        return;
      if (++held < kHeldFrames) return;
      saver_holds::HoldSaveFlushes(false);
      FinishSaves();
      // The saver thread's look at the folder, which the choice waits on too, is done within the
      // frames that follow however late a busy machine lets that thread run.
      for (int look = 0; look < 1000000 && profile->ChangeWaitsForTheDisk(u"ann"); ++look)
        std::this_thread::yield();
    });
    Frames(6 + kHeldFrames + 5);
    headless::SetFrameCallback(nullptr);
    saver_holds::HoldSaveFlushes(false);
    SetSavesInBackground(false);
    EXPECT_EQ(held, kHeldFrames) << c.name;
    EXPECT_EQ(profileLoader->mode, TProfileLoader::kList) << c.name;
    EXPECT_EQ(Names(profile->GetProfilesList()), c.after) << c.name;
    if (c.after.size() == 2) {
      ASSERT_TRUE(profile->SelectProfile(u"anna"));
      EXPECT_EQ(profile->GetNumber(u"pointsTotal"), 325) << c.name;
    }
  }
}
