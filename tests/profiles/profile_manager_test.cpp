// Player profiles: the scrambled file form, the folder scan with its damaged and foreign files,
// key access with and without a current profile, and creating, renaming, deleting and
// selecting profiles without ever losing or exposing another file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/common/errors.h"
#include "services/save_notices.h"
#include "profiles/profile_fixtures.h"
#include "support/game_fixtures.h"

using namespace profile_test;
using test_support::Output;

namespace {

class ProfileManager : public testing::Test {
 protected:
  void SetUp() override { GetDataFolders(); }
  // Makes the global manager over the folder as it is now.
  void Scan() { profile = TProfileManager::Create(Folder(), "dat"); }
  // A listed profile of this portal with the given extra key lines.
  static void WriteProfile(const std::string& name, const std::string& keys = "") {
    WriteRaw(name + ".dat", Scrambled(ProfileText("Mirethorn", keys)));
  }
};

}  // namespace

TEST_F(ProfileManager, ScrambledEveryByteAtEveryPositionComesBackAndTheMultiplierCycles) {
  for (size_t position = 0; position <= 20; ++position) {
    for (int b = 0; b < 256; ++b) {
      std::vector<uint8_t> plain(position + 1, 'x');
      plain[position] = static_cast<uint8_t>(b);
      const std::vector<uint8_t> scrambled = ScrambleProfileBytes(plain);
      ASSERT_EQ(scrambled.size(), plain.size() * 4);
      const size_t at = position * 4;
      const uint32_t value = scrambled[at] | (scrambled[at + 1] << 8) |
                             (scrambled[at + 2] << 16) | (uint32_t(scrambled[at + 3]) << 24);
      ASSERT_EQ(value, static_cast<uint32_t>(b) * ((position % 10) + 1)) << position << " " << b;
      std::vector<uint8_t> back;
      ASSERT_TRUE(UnscrambleProfileBytes(scrambled, back));
      ASSERT_EQ(back, plain) << position << " " << b;
    }
  }
}

TEST_F(ProfileManager, ScramblingAbcAndAnEmptyText) {
  const std::vector<uint8_t> abc = {0x61, 0, 0, 0, 0xC4, 0, 0, 0, 0x29, 0x01, 0, 0};
  EXPECT_EQ(ScrambleProfileBytes(Bytes("abc")), abc);
  std::vector<uint8_t> back;
  EXPECT_TRUE(UnscrambleProfileBytes(abc, back));
  EXPECT_EQ(back, Bytes("abc"));
  EXPECT_TRUE(ScrambleProfileBytes({}).empty());
  EXPECT_TRUE(UnscrambleProfileBytes({}, back));
  EXPECT_TRUE(back.empty());
  // Signed integers divided with truncation, low 8 bits kept: -300 / 1 is 0xD4, and a value
  // far out of range still gives a byte.
  EXPECT_TRUE(UnscrambleProfileBytes({0xD4, 0xFE, 0xFF, 0xFF, 0, 0, 0, 0x80}, back));
  EXPECT_EQ(back, (std::vector<uint8_t>{0xD4, 0x00}));
  EXPECT_FALSE(UnscrambleProfileBytes({1, 0, 0, 0, 7}, back));
}

TEST_F(ProfileManager, EncryptAndDecryptFileWorkInPlaceAndRefuseACutFile) {
  WriteRaw("a.txt", Bytes("abc"));
  EXPECT_TRUE(EncryptFile(Folder() + "/a.txt"));
  EXPECT_EQ(ReadRaw("a.txt"), Scrambled("abc"));
  EXPECT_TRUE(DecryptFile(Folder() + "/a.txt"));
  EXPECT_EQ(ReadRaw("a.txt"), Bytes("abc"));
  WriteRaw("cut.txt", {1, 0, 0, 0, 9});
  const std::string out = Output([] { EXPECT_FALSE(DecryptFile(Folder() + "/cut.txt")); });
  EXPECT_NE(out.find("cut.txt"), std::string::npos) << out;
  EXPECT_EQ(ReadRaw("cut.txt"), (std::vector<uint8_t>{1, 0, 0, 0, 9}));
  EXPECT_EQ(LoadDir(Folder()), (std::vector<std::string>{"a.txt", "cut.txt"}));
}

