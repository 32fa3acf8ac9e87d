/*
 * Gives a new player's profile a default for every known key, and clears the quest part of the
 * current profile. MakeNewProfile hands SetFirstKeys to BeginNewProfile, so every key is set on
 * the new profile before its file is first written. The manager's answer comes back through tell,
 * which prints a line for any answer other than kCreated and then calls the caller's callback.
 * CreateNewProfile calls FinishSaves before it reads the answer. ClearProfile sets its keys on the
 * current profile under one ProfileSavesTogether, so they are written together.
 */
#include "game/saved/new_profile.h"

#include "game/levels/level_manager.h"
#include "game/levels/level_sequencer.h"
#include "game/quest_flow.h"
#include "profiles/profile_manager.h"

namespace {

// The first board level that the endless and time-attack level selector offers.
const String kFirstRevealedLevel = u"level_01.tsc";

// The vial keys are numbered from 0 and the spell-kind keys from 1, and the loops below follow
// those bases.
constexpr int32_t kVials = 5;       // "ballsFil" / "ballsLod" 0 to 4
constexpr int32_t kSpellKinds = 6;  // "RMGRecivedSpell" 1 to 6

// These two helpers set keys on the current profile and are used by ClearProfile. SetFirstKeys
// instead sets keys on the profile that is passed to it.
void Number(const String& key, int32_t value) { profile->SetNumber(key, value, 1); }
void EmptyList(const String& key) { profile->SetList(key, CreateList<String>(), 1); }

// The keys of a new profile, in their fixed order, set in the profile before its file is first
// written.
void SetFirstKeys(TProfile& made) {
  auto number = [&made](const String& key, int32_t value) { made.SetNumber(key, value); };
  auto emptyList = [&made](const String& key) { made.SetList(key, CreateList<String>()); };
  // The order of calls here is the order of keys in the file, so a new key must be added at its
  // place in this sequence.
  for (const char16_t* key : {u"runes1", u"runes2", u"runes3", u"runesActualBlockSet",
                              u"runesActualBlockColor", u"puzzles"})
    emptyList(key);
  number(u"puzzlesTime", 0);
  number(u"puzzlesClicks", 0);
  emptyList(u"revealedImages");
  // revealedLevels is a single string, not a list, and it starts with only the first level.
  made.SetString(u"revealedLevels", kFirstRevealedLevel);
  for (const char16_t* key : {u"runesPrevBlock0", u"runesPrevBlock1", u"runesPrevBlock2"})
    number(key, 0);
  number(u"level", 1);
  // A new profile starts at difficulty 2, whereas ClearProfile copies the difficulty from the
  // level singleton.
  number(u"difficulty", 2);
  for (const char16_t* key :
       {u"pointsActual", u"pointsTotal", u"gameState", u"endlessResume", u"timeResume",
        u"timeTime", u"runesSpellsCounter", u"endlessSpellsCounter", u"timeSpellsCounter",
        u"runesMultipler", u"endlessMultipler", u"timeMultipler", u"runesMultiplerTime",
        u"endlessMultiplerTime", u"timeMultiplerTime", u"seqHits", u"rgTime", u"recivedSpells"})
    number(key, 0);
  // Only the tutorial flag starts at 1; every other flag and counter starts at 0.
  number(u"showTutorial", 1);
  for (const char16_t* key :
       {u"levelRrecivedSpells", u"levelDroppedSpells", u"levelTime", u"levelUsedBlocks"})
    number(key, 0);
  // The five vials give ten keys: ballsFil0..4 and ballsLod0..4.
  for (int32_t i = 0; i < kVials; ++i) {
    number(u"ballsFil" + FromInt(i), 0);
    number(u"ballsLod" + FromInt(i), 0);
  }
  for (int32_t kind = 1; kind <= kSpellKinds; ++kind) number(u"RMGRecivedSpell" + FromInt(kind), 0);
}

// Any answer other than the two named refusals, kNameRefused included, is reported as a name that
// cannot be used.
String RefusalCause(int32_t answer) {
  switch (answer) {
    case TProfileManager::kNameTaken:
      return u"a profile of that name exists";
    case TProfileManager::kNotWritten:
      return u"its file could not be written";
    default:
      return u"the name cannot be used";
  }
}

}  // namespace

void MakeNewProfile(const String& name, std::function<void(int32_t)> answered) {
  // tell holds its own copies of the name and the callback, so it stays valid if it is called
  // after this function returns.
  auto tell = [name, answered = std::move(answered)](int32_t answer) {
    if (answer != TProfileManager::kCreated)
      Print(u"No new profile \"" + name + u"\": " + RefusalCause(answer) +
            u"; nothing was written.");
    // An empty callback is allowed. For a refusal, the line above is printed either way.
    if (answered) answered(answer);
  };
  // Without a profile manager nothing can be made, so the refusal is reported at once.
  if (!profile) {
    tell(TProfileManager::kNameRefused);
    return;
  }
  // The file is written once, with every key: an ending at any moment leaves no profile that
  // lacks one.
  const int32_t begun = profile->BeginNewProfile(name, SetFirstKeys, tell);
  // Only kWriting means the answer will come later through tell. Any other immediate answer is
  // passed on now.
  if (begun != TProfileManager::kWriting) tell(begun);
}

int32_t CreateNewProfile(const String& name, int32_t* answer) {
  // This value stays as the answer if the callback has not run by the time it is read.
  int32_t got = TProfileManager::kNotWritten;
  // The callback stores the answer in the local got. FinishSaves is called before got is read.
  MakeNewProfile(name, [&got](int32_t a) { got = a; });
  FinishSaves();
  if (answer) *answer = got;
  // The function always returns 0; the outcome is given only through *answer.
  return 0;
}

int32_t ClearProfile(int32_t flag) {
  if (!profile) return 0;
  // One file: an ending never leaves the new quest half set beside the old one.
  ProfileSavesTogether together;
  for (const char16_t* key : {u"runes1", u"runes2", u"runes3", u"runesActualBlockSet",
                              u"runesActualBlockColor", u"puzzles"})
    EmptyList(key);
  for (const char16_t* key :
       {u"runesPrevBlock0", u"runesPrevBlock1", u"runesPrevBlock2", u"pointsActual", u"pointsTotal"})
    Number(key, 0);
  // With flag 0, the level, game state and difficulty keep their values. Only the board, block,
  // puzzle and points are cleared.
  if (flag != 0) {
    Number(u"level", sequencer->firstLevel);
    Number(u"gameState", kGameStateNewQuest);
    // The difficulty is copied from the level singleton rather than set to the new-profile default
    // of 2.
    Number(u"difficulty", level->difficulty);
  }
  return 0;
}
