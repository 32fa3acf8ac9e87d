#include "profiles/hiscores.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "services/data_folders.h"
#include "services/save_notices.h"
#include "datafiles/tsc_file.h"
#include "datafiles/tsc_texts.h"
#include "platform/common/errors.h"
#include "platform/dates/dates.h"
#include "platform/files/files.h"
#include "platform/files/saver.h"

HiscoresPtr hiscore;

namespace {

// The entry of the default file.
const String kDefaultName = u"morvell";
constexpr int32_t kDefaultScore = 10000;
const String kNoLevel = u"null";
// The table the game keeps (1,500 entries of some 150 bytes) writes a quarter of a megabyte at
// most; a file past this bound is no table of the game's and is not read.
constexpr int64_t kMostHiscoreBytes = int64_t{4} << 20;

const String kEntryGroup = u"Score";

// The group of an entry: "Score" and its number in the table, its letters in any case (as
// lookups take them).
bool IsEntryGroup(const String& name) {
  if (name.size() <= kEntryGroup.size() ||
      !TSCSameName(name.substr(0, kEntryGroup.size()), kEntryGroup))
    return false;
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kEntryGroup.size()), name.end(),
                     [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// A key of one value in a group just made: nothing there to look up first (a look-up runs
// through every key before it, which made a full table's save take time by its square).
void AddKey(const TSCFilePtr& tsc, const String& group, const String& name, const String& value,
            int32_t kind) {
  TSCKeyPtr key = CreateTSCKey(tsc, group, name);
  key->values[0] = value;
  key->types[0] = kind;
  key->count = 1;
}

void SetEntryKeys(const TSCFilePtr& tsc, const String& group, const TScore& entry) {
  AddKey(tsc, group, u"name", entry.name, TSC_VALUE_STRING);
  AddKey(tsc, group, u"score", TSCNumberText(static_cast<float>(entry.score)), TSC_VALUE_NUMBER);
  AddKey(tsc, group, u"gameID", TSCNumberText(static_cast<float>(entry.gameId)),
         TSC_VALUE_NUMBER);
  AddKey(tsc, group, u"typeID", TSCNumberText(static_cast<float>(entry.typeId)),
         TSC_VALUE_NUMBER);
  AddKey(tsc, group, u"date", entry.date, TSC_VALUE_STRING);
  AddKey(tsc, group, u"helpVar", entry.helpVar, TSC_VALUE_STRING);
}

// The table of the default file: one quest entry, dated today.
TListPtr<ScorePtr> DefaultEntries() {
  auto entries = CreateList<ScorePtr>();
  entries->AddLast(TScore::Create(kDefaultName, kDefaultScore, 0, HISCORE_QUEST, CurrentDate(),
                                  kNoLevel));
  return entries;
}

// A store of the entries in order, as groups "Score0", "Score1", ...
TSCFilePtr StoreOf(const TListPtr<ScorePtr>& entries) {
  TSCFilePtr tsc = CreateTSCFile();
  int32_t n = 0;
  for (const ScorePtr& entry : *entries) {
    const String group = kEntryGroup + FromInt(n++);
    CreateTSCGroup(tsc, u"", group);
    SetEntryKeys(tsc, group, *entry);
  }
  return tsc;
}

// The table is first trimmed at this many entries (the game keeps 1,500), then at twice what the
// last trim kept.
constexpr int32_t kFirstTrim = 4000;
// Of the keys missing from a file's entries, the first are told one by one, as a lookup tells a
// missing key; the rest only by their number, once for the file.
constexpr int kMostMissingKeysTold = 12;

// The keys of an entry, in the order they are looked up.
enum EntryKey { kHelpVar, kDate, kTypeId, kGameId, kScore, kName, kEntryKeys };
const char16_t* const kEntryKeyNames[kEntryKeys] = {u"helpVar", u"date",  u"typeID",
                                                    u"gameID",  u"score", u"name"};

// What a hiscore file's entries hold, read as the store would answer their lookups, and nothing
// more: the groups outside all others in order (each an entry, a name given again included),
// and of each name (letter case folded) the first value of the first of each key an entry has
// (a key of the store: the first with the group's path and that name). Groups inside them, keys
// outside every group and any other key are read but not kept.
class EntryTaker : public TSCTaker {
 public:
  bool Group(const String& name, int32_t depth) override {
    if (depth > 0) return false;
    const uint32_t spelt = spellings_.Number(name);
    if (spelt == folded_.size()) {
      const uint32_t entry = entries_.Number(Lower(name));
      if (entry == values_.size()) values_.push_back(kNoValues);
      folded_.push_back(entry);
    }
    current_ = folded_[spelt];
    order_.push_back(spelt);
    return true;
  }
  void Key(TSCKeyPtr key, int32_t depth) override {
    if (depth != 1) return;
    for (int k = 0; k < kEntryKeys; ++k) {
      int32_t& value = values_[current_][static_cast<size_t>(k)];
      if (value < 0 && TSCSameName(key->name, kEntryKeyNames[k])) {
        value = static_cast<int32_t>(texts_.Add(std::as_const(*key).values[0]));
        return;
      }
    }
  }
  // Whether a group outside all others has a name that `named` takes.
  bool AnyGroup(const std::function<bool(const String& name)>& named) const {
    for (uint32_t n = 0; n < spellings_.Count(); ++n)
      if (named(spellings_.At(n))) return true;
    return false;
  }
  // Each entry in file order: its group's name as written there, and the value of each EntryKey
  // with whether the entry has that key.
  template <typename Each>
  void ForEachEntry(Each each) const {
    for (uint32_t spelt : order_) {
      const std::array<int32_t, kEntryKeys>& found = values_[folded_[spelt]];
      std::array<String, kEntryKeys> texts;
      std::array<bool, kEntryKeys> has{};
      for (int k = 0; k < kEntryKeys; ++k) {
        const int32_t value = found[static_cast<size_t>(k)];
        has[static_cast<size_t>(k)] = value >= 0;
        if (value >= 0) texts[static_cast<size_t>(k)] = texts_.At(static_cast<uint32_t>(value));
      }
      each(spellings_.At(spelt), texts, has);
    }
  }

 private:
  static constexpr std::array<int32_t, kEntryKeys> kNoValues{-1, -1, -1, -1, -1, -1};
  TSCNames spellings_;            // the groups' names as written
  std::vector<uint32_t> folded_;  // of each name as written, the number of its folded name
  TSCNames entries_;              // the groups' names folded
  // Of each folded name, the number of its value of each EntryKey in texts_ (-1: none yet).
  std::vector<std::array<int32_t, kEntryKeys>> values_;
  TSCTexts texts_;                // the values
  std::vector<uint32_t> order_;   // the groups in file order, by their names as written
  uint32_t current_ = 0;          // the folded name of the group last opened
};

int ReadEntries(EntryTaker& taker, const std::string& path) {
  return ReadTSCFileUpTo(taker, path, kMostHiscoreBytes);
}

}  // namespace

int ReadHiscoresFile(const std::string& path) {
  EntryTaker taker;
  const int outcome = ReadEntries(taker, path);
  if (outcome == LOAD_READ && !taker.AnyGroup(IsEntryGroup))
    throw TextError(u"it holds no entry of a hiscore table");
  return outcome;
}

bool ReadsAsHiscoresFile(const std::string& path, std::string& why) {
  return TSCReaderTakes([&] { return ReadHiscoresFile(path); }, kMostHiscoreBytes, why);
}

ScorePtr TScore::Create(const String& name, int32_t score, int32_t gameID, int32_t typeID,
                        const String& date, const String& helpVar) {
  auto entry = std::make_shared<TScore>();
  entry->name = name;
  entry->score = score;
  entry->gameId = gameID;
  entry->typeId = typeID;
  entry->date = date;
  entry->helpVar = helpVar;
  return entry;
}

int32_t TScore::CompareScores(const TScore& a, const TScore& b) {
  // Signs only: a difference of two scores (or modes) read from the file can overflow.
  if (a.typeId != b.typeId) return a.typeId < b.typeId ? -1 : 1;
  if (a.score != b.score) return a.score > b.score ? -1 : 1;
  return 0;
}

HiscoresPtr THiscores::Create(const std::string& path) {
  auto store = std::make_shared<THiscores>();
  store->path = path;
  // The file as the game last saved it, not as it was before a save still on its way.
  FinishSavesOf(path);
  const int state = KeptFileState(path);
  if (state == KEPTFILE_MISSING) {
    // The default table is handed to the saver as every later save is, and is the table whether
    // the disk has it yet or not (a full disk: its failed save waits to be told): a first start
    // never waits on the disk before its window opens.
    store->scores = DefaultEntries();
    store->Save();
    return store;
  }
  // A damaged file is kept aside before the default file takes its place, handed to the saver
  // as every save is: the window opens without waiting on the disk. Something that is no file at
  // all (a folder, a FIFO) is left where it is. True when the default file was handed over.
  bool started = false;
  auto startAfresh = [&](const std::string& reason, std::string* movedTo = nullptr) {
    if (KeepDamagedFileAside("hiscore", path, reason, "a new hiscore file was started",
                             "no hiscores are shown", movedTo)) {
      started = store->CreateHiscoresFile();
    }
    return store;
  };
  if (state == KEPTFILE_NOT_A_FILE) {
    Print("The hiscore file " + path + " is not a file that can be read; it is left as it is "
          "and no hiscores are shown.");
    return store;
  }
  if (state == KEPTFILE_EMPTY) {
    // Kept aside like any damaged file; the default file it gives way to is the table, as the
    // file would read once on disk, whether the disk has it yet or not.
    startAfresh("it is empty");
    if (started) store->scores = DefaultEntries();
    return store;
  }
  EntryTaker taker;
  try {
    const int outcome = ReadEntries(taker, path);
    if (outcome != LOAD_READ) {
      // Far past any table the game keeps, or no file on a disk: never read, and the player is
      // told.
      const std::string reason = LoadOutcomeText(outcome, kMostHiscoreBytes);
      std::string movedTo;
      startAfresh(reason, &movedTo);
      NoteRefusedFile("hiscore", path, reason, movedTo,
                      movedTo.empty() ? "no hiscores are shown" : "a new hiscore file was started");
      return store;
    }
  } catch (const TextError& error) {
    return startAfresh(error.what());
  }
  // Every group outside all others is an entry, whatever its name. A file within its bound may
  // hold hundreds of thousands of groups: the table is trimmed as it grows, as the whole would be
  // at the end, so that it never holds many more entries than the game keeps.
  int32_t trimAt = kFirstTrim;
  int64_t missing = 0;
  taker.ForEachEntry([&](const String& group, const std::array<String, kEntryKeys>& texts,
                         const std::array<bool, kEntryKeys>& has) {
    // A missing key reads as an empty text or 0; the first few are told as a lookup tells one.
    for (int k = 0; k < kEntryKeys; ++k)
      if (!has[static_cast<size_t>(k)] && ++missing <= kMostMissingKeysTold)
        Print(MissingKeyLine(group, kEntryKeyNames[k]));
    auto number = [&](EntryKey k) { return SaturatedInt(TSCNumberValue(texts[k])); };
    store->add2(texts[kName], number(kScore), number(kGameId), number(kTypeId), texts[kDate],
                texts[kHelpVar]);
    if (store->scores->Count() >= trimAt) {
      store->TrimHiscores();
      trimAt = std::max(kFirstTrim, 2 * store->scores->Count());
    }
  });
  if (missing > kMostMissingKeysTold) {
    Print("The hiscore file " + path + " lacks " + std::to_string(missing) +
          " keys of its entries in all; only the first " + std::to_string(kMostMissingKeysTold) +
          " were told, and each reads as an empty text or 0.");
  }
  store->TrimHiscores();
  return store;
}

namespace {
// What became of a write of the hiscore file (cause 0: it went through, else the errno); true
// when it went through.
bool TellHiscoresWritten(const std::string& path, int cause) {
  if (cause == 0) {
    NoteSaveWentThrough(path);
    return true;
  }
  // Told once until its cause changes or a save goes through: the save is tried again every two
  // seconds. What the file holds now, as the saver saw it after the write: a file never made
  // keeps nothing.
  if (!NoteFailedSave(SAVED_HISCORES, path, cause)) return false;
  const int stood = FileStoodAtLastWrite(path);
  Print("The hiscores could not be saved to " + path + " (" + CauseText(cause) + "); " +
        (stood == 1   ? "the file keeps its earlier results and "
         : stood == 0 ? "the file was not made, and "
                      : "") +
        "the next game's save tries again.");
  return false;
}
}  // namespace

bool THiscores::WriteStore(const TSCFilePtr& store) {
  if (!MayWriteUserFolder("the hiscores", path)) return false;
  // After the saves of the file still on their way, as every save: a newer table handed over
  // later is written after it.
  return SaveInTurn(path, EncodeText(store->SaveToText()), false,
                    [path = path](int cause) { TellHiscoresWritten(path, cause); });
}

bool THiscores::CreateHiscoresFile() { return WriteStore(StoreOf(DefaultEntries())); }

void THiscores::add(const String& name, int32_t score, int32_t gameID, int32_t typeID,
                    const String& date, const String& helpVar) {
  add2(name, score, gameID, typeID, date, helpVar);
  TrimHiscores();
  Save();
}

void THiscores::add2(const String& name, int32_t score, int32_t gameID, int32_t typeID,
                     const String& date, const String& helpVar) {
  scores->AddLast(TScore::Create(name, score, gameID, typeID, date, helpVar));
}

void THiscores::Sort() {
  std::vector<ScorePtr> sorted;
  for (const ScorePtr& entry : *scores) sorted.push_back(entry);
  std::stable_sort(sorted.begin(), sorted.end(), [](const ScorePtr& a, const ScorePtr& b) {
    return TScore::CompareScores(*a, *b) < 0;
  });
  scores->Clear();
  for (const ScorePtr& entry : sorted) scores->AddLast(entry);
}

void THiscores::TrimHiscores() {
  Sort();
  // Counts run along each mode's entries; a removed entry still counts toward its run.
  int32_t run = 0;
  int32_t runType = 0;
  scores->RemoveIf([&](const ScorePtr& entry) {
    run = (run > 0 && runType == entry->typeId) ? run + 1 : 1;
    runType = entry->typeId;
    return run > limitPerType;
  });
}

bool THiscores::Save() {
  if (!MayWriteUserFolder("the hiscores", path)) return false;
  // Handed to the saver: a table's end goes on drawing while the disk writes it.
  return SaveInTurn(path, EncodeText(StoreOf(scores)->SaveToText()), false,
                    [path = path](int cause) { TellHiscoresWritten(path, cause); });
}

TListPtr<ScorePtr> THiscores::GetScores(int32_t typeID, int32_t count) const {
  auto result = CreateList<ScorePtr>();
  for (const ScorePtr& entry : *scores) {
    if (result->Count() >= count) break;
    if (entry->typeId == typeID) result->AddLast(entry);
  }
  return result;
}

int32_t THiscores::GetBestScore(int32_t typeID, const String& helpVar) const {
  int32_t best = 0;
  for (const ScorePtr& entry : *scores)
    if (entry->typeId == typeID && entry->helpVar == helpVar && entry->score > best)
      best = entry->score;
  return best;
}