TEST_F(ProfileManager, ScanListsOnlyReadableProfilesOfThisPortalAndTouchesNoOtherFile) {
  WriteProfile("bert");
  WriteProfile("anna", "\tlevel=3\n");
  // Out-of-range integers that still divide to the right bytes: read as the Part reads them.
  std::vector<uint8_t> wide = Scrambled(ProfileText("Mirethorn"));
  for (size_t i = 0; i < wide.size(); i += 4) wide[i + 2] = static_cast<uint8_t>((i / 4 % 10) + 1);
  WriteRaw("carl.dat", wide);
  WriteRaw("temp", Scrambled(ProfileText("Mirethorn")));
  WriteRaw("notes.txt", Scrambled(ProfileText("Mirethorn")));
  WriteRaw("upper.DAT", Scrambled(ProfileText("Mirethorn")));
  WriteRaw("empty.dat", {});
  WriteRaw("foreign.dat", Scrambled(ProfileText("Elsewhere")));
  WriteRaw("noportal.dat", Scrambled("Profile{\n\tlevel=1\n}\n"));
  WriteRaw("plain.dat", Bytes(ProfileText("Mirethorn")));
  std::vector<uint8_t> cut = Scrambled(ProfileText("Mirethorn"));
  cut.push_back(0);
  WriteRaw("cut.dat", cut);
  std::vector<uint8_t> broken = Scrambled(ProfileText("Mirethorn"));
  broken.resize(broken.size() - 8);  // the closing brace and line end are gone
  WriteRaw("broken.dat", broken);
  const auto before = FolderContent();
  // The files that do not read are kept aside byte for byte (their names are free again); the
  // player is told once, and no stray number is printed before it. An empty file is no profile
  // and no damaged one: it is left alone.
  auto after = before;
  for (const char* name : {"plain.dat", "cut.dat", "broken.dat"}) {
    after[std::string(name) + ".bad"] = after[name];
    after.erase(name);
  }

  for (int start = 0; start < 2; ++start) {  // and on any later start too
    std::string errors;
    const std::string out = Output([this, &errors] {
      testing::internal::CaptureStderr();
      Scan();
      errors = testing::internal::GetCapturedStderr();
    });
    EXPECT_EQ(Names(profile->GetProfilesList()),
              (std::vector<String>{u"anna", u"bert", u"carl"}));
    EXPECT_EQ(profile->current->name, u"anna");
    EXPECT_EQ(profile->GetNumber(u"level"), 3);
    EXPECT_EQ(profile->portalName, kPortal);
    EXPECT_NE(out.find("Mirethorn\n"), std::string::npos) << out;
    // The cause is for a maintainer, on standard error.
    for (const char* name : {"plain.dat", "cut.dat", "broken.dat"}) {
      const std::string path = Folder() + "/" + name;
      EXPECT_EQ(errors.find("The profile " + path + " could not be read (") != std::string::npos,
                start == 0)
          << name << "\n" << errors;
      if (start == 0) {
        EXPECT_NE(errors.find("; it was moved to " + path + ".bad and its name is free again.\n"),
                  std::string::npos)
            << errors;
      }
    }
    EXPECT_EQ(start == 0, errors.find("(its length is not a multiple of four)") != std::string::npos)
        << errors;
    EXPECT_EQ(out.find("empty.dat"), std::string::npos) << out;
    EXPECT_EQ(errors.find("empty.dat"), std::string::npos) << errors;
    EXPECT_EQ(out.find("21\n"), std::string::npos) << out;
    EXPECT_EQ(FolderContent(), after);
  }
  // One notice on screen for all of them, waiting for the title: in the player's words, naming
  // where each went.
  const std::vector<std::vector<String>> told = TakeNotices();
  ASSERT_EQ(told.size(), 1u);
  const std::vector<String>& lines = told[0];
  EXPECT_EQ(lines[0], u"3 profiles could not be read:");
  EXPECT_EQ(lines[1], u"their files are damaged.");
  EXPECT_EQ(lines[lines.size() - 2], u"as broken.dat.bad, cut.dat.bad, plain.dat.bad,");
  EXPECT_EQ(lines.back(), u"and their names are free for new profiles.");
  for (const String& line : lines) {
    EXPECT_EQ(line.find(u"multiple of four"), String::npos) << ToUtf8(line);
    EXPECT_EQ(line.find(u"empty"), String::npos) << ToUtf8(line);
  }
}

