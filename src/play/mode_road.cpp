// The steps shared by the game-mode loops (see the header).
#include "play/mode_road.h"

#include "datafiles/tsc_file.h"
#include "services/delta_time.h"
#include "services/mouse.h"
#include "services/sfx.h"
#include "game/scene_effects.h"
#include "game/quest_flow.h"
#include "game/board/board_manager.h"
#include "game/saved/saved_block.h"
#include "game/saved/saved_board.h"
#include "game/saved/saved_game.h"
#include "game/levels/captions.h"
#include "game/levels/level_manager.h"
#include "game/levels/level_timer.h"
#include "game/levels/points_manager.h"
#include "game/pieces/blocks_manager.h"
#include "game/spells/bonus_manager_a.h"
#include "game/spells/boss_manager.h"
#include "game/spells/magic_sphere.h"
#include "game/spells/volcano_emiter.h"
#include "game/spells/ring_emiter.h"
#include "platform/dates/dates.h"
#include "platform/input/input.h"
#include "platform/process/system.h"
#include "platform/video/graphics.h"
#include "profiles/hiscores.h"
#include "profiles/profile_manager.h"
#include "screens/menu/in_game_menu.h"
#include "screens/popups/notice_popup.h"
#include "services/save_notices.h"
#include "toolkit/comet.h"
#include "toolkit/spark.h"

// Called only when it holds a target, so a start-up that leaves it empty loads mode levels without
// touching the title music.
std::function<void()> stopTitleMusic;

