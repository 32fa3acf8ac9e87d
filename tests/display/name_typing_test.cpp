// The built game's first start in a window on a desktop: a name typed into the name entry as
// fast as a desktop's tools type it, Enter straight after it, makes the profile of the whole
// name, though the entry takes one typed letter a frame.
#include <set>
#include <string>

#include "game_on_desktop.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

class NameTyping : public GameOnADesktop {
 protected:
  // The names of the profile files in the home folder.
  std::set<std::string> ProfileFiles() const {
    std::set<std::string> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(ProfilePath("x")).parent_path(), error))
      files.insert(entry.path().filename().string());
    return files;
  }
};

TEST_F(NameTyping, ANameTypedFasterThanTheEntryTakesItWithEnterAfterItMakesTheWholeNamesProfile) {
  EmptyHome();
  ASSERT_TRUE(StartGame()) << "the game's window did not show";
  ASSERT_TRUE(Shows(kNameEntry, kStartsWithinMs)) << "no name to enter";
  // A letter every millisecond, and Enter at once: all of it within a frame or two.
  ASSERT_TRUE(Xdotool("type --delay 1 Annabelle"));
  Key("Return");
  ASSERT_TRUE(Shows(kTitle, kActsWithinMs)) << "the title's menu did not show";
  EXPECT_EQ(ProfileFiles(), std::set<std::string>{"annabelle.dat"});
}

}  // namespace