// The notice names the damaged files, and the folders with a profile's name, as a person counts
// them: a run of digits by its number, letters without regard to case.
TEST_F(ProfileManager, TheNoticeListsUnreadableProfilesAsAPersonCountsThem) {
  const char* const damaged[] = {"player10", "player2", "Player3", "player1", "player11", "player20",
                                 "Zed", "ann", "bo10", "bo9", "p007", "p7", "p06"};
  for (const char* name : damaged) WriteRaw(std::string(name) + ".dat", {1, 2, 3, 4, 5});
  for (const char* name : {"x10", "X9", "x1"}) ASSERT_TRUE(CreateDir(Folder() + "/" + name + ".dat"));
  testing::internal::CaptureStderr();
  Scan();
  testing::internal::GetCapturedStderr();
  const std::vector<std::vector<String>> told = TakeNotices();
  ASSERT_EQ(told.size(), 1u);
  const std::vector<String>& lines = told[0];
  const String kept = u"as ann.dat.bad, bo9.dat.bad, bo10.dat.bad, p06.dat.bad, p007.dat.bad, p7.dat.bad, "
                      u"player1.dat.bad, player2.dat.bad, Player3.dat.bad, player10.dat.bad, "
                      u"player11.dat.bad, player20.dat.bad, Zed.dat.bad,";
  EXPECT_NE(std::find(lines.begin(), lines.end(), kept), lines.end()) << ToUtf8(kept);
  const String left = u"named x1.dat, X9.dat, x10.dat,";
  EXPECT_NE(std::find(lines.begin(), lines.end(), left), lines.end()) << ToUtf8(left);
}

// A damaged profile whose name is too long to take ".bad" within a folder entry's 255 bytes is
// still kept aside, under a shorter name that is no profile and replaces nothing, and the
// player is told under which; the notice says "damaged", not how.
TEST_F(ProfileManager, ADamagedProfileWithALongNameIsKeptAsideUnderAShorterName) {
  WriteProfile("anna");
  const std::string name(251, 'n');
  const std::string cutName = name.substr(0, 255 - 1 - 8) + "~.bad";
  WriteRaw(name + ".dat", {1, 2, 3, 4, 5});
  WriteRaw(cutName, {7});  // an earlier one, kept
  testing::internal::CaptureStderr();
  Output([this] { Scan(); });
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Names(profile->GetProfilesList()), std::vector<String>{u"anna"});
  EXPECT_EQ(ReadRaw(cutName), std::vector<uint8_t>{7});
  EXPECT_EQ(ReadRaw(cutName + "2"), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(FileType(Folder() + "/" + name + ".dat"), FILETYPE_NONE);
  EXPECT_NE(errors.find("moved to " + Folder() + "/" + cutName + "2"), std::string::npos) << errors;
  const std::vector<std::vector<String>> told = TakeNotices();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0][1], u"its file is damaged.");
  EXPECT_NE(std::find(told[0].begin(), told[0].end(), u"It was kept aside as " + FromPath(cutName + "2")),
            told[0].end());
  EXPECT_EQ(told[0].back(), u"and its name is free for a new profile.");
  EXPECT_EQ(profile->NewProfile(FromPath(name)), TProfileManager::kCreated);
}

// A folder (or a FIFO) with a profile's name is no file the game can read or move: it stays,
// the player is told once that its name stays taken while it is there.
TEST_F(ProfileManager, AFolderWithAProfilesNameStaysAndIsExplainedOnce) {
  WriteProfile("anna");
  ASSERT_TRUE(CreateDir(Folder() + "/held.dat"));
  Scan();
  Scan();
  EXPECT_EQ(Names(profile->GetProfilesList()), std::vector<String>{u"anna"});
  EXPECT_EQ(FileType(Folder() + "/held.dat"), FILETYPE_DIR);
  const std::vector<std::vector<String>> told = TakeNotices();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].back(), u"and its name stays taken while held.dat is there.");
  EXPECT_EQ(profile->NewProfile(u"held"), TProfileManager::kNameTaken);
}