namespace modes {

namespace {

constexpr int32_t kDefaultCellSize = 32;
constexpr int32_t kDefaultOriginX = 240;
constexpr int32_t kDefaultOriginY = 60;

// Steps the level music once; with no music loaded the frame goes on silent.
void UpdateLevelMusic() {
  if (level->music) level->music->update();
}

}  // namespace

// The caller's gameState is kept and the loading runs under kGameStatePlay, so Load and loadGfx
// see the play state whatever screen called; the kept state comes back only after the music
// carries on.
void LoadModeLevel(void (*setTimer)()) {
  const int32_t kept = gameState;
  gameState = kGameStatePlay;
  level->Load(1);
  level->loadGfx();
  level->ResetStats();
  if (stopTitleMusic) stopTitleMusic();
  bonusManagerAlt->ClearEfects();
  bonusManagerAlt->ClearSpells();
  magicSphere->ResetSettings();
  setTimer();
  level->continueMusic();
  gameState = kept;
}

void ShowNoticesOverLevel() {
  if (!NoticesWaiting()) return;
  // Pausing the level timer keeps the time spent reading off the game clock; it runs again right
  // after.
  if (timeManager) timeManager->PauseOn();
  // The time since the last petrification is measured before the notices and the clock is rebuilt
  // from it after, so the petrify interval resumes where it stood: 3000 ms since it and a notice
  // open for 10 s give lastPetrify = now minus 3000, not minus 13000.
  const int32_t sincePetrify = board ? ElapsedMs(MilliSecs(), board->lastPetrify) : 0;
  ShowWaitingNotices();
  if (timeManager) timeManager->PauseOff();
  if (board) board->lastPetrify = ClockBefore(MilliSecs(), sincePetrify);
  // The time the notice was open is no frame's step.
  deltaTime->Update();
}

void ReloadModeLevel() {
  board->clearBoard();
  bonusManagerAlt->ClearSpells();
  bonusManagerAlt->ClearEfects();
  const int32_t kept = gameState;
  // Load runs under the reload state; the caller's state is put back before the board picture is
  // rebuilt.
  gameState = kGameStateReload;
  level->Load(1);
  level->ResetStats();
  magicSphere->ResetSettings();
  gameState = kept;
  board->createBoardImage(1);
  points->levelPoints = 0;
}

// Each part is read under prefix plus a fixed suffix, e.g. "endless" + "Points" gives the key
// "endlessPoints"; the points are capped at kMostPoints. The block count is returned rather than
// stored, and PlayModeGame puts it in loop.usedBlocks.
int32_t ResumeModeGame(const String& prefix) {
  loadBoard(prefix);
  LoadLastBlock(prefix);
  LoadSpells(prefix);
  timeManager->LoadFromProfile(profile->GetNumber(prefix + S("Time")));
  points->levelPoints = profile->GetCount(prefix + S("Points"), kMostPoints);
  level->receivedSpells = profile->GetCount(prefix + S("RecivedSpells"));
  level->spellsCast = profile->GetCount(prefix + S("DroppedSpells"));
  return profile->GetCount(prefix + S("Blocks"));
}

// Order matters: the back buffer is cleared before anything draws, and delta is taken right after
// the timer's update so the frame moves by the time since the last one.
void BeginFrame() {
  UpdateLevelMusic();
  Cls();
  deltaTime->Update();
  delta = deltaTime->CurrDelta();
  mouse->fetchState();
}

// Both inputs can ask in the same frame, giving two quarter turns. With the remembered wheel still
// at its start of 0 and the mouse wheel elsewhere, the first call counts as a turn.
bool RequestTurns(int32_t& wheel) {
  bool turned = false;
  const int32_t z = MouseZ();
  if (z != wheel) {
    blocks->rotateBlock(1);
    turned = true;
    wheel = z;
  }
  if (mouse->down2 != 0) {
    blocks->rotateBlock(1);
    turned = true;
  }
  return turned;
}

// Example: with originX 240 and cells of 32, a click at x above 208 places the block; one at 208
// or less does not.
bool ClickOnBoardSide() { return mouse->x > board->originX - board->cellSize; }

int32_t PlaceHeldBlock() {
  // Setting rotation to targetRotation ends a running turn at once, so the block is committed in
  // its final orientation.
  blocks->rotation = blocks->targetRotation;
  board->placeBlock(nullptr, -1, -1, TBoardManager::kCommit);
  return board->clearMatchingRunes(0);
}

// Deals nothing while a block is held, a spell is active or the blocks are frozen. After a deal,
// checkGameOver runs against the new hand; the result says whether the hand now holds a block.
bool DealWhenDue() {
  if (blocks->currentBlock || bonusManagerAlt->activeSpells->Count() != 0 || blocks->IsFreze() != 0)
    return false;
  blocks->buildNextBlock();
  board->checkGameOver();
  return blocks->currentBlock != nullptr;
}

void DealAndCount(ModeLoop& loop) {
  if (DealWhenDue()) loop.usedBlocks = SaturatedSum(loop.usedBlocks, 1);
}

void PlaceAndNoteMove(ModeLoop& loop) {
  // The held block is remembered before placing: a move counts only when a block was held and the
  // hand no longer holds that same one. When it is still held after the call, moved stays as it
  // was.
  const BlockPtr held = blocks->currentBlock;
  PlaceHeldBlock();
  if (held && blocks->currentBlock != held) loop.moved = true;
}

void DefaultBoardGeometry() {
  board->cellSize = kDefaultCellSize;
  board->originX = kDefaultOriginX;
  board->originY = kDefaultOriginY;
}

String PlayerName() { return profile && profile->current ? profile->current->name : String(); }

void EndProgram() {
  // The music is stopped and freed before End, and the pointer cleared so UpdateLevelMusic's null
  // check skips it.
  if (level->music) {
    level->music->stop();
    level->music->free();
  }
  level->music = nullptr;
  End();
}

namespace {

// One frame of the endless or time-attack summary; true when the window was asked to close.
bool SummaryFrame(const ModeSummary& mode, int32_t usedBlocks, int32_t best, bool moved) {
  // The draw order sets the layering: level, timer, mode panel, board, then the spell layer under
  // or over the three emitters as spellsUnderComets picks.
  deltaTime->Update();
  delta = deltaTime->CurrDelta();
  level->updateSummary();
  level->Draw();
  magicSphere->Update(0);
  timeManager->Draw(1);
  mode.drawPanel();
  board->Draw(0);
  if (mode.spellsUnderComets) bonusManagerAlt->Draw();
  TCometEmiter::updateAll();
  TRingEmiter::UpdateAll();
  TVolcanoEmiter::updateAll();
  if (!mode.spellsUnderComets) bonusManagerAlt->Draw();
  if (level->summaryPhase < kPanelOpensPhase) TSpark::UpdateAll();
  TSoundQ::updateAll();
  TCaptions::updateAll();
  // The elapsed time goes in whole seconds: 95300 ms shows as 95.
  level->summaryDisplayET(timeManager->elapsed / 1000, usedBlocks, best, moved);
  if (level->summaryPhase >= kPanelOpensPhase) TSpark::UpdateAll();
  mouse->Draw();
  PollSystem();
  Flip(-1);
  // The close request is read after the flip; music and mouse are still stepped, and the caller
  // ends the loop.
  const bool closed = AppTerminate() != 0;
  UpdateLevelMusic();
  mouse->fetchState();
  return closed;
}

// A game without a single move enters nothing: the board's free cells alone are no result.
void AddModeScore(const ModeSummary& mode, bool moved) {
  // Needs a hiscore table too; the entry carries today's date and the level's file name.
  if (hiscore && moved)
    hiscore->add(PlayerName(), points->levelPoints, 0, mode.scoreType, CurrentDate(),
                 level->fileName);
}

}  // namespace

int32_t RunModeSummary(const ModeSummary& mode, int32_t usedBlocks, bool moved) {
  points->levelActive = 0;
  board->clearHighlights();
  level->startSummary();
  deltaTime->Update();
  // The best earlier result: this game's entry is added only after the summary.
  const int32_t best = hiscore ? hiscore->GetBestScore(mode.scoreType, level->fileName) : 0;

  // The loop stops when the level code marks the summary done or a close request arrives.
  bool closed = false;
  while (!closed && level->summaryDone == 0) closed = SummaryFrame(mode, usedBlocks, best, moved);

  soundQueue->Clear();
  TCaptions::destroyAll();
  // The summary's channel handles go; the sounds themselves stay loaded for later summaries.
  level->endMusicChannel = nullptr;
  level->endLoopChannel = nullptr;

  // On a close the resume key is zeroed and the score entered here, before EndProgram, which does
  // not return; the steps below do the same for the normal end.
  if (closed) {
    level->doShortSummary();
    TSpark::destroyAll();
    profile->SetNumber(mode.resumeKey, 0, 1);
    AddModeScore(mode, moved);
    EndProgram();
  }
  mouse->fetchState();
  profile->SetNumber(mode.resumeKey, 0, 1);
  AddModeScore(mode, moved);
  TSpark::destroyAll();
  mouse->fetchState();
  // gameOver is cleared so the next game on this board does not start already over.
  board->gameOver = 0;
  return 1;
}

int32_t EndModeGame(const ModeLoop& loop, void (*save)(int32_t usedBlocks), int32_t menuResult,
                    const ModeSummary& summary) {
  const int32_t state = loop.state;
  FlushMouse();
  // The save comes before the menu cleanup drops the scene lists and the held block, so the kept
  // game still has them.
  if (state == kBackToMenu || state == kQuitting) save(loop.usedBlocks);
  if (state == kBackToMenu) {
    DropSceneLists();
    blocks->currentBlock = nullptr;
    PollSystem();
    board->gameOver = 0;
    return menuResult;
  }
  // EndProgram does not return, so any other state, game over among them, reaches the summary.
  if (state == kQuitting) EndProgram();
  return RunModeSummary(summary, loop.usedBlocks, loop.moved);
}

// With no pending request nothing happens. Restart runs before the request is cleared; any answer
// other than resume or restart ends the loop, kMenuQuit by quitting and all else by going back to
// the menu, and menuRequest stays set since the loop no longer plays.
void AnswerMenuRequest(ModeLoop& loop, int32_t caller, void (*restart)(ModeLoop&)) {
  if (!loop.menuRequest) return;
  const int32_t result = showInGameMenu(caller);
  if (result == kMenuResume) {
    loop.menuRequest = false;
  } else if (result == kMenuRestart) {
    restart(loop);
    loop.menuRequest = false;
  } else {
    loop.state = result == kMenuQuit ? kQuitting : kBackToMenu;
  }
}

void UpdateModeEffects() {
  TCometEmiter::updateAll();
  TRingEmiter::UpdateAll();
  TSpark::UpdateAll();
  TVolcanoEmiter::updateAll();
  TCaptions::updateAll();
  TSoundQ::updateAll();
}

int32_t PlayModeGame(ModeLoop& loop, const String& levelName, const ModeGame& game) {
  if (!levelName.empty()) {
    blocks->buildNextBlock();
    blocks->buildNextBlock();
    loop.usedBlocks = 0;
    loop.moved = false;
    timeManager->Reset(game.newGameTimerReset);
  } else {
    loop.usedBlocks = ResumeModeGame(game.prefix);
    // A new game starts at zero blocks and unmoved; a resumed one takes its count from the
    // profile.
    loop.moved = loop.usedBlocks > 0;
  }
  board->createBoardImage(1);
  deltaTime->Update();
  // Keys hit before the game belong to the screens before it: the title and the level selector
  // read no Escape, and one left waiting there would open the pause menu in the first frame.
  FlushKeys();

  // The level's first frame is shown before anything it could not use is told over it.
  if (loop.state == kPlaying) game.frame(loop);
  // The notices show only when the first frame left the game playing; a first frame that ends the
  // game skips both them and the loop.
  if (loop.state == kPlaying) ShowNoticesOverLevel();
  while (loop.state == kPlaying) game.frame(loop);

  return EndModeGame(loop, game.save, game.menuResult, game.summary);
}

}  // namespace modes
