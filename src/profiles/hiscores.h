// The hiscore store: the score of every finished game, per game mode, for all players together,
// in the global `hiscore` and in the plain key/group file "hiscores.dat" of the user data
// folder. Each entry is a top-level group "Score" + n (n in table order) with the keys name,
// score, gameID, typeID, date and helpVar; numbers pass through single precision.
//
// A file that cannot be read is moved aside before the default file replaces it, and a save
// that fails keeps the old file and the table in memory, so no result is lost on the way.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "datafiles/tsc_file.h"
#include "platform/common/list.h"
#include "platform/common/text.h"

// Game modes of an entry (`typeId`).
constexpr int32_t HISCORE_QUEST = 1;
constexpr int32_t HISCORE_ENDLESS = 2;
constexpr int32_t HISCORE_TIME_ATTACK = 3;

// Reads a temporary of the hiscore file as the start takes one in the file's place: a key/group
// text of at most 4 MB (the bound THiscores::Create reads within) holding a group named as an
// entry's ("Score" and a number), read as Create reads it (keeping only what its entries hold).
// LOAD_READ; LOAD_TOO_LARGE or LOAD_NOT_ON_DISK for a file refused unread; TextError (its words
// say why) for one that cannot be read or holds no such group.
int ReadHiscoresFile(const std::string& path);
// Whether the file at `path` reads as a hiscore file (ReadHiscoresFile); `why` says why not.
bool ReadsAsHiscoresFile(const std::string& path, std::string& why);

class TScore;
using ScorePtr = std::shared_ptr<TScore>;

class TScore {
 public:
  String name;         // the player name as the caller gave it
  int32_t score = 0;
  int32_t gameId = 0;  // always 0; kept and written back
  int32_t typeId = 0;  // game mode; any other number read from the file stays as read
  String date;         // "%d %b %Y" of the day the entry was added
  String helpVar;      // the level file name of endless and time-attack entries, else "null"

  static ScorePtr Create(const String& name, int32_t score, int32_t gameID, int32_t typeID,
                         const String& date, const String& helpVar);
  // Negative when a ranks before b: lower mode first, then higher score. Never overflows.
  static int32_t CompareScores(const TScore& a, const TScore& b);
};

class THiscores;
using HiscoresPtr = std::shared_ptr<THiscores>;

class THiscores {
 public:
  TListPtr<ScorePtr> scores = CreateList<ScorePtr>();  // sorted by CompareScores
  int32_t limitPerType = 500;                          // the most entries kept per mode
  std::string path;                                    // the hiscore file

  // The store of the file at `path`. A missing file: the default table, handed to the saver
  // (see Save). An empty file is replaced by the default file once it is moved aside
  // ("hiscores.dat.bad", or the next free name), whose table it is. A file past 4 MB or no
  // key/group text is moved aside and replaced by the default file, and the table stays empty
  // for this run. Neither waits on the disk: the default file is handed to the saver. A folder,
  // a FIFO or a link that loops in its place is left as it is and the table stays empty. Every
  // group outside all others is an entry, whatever its name; a key it lacks reads as an empty
  // text or 0 (the first few told on standard output, the rest by their number). The table is
  // sorted and trimmed, also while it is read, so that a file of countless small groups costs
  // little more than the table the game keeps; the file is not rewritten until the next add.
  static HiscoresPtr Create(const std::string& path);

  // Hands the default file (one quest entry: "morvell", 10000, dated today) to the saver; the
  // table is not touched. False when it could not be handed over, or was written at once and
  // failed.
  bool CreateHiscoresFile();
  // Adds an entry, sorts and trims the table and saves it.
  void add(const String& name, int32_t score, int32_t gameID, int32_t typeID, const String& date,
           const String& helpVar);
  // Appends an entry and nothing else.
  void add2(const String& name, int32_t score, int32_t gameID, int32_t typeID, const String& date,
            const String& helpVar);
  // Stable: entries that compare equal keep their order, so an earlier entry stays ahead.
  void Sort();
  // Sorts, then keeps the first limitPerType entries of each mode.
  void TrimHiscores();
  // Hands the whole table to the saver (see SaveInTurn), which writes it over the file while the
  // game goes on. A write that fails prints a line and leaves a notice waiting for the player
  // (once until a save goes through), the old file and the table kept; the next add tries
  // again. False when the table could not be handed over, or was written at once and failed.
  bool Save();
  // The first `count` entries of a mode, best first; the entries are shared with the table.
  TListPtr<ScorePtr> GetScores(int32_t typeID, int32_t count) const;
  // The highest score of a mode among entries whose helpVar is exactly `helpVar`; 0 when none.
  int32_t GetBestScore(int32_t typeID, const String& helpVar) const;

 private:
  // Writes the store over the file, and notes the failure or the success for the player.
  bool WriteStore(const TSCFilePtr& store);
};

// Made by start-up once, over the user data folder's "data/hiscores.dat".
extern HiscoresPtr hiscore;