TEST_F(ProfileManager, AFolderThatCannotBeListedStopsTheProgram) {
  ASSERT_TRUE(DeleteDir(Folder(), true));
  try {
    Scan();
    FAIL() << "the scan went on";
  } catch (const FrameworkError& error) {
    EXPECT_STREQ(error.what(), "Failed to read profiles directory");
  }
}

TEST_F(ProfileManager, WithoutACurrentProfileGettersAnswerDefaultsAndSettersWriteNothing) {
  Scan();
  ASSERT_FALSE(profile->current);
  profile->SetNumber(u"level", 4, 1);
  profile->SetString(u"name", u"x", 1);
  profile->SetList(u"items", ListOf({u"a"}), 1);
  EXPECT_FALSE(profile->SaveProfile());
  EXPECT_EQ(profile->GetNumber(u"level"), 0);
  EXPECT_EQ(profile->GetString(u"name"), u"0");
  EXPECT_EQ(profile->GetList(u"items"), nullptr);
  EXPECT_TRUE(LoadDir(Folder()).empty());
}

TEST_F(ProfileManager, KeysOfTheCurrentProfile) {
  WriteProfile("anna", "\tbig=3000000000\n\tsmall=-3000000000\n\tcut=-2.9\n");
  Scan();
  profile->SetNumber(u"points", 20000001, 0);
  profile->SetString(u"revealed", u"level_01.tsc", 0);
  EXPECT_EQ(profile->GetNumber(u"points"), 20000000);  // through single precision
  EXPECT_EQ(profile->GetString(u"revealed"), u"level_01.tsc");
  // Numbers beyond the int range are held at its ends; fractions are cut toward zero.
  EXPECT_EQ(profile->GetNumber(u"big"), INT32_MAX);
  EXPECT_EQ(profile->GetNumber(u"small"), INT32_MIN);
  EXPECT_EQ(profile->GetNumber(u"cut"), -2);
  // A missing key: the store's message for numbers and strings, silence for lists.
  EXPECT_EQ(Output([] { EXPECT_EQ(profile->GetString(u"nope"), u""); }),
            "The key Profile::nope does not exist\n");
  EXPECT_EQ(Output([] { EXPECT_EQ(profile->GetNumber(u"nope"), 0); }),
            "The key Profile::nope does not exist\n");
  EXPECT_EQ(Output([] { EXPECT_TRUE(Names(profile->GetList(u"nope")).empty()); }), "");
  // Nothing reaches the file without a save.
  EXPECT_EQ(PlainText("anna.dat").find("points"), std::string::npos);
  EXPECT_TRUE(profile->SaveProfile());
  EXPECT_NE(PlainText("anna.dat").find("\tpoints=20000000.0\n"), std::string::npos);
}

TEST_F(ProfileManager, ListsReplaceTheirKeyByExactName) {
  WriteProfile("anna", "\tSeen=\"keep\"\n");
  Scan();
  profile->SetList(u"seen", ListOf({u"1", u"2", u"3", u"4", u"5"}), 0);
  profile->SetList(u"seen", ListOf({u"a", u"b", u"c"}), 1);
  EXPECT_EQ(Names(profile->GetList(u"seen")), (std::vector<String>{u"a", u"b", u"c"}));
  EXPECT_EQ(Names(profile->GetList(u"Seen")), (std::vector<String>{u"keep"}));
  EXPECT_EQ(PlainText("anna.dat"),
            ProfileText("Mirethorn", "\tSeen=\"keep\"\n\tseen=\"a\",\"b\",\"c\"\n"));
  profile->SetList(u"seen", CreateList<String>(), 1);
  EXPECT_TRUE(Names(profile->GetList(u"seen")).empty());
  EXPECT_EQ(PlainText("anna.dat"), ProfileText("Mirethorn", "\tSeen=\"keep\"\n"));
  // A key holds at most 1000 values.
  auto many = CreateList<String>();
  for (int i = 0; i < 1005; ++i) many->AddLast(FromInt(i));
  profile->SetList(u"many", many, 0);
  EXPECT_EQ(profile->GetList(u"many")->Count(), 1000);
  EXPECT_EQ(profile->GetList(u"many")->Last(), u"999");
}

