/*
 * Loads a level's settings and runs its background, music and goal. Load reads a settings file
 * from an archive entry, a plain file or the mode's fallback entry, copies its keys here and hands
 * the file to the board, sphere, timer and boss before dropping it. loadGfx and loadSfx fetch
 * pictures and sounds, isGoalAchieved tests the goal chosen by goalType, and finish banks the
 * score. Files under the player's custom-levels folder are read only within kMostCustomLevelBytes
 * and only for the groups listed in kLevelGroups. The global `level` is shared with other
 * managers, such as placeBlock, which counts blocksUsed.
 */
#include "game/levels/level_manager.h"

#include <iterator>
#include <vector>

#include "services/custom_file_notices.h"
#include "services/data_folders.h"
#include "game/quest_flow.h"
#include "datafiles/bca_archive.h"
#include "game/board/board_manager.h"
#include "game/levels/level_timer.h"
#include "game/levels/points_manager.h"
#include "game/levels/slides_manager.h"
#include "game/pieces/blocks_manager.h"
#include "game/spells/boss_manager.h"
#include "game/spells/magic_sphere.h"
#include "platform/common/errors.h"
#include "platform/files/files.h"
#include "platform/input/input.h"
#include "platform/process/system.h"
#include "platform/video/pictures/pixmap.h"
#include "toolkit/spark.h"
#include "toolkit/string_utils.h"

LevelManagerPtr level;

namespace {

const String kLevelGroup = S("Settings::Level");

// A missing key reads as 0.
int32_t NumberKey(const TSCFilePtr& tsc, const String& group, const String& key) {
  return GetTSCWholeNumberKey(tsc, group, key, 0);
}

// An archive entry: 0 when the archive (or the executable's own archive) is missing too.
int32_t LoadLevelEntry(const TSCFilePtr& tsc, const String& entry) {
  const std::string archive = bundleDir + kLevelArchive;
  // A positive SingleFileOffset lets the load go ahead even when no archive file exists on disk.
  if (FileType(archive) == FILETYPE_NONE && SingleFileOffset() <= 0) return 0;
  return LoadTSCFileBB(tsc, archive, entry);
}

// The groups whose keys a level's readers look up (this manager, the board and its frame, the
// sphere, the timer, the boss runes, and the board selector's checks): a custom level is kept of
// nothing else, so that a file of any shape within its bound costs what a level costs.
const char16_t* const kLevelGroups[] = {
    u"Settings::Level", u"Settings::Graphics", u"Settings::Music", u"Board", u"Runes",
    u"Frame", u"Frame::Left", u"Frame::Right", u"Frame::Top", u"Frame::Bottom",
    u"Frame::LeftUpperCorner", u"Frame::RightUpperCorner", u"Frame::LeftLowerCorner",
    u"Frame::RightLowerCorner"};

}  // namespace

std::string CustomLevelsFolder() { return myDocsFolder + "/custom-levels"; }

// A path outside the custom-levels folder is loaded whole. One inside it is loaded only for the
// listed groups and only up to the byte bound. Any outcome but LOAD_READ is printed and thrown as
// a TextError carrying the reason.
void LoadPlainLevelFile(const TSCFilePtr& tsc, const String& fileName) {
  const std::string path = ToPath(fileName);
  const std::string folder = CustomLevelsFolder() + "/";
  // The folder string ends in "/", so the prefix test matches only files inside that folder, not a
  // folder whose name merely begins the same way.
  if (path.compare(0, folder.size(), folder) != 0) {
    LoadTSCFile(tsc, path);
    return;
  }
  PathsAsWritten asListed;
  const std::vector<TSCPath> groups(std::begin(kLevelGroups), std::end(kLevelGroups));
  const int outcome = LoadTSCGroupsUpTo(tsc, path, kMostCustomLevelBytes, groups);
  if (outcome == LOAD_READ) return;
  const std::string why = LoadOutcomeText(outcome, kMostCustomLevelBytes);
  Print("The custom level " + path + " could not be read (" + why + "); it is skipped.");
  throw TextError(FromPath(why));
}

