#include "services/options.h"

#include "services/data_folders.h"
#include "services/save_notices.h"

#include <utility>

#include "datafiles/tsc_file.h"
#include "platform/common/errors.h"
#include "platform/common/text.h"
#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "platform/input/mouse_pointer.h"

OptionsPtr options;
int32_t saveToProfile = 0;
TOptionsLinks optionsLinks;

namespace {
const String kGroup = u"Settings";
// The options file the game writes holds some 150 bytes; one past this bound is no options file.
constexpr int64_t kMostOptionsBytes = int64_t{2} << 20;

bool HasProfiles() { return optionsLinks.hasProfiles && optionsLinks.hasProfiles(); }

// A new store holding the group of the options file.
TSCFilePtr NewOptionsStore() {
  TSCFilePtr file = CreateTSCFile();
  CreateTSCGroup(file, u"", kGroup);
  return file;
}

// The defaults of a new options file.
TSCFilePtr DefaultOptionsStore() {
  TSCFilePtr file = NewOptionsStore();
  SetTSCNumberKey(file, kGroup, u"screenMode", 0.0f, 0);
  SetTSCNumberKey(file, kGroup, u"musicVol", 0.5f, 0);
  SetTSCNumberKey(file, kGroup, u"soundVol", 0.7f, 0);
  SetTSCNumberKey(file, kGroup, u"startingLevel", -1.0f, 0);
  SetTSCStringKey(file, kGroup, u"lastProfile", u"morvell", 0);
  return file;
}
}  // namespace

std::string OptionsFilePath() { return myDocsFolder + "/data/options.tsc"; }

int ReadOptionsFile(const TSCFilePtr& into, const std::string& path) {
  // Only the group's own keys are read (and saved: from a fresh store), so only they are kept.
  const int outcome = LoadTSCGroupsUpTo(into, path, kMostOptionsBytes, {TSCPath(kGroup)});
  if (outcome == LOAD_READ && !HasTopTSCGroup(into, kGroup))
    throw TextError(u"it holds no " + kGroup + u" group");
  return outcome;
}

bool ReadsAsOptionsFile(const std::string& path, std::string& why) {
  return TSCReaderTakes(ReadOptionsFile, path, kMostOptionsBytes, why);
}

namespace {
// What became of a save of the options file; a failure waits to be shown to the player.
void NoteOptionsSave(const std::string& path, int cause) {
  if (cause == 0) {
    NoteSaveWentThrough(path);
  } else {
    NoteFailedSave(SAVED_OPTIONS, path, cause);
  }
}

// Hands the store to the saver: the game goes on while the disk writes it.
void SaveOptionsFile(const TSCFilePtr& store) {
  const std::string path = OptionsFilePath();
  if (!MayWriteUserFolder("the options", path)) return;
  SaveInTurn(path, EncodeText(store->SaveToText()), false,
             [path](int cause) { NoteOptionsSave(path, cause); });
}
}  // namespace

// Hands the defaults to the saver as every later save: a start never waits on the disk before its
// window opens (the start-up waits for the file, drawing, before its loads).
void TOptions::CreateOptionsFile() {
  tscFile = DefaultOptionsStore();
  SaveOptionsFile(tscFile);
  tscFile = nullptr;
}