// The lists the game keeps in a profile (the levels and pictures revealed, a saved board's rows
// and its held block, the picture puzzle's pieces), saved to the file as the game saves them and
// read back from it as the game reads a profile, keep every value in its order: a list of one,
// a list of the thousand values a key holds, and the keys around them.
TEST_F(ProfileManager, ListsSavedToTheFileComeBackWithEveryValue) {
  Scan();
  ASSERT_EQ(profile->NewProfile(u"anna"), 1);
  std::vector<String> thousand;
  for (int i = 0; i < 1000; ++i) thousand.push_back(FromInt(i % 7 == 0 ? -i : i));
  const std::vector<std::pair<String, std::vector<String>>> lists = {
      {u"revealedLevels", {u"101", u"102", u"205"}},
      {u"revealedImages", {u"gfx/slides/7a.jpg", u"lake.jpg"}},
      {u"endless1", {u"0", u"0", u"3", u"103", u"13", u"0", u"1", u"2", u"0", u"0", u"0", u"0",
                     u"0", u"0", u"12"}},
      {u"endlessActualBlockSet", {u"1"}},
      {u"puzzles", thousand},
  };
  profile->SetNumber(u"level", 4, 0);
  for (const auto& [key, values] : lists) {
    auto items = CreateList<String>();
    for (const String& value : values) items->AddLast(value);
    profile->SetList(key, items, 0);
  }
  profile->SetString(u"name", u"x", 0);
  ASSERT_TRUE(profile->SaveProfile());
  FinishSaves();
  Scan();
  ASSERT_TRUE(profile->current);
  ASSERT_EQ(profile->current->name, u"anna");
  for (const auto& [key, values] : lists)
    EXPECT_EQ(Names(profile->GetList(key)), values) << ToUtf8(key);
  EXPECT_EQ(profile->GetNumber(u"level"), 4);
  EXPECT_EQ(profile->GetString(u"name"), u"x");
}

TEST_F(ProfileManager, NewRenameDeleteAndSelect) {
  Scan();
  EXPECT_EQ(profile->NewProfile(u"bert"), 1);
  EXPECT_EQ(profile->current->name, u"bert");
  EXPECT_EQ(PlainText("bert.dat"), ProfileText("Mirethorn"));
  EXPECT_EQ(profile->NewProfile(u"anna"), 1);
  EXPECT_EQ(profile->current->name, u"anna");
  EXPECT_EQ(profile->NewProfile(u"anna"), -1);
  profile->SetNumber(u"level", 5, 1);

  EXPECT_EQ(profile->SelectProfile(u"bert"), 1);
  EXPECT_EQ(profile->SelectProfile(u"Anna"), 0);
  EXPECT_EQ(profile->current->name, u"bert");

  // A rename keeps the content, moves the file, and scans (the first profile is current).
  EXPECT_EQ(profile->RenameProfile(u"anna", u"zoe"), 1);
  EXPECT_EQ(LoadDir(Folder()), (std::vector<std::string>{"bert.dat", "zoe.dat"}));
  EXPECT_EQ(profile->current->name, u"bert");
  ASSERT_EQ(profile->SelectProfile(u"zoe"), 1);
  EXPECT_EQ(profile->GetNumber(u"level"), 5);
  // Another letter case of its own name is allowed.
  EXPECT_EQ(profile->RenameProfile(u"zoe", u"Zoe"), 1);
  EXPECT_EQ(LoadDir(Folder()), (std::vector<std::string>{"Zoe.dat", "bert.dat"}));
  EXPECT_EQ(profile->RenameProfile(u"nobody", u"x"), 0);

  // Deleting the current profile makes the first remaining one current.
  EXPECT_EQ(profile->current->name, u"Zoe");
  EXPECT_EQ(profile->DeleteProfile(u"Zoe"), 1);
  EXPECT_EQ(Names(profile->GetProfilesList()), std::vector<String>{u"bert"});
  EXPECT_EQ(profile->current->name, u"bert");
  EXPECT_EQ(profile->DeleteProfile(u"Zoe"), 0);
  EXPECT_EQ(LoadDir(Folder()), std::vector<std::string>{"bert.dat"});
}