void TLevelManager::Set(const String& name) { fileName = name; }

void TLevelManager::up() { ++levelNumber; }

void TLevelManager::Load(int32_t timed) {
  tsc = CreateTSCFile();
  if (LoadLevelEntry(tsc, fileName) == 0) {
    try {
      LoadPlainLevelFile(tsc, fileName);
    } catch (const TextError&) {
      // Load catches the error and falls back to the built-in level of the current mode; the
      // result of that load is not checked.
      LoadLevelEntry(tsc, S(timed == 1 ? kTimedFallbackLevel : kEndlessFallbackLevel));
    }
  }

  levelNumber = NumberKey(tsc, kLevelGroup, S("Number"));
  // The timed mode always plays for a full sphere and never copies spells, whatever the file says.
  if (timed == 1) {
    copySpellsFromRMG = 0;
    goalType = kSphereFullGoal;
  } else {
    copySpellsFromRMG = NumberKey(tsc, kLevelGroup, S("CopySpellsFromRMG"));
    goalType = NumberKey(tsc, kLevelGroup, S("GoalType"));
  }

  backgroundImage = GetTSCStringKey(tsc, S("Settings::Graphics"), S("BackgroundImage"), 0);
  if (slides) slides->addRevealedImage(backgroundImage);

  const String runeIds = GetTSCStringKey(tsc, kLevelGroup, S("AvailableRunes"), 0);
  if (blocks) blocks->setAvailableRunes(runeIds);
  const String blockIds = GetTSCStringKey(tsc, kLevelGroup, S("AvailableBlocks"), 0);
  if (blocks) blocks->setAvailableBlocks(blockIds);
  availableSpells = splitString(GetTSCStringKey(tsc, kLevelGroup, S("AvailableSpells"), 0), S(" "));

  // A missing PetrifyTime reads as 0, which switches petrification off for the level.
  const int32_t petrifyTime = NumberKey(tsc, kLevelGroup, S("PetrifyTime"));
  if (board) {
    board->petrifyTime = petrifyTime;
    board->loadBoard(tsc);
    board->loadRunes(tsc);
    board->loadFrame(tsc);
    board->buildFrame();
  }

  if (magicSphere) magicSphere->Load(tsc);
  if (timeManager) timeManager->Load(tsc);
  if (bossManager) bossManager->Load(tsc);

  songName = GetTSCStringKey(tsc, S("Settings::Music"), S("Song"), 0);
  // The file is dropped once every reader has taken its keys; nothing can read it after Load.
  tsc = nullptr;

  // The level has had no summary yet: a quit before it begins credits this level's free cells
  // (doShortSummary), not whatever the summary of an earlier level left behind.
  summaryPhase = 0;
  // The summary cursor restarts at the first cell together with the phase.
  summaryCursor = {0, 0};
}

int32_t TLevelManager::isGoalAchieved() {
  if (KeyHit(KEY_G) != 0 && FileType("cheats.txt") != FILETYPE_NONE) return 1;
  // An unknown goalType answers 0, so such a level is never won.
  switch (goalType) {
    case kSphereFullGoal:
      return magicSphere ? magicSphere->IsFull() : 0;
    case kEmptyBoardGoal:
      return board ? board->IsEmpty() : 0;
    case kBossGoal:
      return bossManager ? bossManager->CheckForGoal() : 0;
    default:
      return 0;
  }
}

