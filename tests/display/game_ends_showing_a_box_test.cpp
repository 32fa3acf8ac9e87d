// The built game ended with a notice still waiting shows it in a box: SDL shows the box from a
// process forked from the game, which must hold none of the game's locks. A box that held one
// would keep the player's folder locked for as long as it shows, also once the game has gone.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "display/game_endings_fixtures.h"

namespace {

using namespace desktop_game;  // NOLINT: the road's screens and the fixture

class GameEndsShowingABox : public GameEndings {};

// The lines of /proc/`pid`/fdinfo that tell a lock held through one of its descriptors, each
// after the descriptor's number.
std::string LocksHeldBy(pid_t pid) {
  std::string locks;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fdinfo";
  DIR* fds = opendir(folder.c_str());
  if (!fds) return locks;
  while (dirent* fd = readdir(fds)) {
    if (fd->d_name[0] == '.') continue;
    const std::string info = test_support::FileText(folder + "/" + fd->d_name);
    for (size_t at = info.find("lock:"); at != std::string::npos; at = info.find("lock:", at + 1))
      locks += std::string(fd->d_name) + ": " + info.substr(at, info.find('\n', at) - at) + "\n";
  }
  closedir(fds);
  return locks;
}

// Whether the game's box shows: a dialog titled as the game.
bool BoxShows() {
  for (unsigned long id : x_desktop::StackedWindows())
    if (x_desktop::IsDialog(id) && x_desktop::WindowTitle(id) == "Mirethorn") return true;
  return false;
}

// Looked at while the box shows, through the kernel's list of the locks held through each
// descriptor: the game holds its folder's locks, the box's process none.
TEST_F(GameEndsShowingABox, ItsBoxsProcessHoldsNoLockOfTheGames) {
  ASSERT_TRUE(ClosedWithTheDamagedProfilesNoticeWaiting());
  const Waiting shows(game_, kStartsWithinMs);
  while (!BoxShows() && !shows.Over()) SDL_Delay(100);
  ASSERT_TRUE(BoxShows()) << "no box showed at the end\n" << TakeErr();
  const std::vector<pid_t> boxProcesses = ChildrenOf(game_);
  ASSERT_FALSE(boxProcesses.empty());
  EXPECT_NE(LocksHeldBy(game_), "") << "the game holds no lock";
  for (pid_t box : boxProcesses)
    EXPECT_EQ(LocksHeldBy(box), "") << "the box's process " << box << " holds the game's locks";
  EXPECT_EQ(EndedOnSignal(SIGTERM), 0);
}

}  // namespace