TEST_F(ProfileManager, NamesThatWouldLeaveTheFolderOrTakeAnotherFileAreRefused) {
  WriteProfile("anna");
  WriteProfile("bob");
  WriteRaw("zed.dat", Scrambled(ProfileText("Elsewhere")));
  WriteRaw("damaged.dat", Bytes("plain text"));
  WriteRaw("blank.dat", {});
  // Not a profile file (the scan takes "dat" only): it takes no name, and no new file replaces it.
  const std::vector<uint8_t> upper = Scrambled(ProfileText("Mirethorn", "\tlevel=7\n"));
  WriteRaw("DORA.DAT", upper);
  Scan();
  const auto before = FolderContent();
  struct Case {
    const char16_t* name;
    int32_t created;  // by NewProfile; a rename of anna to it is refused unless it is anna
    const char* why;
  };
  const Case cases[] = {
      {u"", 0, "empty"},
      {u".", 0, "the folder itself"},
      {u"..", 0, "the parent folder"},
      {u".hidden", 0, "starts with a dot"},
      {u"a/b", 0, "a separator"},
      {u"a\\b", 0, "a backslash separator"},
      {u"a\tb", 0, "a control character"},
      {u"a\u012Fb", 0, "a unit whose low byte is a separator"},
      {u"Bob", -1, "bob.dat in another letter case"},
      {u"anna", -1, "a listed profile"},
      {u"zed", -1, "a profile of another portal"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(profile->NewProfile(c.name), c.created) << c.why;
    EXPECT_EQ(profile->RenameProfile(u"anna", c.name), String(c.name) == u"anna" ? 1 : 0) << c.why;
    EXPECT_EQ(FolderContent(), before) << c.why;
  }
  // Every name the profile screen can give passes, and so do the names of the damaged files,
  // which the scan kept aside.
  // An empty file of a profile's name is left alone by the scan; a new profile of its name
  // keeps it aside first.
  for (const char16_t* name :
       {u"carl", u"bob smith", u"ab 1 ", u"x9", u"damaged", u"blank", u"dora"}) {
    EXPECT_EQ(profile->NewProfile(name), 1) << ToUtf8(name);
  }
  EXPECT_EQ(FileSize(Folder() + "/blank.dat.bad"), 0);
  EXPECT_EQ(FolderContent()["DORA.DAT"], upper);
  EXPECT_EQ(profile->GetNumber(u"level"), 0);  // dora's own new file
}

TEST_F(ProfileManager, SavesLeaveOnlyScrambledProfilesAndAFailedSaveKeepsTheOldFile) {
  Scan();
  ASSERT_EQ(profile->NewProfile(u"anna"), 1);
  for (int i = 0; i < 5; ++i) profile->SetNumber(u"level", i, 1);
  profile->SetString(u"name", u"x", 1);
  profile->SetList(u"items", ListOf({u"1:2:3"}), 1);
  EXPECT_EQ(LoadDir(Folder()), std::vector<std::string>{"anna.dat"});
  EXPECT_EQ(PlainText("anna.dat"),
            ProfileText("Mirethorn", "\tlevel=4.00000000\n\tname=\"x\"\n\titems=\"1:2:3\"\n"));

  // A file name of 251 bytes, the longest a profile of the folder can have: it saves too.
  const std::string longName(247, 'n');
  WriteProfile(longName);
  Scan();
  ASSERT_EQ(profile->SelectProfile(FromPath(longName)), 1);
  profile->SetNumber(u"level", 8, 1);
  EXPECT_EQ(TProfile::Create(Folder() + "/" + longName + ".dat")->GetNumber(u"level"), 8);

  // A save whose temporary file the disk refuses fails, and the file stays as it was: no
  // temporary is left beside it.
  const auto before = FolderContent();
  const std::string out =
      test_support::OutputWithFileSizeLimit(16, [] { profile->SetNumber(u"level", 9, 1); });
  EXPECT_NE(out.find("could not be written"), std::string::npos) << out;
  test_support::OutputWithFileSizeLimit(16, [] { EXPECT_FALSE(profile->SaveProfile()); });
  EXPECT_EQ(FolderContent(), before);
}