void TLevelManager::loadSfx() {
  endLoopSound = LoadSound(bundleDir + "sfx/fx/playgame-endlevellopik1.ogg", 1);
  endHitSound = LoadSound(bundleDir + "sfx/fx/playgame-endlevellopik1a.ogg", 0);
  endMusic = LoadSound(bundleDir + "sfx/levelEnd-music.ogg", 0);
  countOutSound = LoadSound(bundleDir + "sfx/fx4/playgame-podlicz-out.ogg", 0);
  countShowSound = LoadSound(bundleDir + "sfx/fx4/playgame-podlicz-show.ogg", 0);
  countSound = LoadSound(bundleDir + "sfx/fx4/playgame-policz.ogg", 0);
  // The first three pieces get a "-" between prefix and name and the rest do not: side 0, piece 3
  // gives "gfx/gui/doors-left2-1.jpg".
  static const std::array<const char*, 6> kDoorPieces = {"1", "2", "3", "2-1", "2-2", "2-3"};
  for (size_t side = 0; side < 2; ++side) {
    const std::string prefix =
        bundleDir + (side == 0 ? "gfx/gui/doors-left" : "gfx/gui/doors-right");
    for (size_t piece = 0; piece < kDoorPieces.size(); ++piece) {
      const std::string separator = piece < 3 ? "-" : "";
      doorsImages[side][piece] = LoadImage(prefix + separator + kDoorPieces[piece] + ".jpg", 0);
    }
  }
  levelCompleteImage = LoadImage(bundleDir + "gfx/gui/LC.png");
  summaryImages[0] = LoadImage(bundleDir + "gfx/gui/ilvessa01.png");
  summaryImages[1] = LoadImage(bundleDir + "gfx/gui/poswiata.png");
  newHiscoreImage = LoadImage(bundleDir + "gfx/fonts/newhiscore.png");
  if (newHiscoreImage) MidHandleImage(newHiscoreImage);
  if (levelCompleteImage) MidHandleImage(levelCompleteImage);
}

void TLevelManager::loadGfx() {
  const std::string wanted = ToPath(backgroundImage);
  // Loading happens only when the wanted path differs from loadedBackground, which afterwards
  // holds the resolved path.
  if (wanted != loadedBackground) {
    // An empty name (or one ending in a folder separator) names no picture: nothing matches.
    const std::string name = StripDir(wanted);
    // The picture is searched through FindGameOrCustomArt, then by bare name in the slides folder,
    // then falls back to 1a.jpg.
    std::string path = name.empty() ? std::string() : FindGameOrCustomArt(wanted);
    const std::string slide = bundleDir + "gfx/slides/" + name;
    if (path.empty() && !name.empty() && FileType(slide) != FILETYPE_NONE) path = slide;
    const std::string fallback = bundleDir + "gfx/slides/1a.jpg";
    if (path.empty()) path = fallback;
    loadedBackground = path;
    if (PlayersOwnFile(path)) {
      // The player's own picture: what was wrong with it is told in the game's notice (over the
      // level's first frame), and the level is played over the game's first picture instead of
      // black.
      std::string problem;
      const PixmapPtr picture = LoadPixmap(path, problem);
      // LoadPixmap fills `problem` when it fails, and that text goes into the notice.
      background = picture ? LoadImage(picture) : nullptr;
      if (!picture) {
        TellCustomFileProblem(CUSTOM_PICTURE, path, problem);
        background = LoadImage(fallback);
      }
    } else {
      background = LoadImage(path);
    }
  }
  // In play, or a negative state, the level song is started and paused at once; continueMusic
  // later resumes it.
  if (gameState == kGameStatePlay || gameState < 0) {
    playLvlMusic();
    pauseMusic();
  }
}

void TLevelManager::Draw() {
  if (!background) return;
  // Blend, alpha, transform and colour are all reset so that state left by earlier drawing cannot
  // tint, fade or move the background.
  SetBlend(SOLIDBLEND);
  SetAlpha(1.0f);
  SetTransform(0.0f, 1.0f, 1.0f);
  SetColor(255, 255, 255);
  DrawImage(background, 0.0f, 0.0f, 0);
}

void TLevelManager::playLvlMusic() { music = playMusicStream(ToPath(songName), 1, 1.0f); }

void TLevelManager::pauseMusic() {
  if (music) music->pause();
}

void TLevelManager::continueMusic() {
  if (music) music->play();
}

void TLevelManager::stopAndFreeMusic() {
  if (!music) return;
  music->stop();
  music->free();
}

void TLevelManager::finish() {
  if (points) {
    // The shown score becomes the banked total and the level's own count restarts at 0.
    points->totalPoints = points->shownScore();
    points->levelPoints = 0;
  }
  if (blocks) blocks->currentBlock = nullptr;
  TSpark::destroyAll();
}