void TOptions::Load() {
  const std::string path = OptionsFilePath();
  const int state = KeptFileState(path);
  if (state == KEPTFILE_MISSING) CreateOptionsFile();
  // A damaged file does not stop the game: it is kept aside and a new default file is used.
  // Something that is no file at all (a folder, a FIFO) is left where it is.
  auto useDefaults = [&](const std::string& reason, std::string* movedTo = nullptr) {
    if (KeepDamagedFileAside("options", path, reason, "the default options are used",
                             "the default options are used", movedTo)) {
      CreateOptionsFile();
    }
    tscFile = DefaultOptionsStore();
  };
  tscFile = CreateTSCFile();
  if (state == KEPTFILE_MISSING) {
    // The file just handed over holds the defaults, whether the disk has it yet or not (a full
    // disk: its failed save waits to be told).
    tscFile = DefaultOptionsStore();
  } else if (state == KEPTFILE_NOT_A_FILE) {
    Print("The options file " + path + " is not a file that can be read; it is left as it is "
          "and the default options are used.");
    tscFile = DefaultOptionsStore();
  } else if (state == KEPTFILE_EMPTY) {
    useDefaults("it is empty");
  } else {
    try {
      const int outcome = ReadOptionsFile(tscFile, path);
      if (outcome != LOAD_READ) {
        // Far past any options file, or no file on a disk: never read, and the player is told.
        const std::string reason = LoadOutcomeText(outcome, kMostOptionsBytes);
        std::string movedTo;
        useDefaults(reason, &movedTo);
        NoteRefusedFile("options", path, reason, movedTo, "the default options are used");
      }
    } catch (const TextError& error) {
      useDefaults(error.what());
    }
  }
  // Hand-edited numbers outside the int range (or not numbers) read as 0.
  screenMode = GetTSCWholeNumberKey(tscFile, kGroup, u"screenMode", 0);
  musicVol = GetTSCNumberKey(tscFile, kGroup, u"musicVol", 0);
  soundVol = GetTSCNumberKey(tscFile, kGroup, u"soundVol", 0);
  startingLevel = GetTSCWholeNumberKey(tscFile, kGroup, u"startingLevel", 0);
  // A file saved while no profile was listed yet (an ending just after the first profile was
  // confirmed, before the disk had it) names none: the manager's first profile stays current.
  if (HasProfiles() && optionsLinks.selectProfile && tscFile->ResolveKey(kGroup, u"lastProfile")) {
    optionsLinks.selectProfile(GetTSCStringKey(tscFile, kGroup, u"lastProfile", 0));
  }
  tscFile = nullptr;
}

TSCFilePtr TOptions::StoreToSave() const {
  TSCFilePtr store = NewOptionsStore();
  SetTSCNumberKey(store, kGroup, u"screenMode", static_cast<float>(screenMode), 0);
  SetTSCNumberKey(store, kGroup, u"musicVol", musicVol, 0);
  SetTSCNumberKey(store, kGroup, u"soundVol", soundVol, 0);
  const int32_t level = optionsLinks.questLevel ? optionsLinks.questLevel(startingLevel)
                                                : startingLevel;
  SetTSCNumberKey(store, kGroup, u"startingLevel", static_cast<float>(level), 0);
  String lastProfile;
  if (HasProfiles() && optionsLinks.currentProfile && optionsLinks.currentProfile(lastProfile)) {
    SetTSCStringKey(store, kGroup, u"lastProfile", lastProfile, 0);
  }
  return store;
}

void TOptions::SaveOptionsOnly() {
  tscFile = StoreToSave();
  SaveOptionsFile(tscFile);
  tscFile = nullptr;
}

void TOptions::Save() {
  SaveOptionsOnly();
  if (saveToProfile != 0 && optionsLinks.saveGameInProgress) optionsLinks.saveGameInProgress();
}

void saveOptions() {
  if (options) options->Save();
}

void saveOnEnd() {
  saveOptions();
  ShowMouse();
}

bool MakeEndSaves(std::vector<EndSave>& files) {
  if (!options) return true;
  // As saveOnEnd would save now: the options file, then the game in progress.
  files.push_back(EndSave{OptionsFilePath(), EncodeText(options->StoreToSave()->SaveToText()),
                          false, myDocsFolder});
  if (saveToProfile == 0 || !optionsLinks.gameInProgressBytes) return true;
  EndSave game{std::string(), {}, true, myDocsFolder};
  if (!optionsLinks.gameInProgressBytes(game.path, game.bytes)) return false;
  if (!game.path.empty()) files.push_back(std::move(game));
  return true;
}
