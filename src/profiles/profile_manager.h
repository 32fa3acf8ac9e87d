// Player profiles: one file per player in the profile folder, holding the player's progress,
// difficulty and game in progress as a key/group text with the one group "Profile", scrambled
// on disk. TProfile is one profile in memory; TProfileManager, the global `profile`, finds the
// profiles of its folder that belong to this game's portal, keeps one of them current, and gives
// the rest of the game number, string and list access to the current profile's keys.
//
// A profile file is only ever read into memory and written whole through the platform's safe
// write (temporary file in the folder, flushed, renamed over), so the folder never holds a
// plain-text or half-written profile, and a file that cannot be read is left as it was found.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datafiles/tsc_file.h"
#include "platform/common/list.h"
#include "platform/common/text.h"
#include "platform/files/saver.h"
#include "toolkit/font.h"

// More of anything than one level's play can count: a right click, a match, a block or a spell
// takes a frame at least, and ten million frames are some 46 hours.
inline constexpr int32_t kMostCount = 10'000'000;
// The points of one level: never below 0, whatever a file says.
inline constexpr int32_t kMostPoints = 2'147'483'647;

// Scrambling: the byte at position k becomes the 32-bit little-endian integer
// b * ((k mod 10) + 1); "abc" becomes 61 00 00 00 C4 00 00 00 29 01 00 00.
std::vector<uint8_t> ScrambleProfileBytes(const std::vector<uint8_t>& plain);
// Unscrambling divides each integer by its multiplier (cut toward zero) and keeps the low
// 8 bits. False, with `plain` emptied, when the length is not a multiple of four.
bool UnscrambleProfileBytes(const std::vector<uint8_t>& scrambled, std::vector<uint8_t>& plain);
// Scramble or unscramble the file at `path` in place (read whole, written safely). False, with
// a line printed and the file left as it was, when it cannot be read, unscrambled or written.
bool EncryptFile(const std::string& path);
bool DecryptFile(const std::string& path);

// Whether the file at `path` (a profile file, or a temporary of one) reads as the game takes a
// profile: at most 8 MB, not empty, scrambled, a key/group text with the group "Profile". False,
// with `why`, otherwise. TProfile::Read takes a file by the same rules.
bool ReadsAsProfile(const std::string& path, std::string& why);
// Whether the scan of the profiles' folder (TProfileManager::UpdateList) would list the file at
// `path`: it reads as a profile (ReadsAsProfile) and its PortalName is the portal the game's
// settings name, as the scan holds every profile to. False, with `why`, otherwise.
bool ListedAsProfile(const std::string& path, std::string& why);

// Whether a player name can name a profile file: not empty, not starting with ".", and no "/",
// "\", character below 32 or character beyond one byte, so the file stays inside its folder.
bool IsProfileNameAllowed(const String& name);

// The mark shown for a character of a name that a font cannot draw, on every screen that
// shows names.
inline constexpr char16_t kMissingLetterMark = u'?';

// A player name as a bitmap font can show it within `width` pixels (none: 0 or less): a
// character the font lacks is drawn as its lower-case letter, or its plain letter without an
// accent, or else as kMissingLetterMark, so that no letter vanishes and names stay told apart
// (a font without the mark leaves its space blank, and the screen draws the menu font's mark
// there); a name too wide is cut and ends in "..." where the font has dots. `cut`, when given,
// tells whether the name was cut. Stops reading a name once it is too wide.
String ShownName(const String& name, const FontPtr& font, float width, bool* cut = nullptr);

class TProfile;
using ProfilePtr = std::shared_ptr<TProfile>;

class TProfile {
 public:
  String name;               // the player name: the file name without folder and extension
  std::string path;          // the profile file
  TSCFilePtr tscFile;        // the file's content; null until loaded

  // Reads the profile file at `path`, or the newest bytes handed to the saver for it (a save on
  // its way, or owed). Null, after printing a line naming the file, when it cannot be read,
  // unscrambled or parsed; the file itself is never touched.
  static ProfilePtr Create(const std::string& path);
  // Reads it without a word: null, with `why` saying what is wrong, when it cannot be read, is
  // empty, cannot be unscrambled or parsed, or holds no group "Profile" (ReadsAsProfile).
  static ProfilePtr Read(const std::string& path, std::string& why);
  // Writes a new profile file at `path` holding PortalName and the keys `firstKeys` sets (none
  // when not given), at once and whole: a profile is never on disk without its first keys.
  // False when it was not written.
  static bool CreateNew(const std::string& path, const String& portalName,
                        const std::function<void(TProfile&)>& firstKeys = {});
  // The same file handed to the saver: `written` is told its outcome (0: written, else the
  // errno) on the main thread, once the file is on disk or failed. False, nothing handed over
  // and `written` never told, when the user folder is no longer this copy's.
  static bool HandNew(const std::string& path, const String& portalName,
                      const std::function<void(TProfile&)>& firstKeys, SaveOutcome written);

  int32_t isValid() const { return 1; }

  // Keys of the group "Profile", in memory until Save. Numbers pass through single precision;
  // GetNumber cuts toward zero and holds the result at the int range.
  void SetNumber(const String& key, int32_t value);
  int32_t GetNumber(const String& key) const;
  void SetString(const String& key, const String& value);
  String GetString(const String& key) const;
  // Removes the first key named exactly `key` (any letter case elsewhere is another key), then
  // appends a key holding the items in order (at most the 1000 values a key holds). An empty
  // list leaves the key absent.
  void SetList(const String& key, const TListPtr<String>& items);
  // The values of the first key named exactly `key`; an empty list when there is none.
  TListPtr<String> GetList(const String& key) const;
  // Hands the whole profile, scrambled, to the saver (platform/saver.h), which writes it over its
  // file while the game goes on. False when the user folder is no longer the one locked; a write
  // that fails prints a line and notes a notice when the saver tells of it, the old file kept.
  bool Save() const;
  // The bytes Save writes: the whole profile, scrambled.
  std::vector<uint8_t> FileBytes() const;
};

class TProfileManager;
using ProfileManagerPtr = std::shared_ptr<TProfileManager>;

class TProfileManager {
 public:
  ProfilePtr current;                                           // none until a profile exists
  TListPtr<ProfilePtr> profiles = CreateList<ProfilePtr>();     // by file name
  std::string directory;                                        // no trailing "/"
  std::string extension;                                        // without the dot: "dat"
  String portalName;                                            // "" when the archive has none

  // Reads the portal name of the settings archive and scans `folder`.
  static ProfileManagerPtr Create(const std::string& folder, const std::string& extension);

  // Reloads every profile of the folder whose extension is exactly `extension`, that reads, and
  // whose PortalName equals the portal name, in file name order; the first becomes current. An
  // empty file of that extension is no profile and is left alone. One that does not read (cut
  // short, garbled) is moved aside to NAME.dat.bad (a shorter unique name ending in "~.bad"
  // when its own is too long for that), freeing its name; a folder or a FIFO of that name is
  // left where it is. Each is told once a run: the player in one notice for all of a scan (it
  // waits for the screens), a maintainer on standard error with the cause. Ends the program
  // with "Failed to read profiles directory" when the folder cannot be listed. Changes held in
  // memory without a save are lost.
  int32_t UpdateList();
  // 1 when the file of the profile named `name` was deleted (then the folder is scanned again),
  // 0 when there is no such profile or the file could not be deleted. A change is made only in
  // the user folder the game locked: one deleted, moved or replaced since touches nothing, and
  // is told as any write refused for a folder gone.
  int32_t DeleteProfile(const String& name);
  // 1 when the profile `oldName` now has the file of `newName` (then the folder is scanned
  // again); 0, touching nothing, when there is no such profile, the new name is refused or
  // another file of the folder has it (letter case ignored; one made at the new name since the
  // folder was listed too: nothing is renamed over a file), the user folder is gone (as for
  // DeleteProfile), or the rename failed.
  int32_t RenameProfile(const String& oldName, const String& newName);
  // RenameProfile, answered as NewProfile is: kRenamed, or kNameRefused (no such profile, or a
  // name no file can have), kNameTaken (another file of the folder has it), kNotWritten (the
  // file could not be renamed: the user folder is gone, or the file system refused; the cause is
  // on standard output).
  static constexpr int32_t kRenamed = 1;
  int32_t ChangeProfileName(const String& oldName, const String& newName);
  // True while a save of the profile named `name` is on its way to the disk: Delete and Rename
  // wait for it, and a screen draws its frames meanwhile.
  bool ProfileSaving(const String& name) const;
  // Before the player's delete or rename of the profile `name`: true while it waits for the disk,
  // its saves on their way or its folder not yet looked at by the saver thread (a home that does
  // not answer holds the change, never the frames); a screen draws its frames meanwhile, then
  // deletes or renames it. Closed meanwhile, the game names the file as left as it was.
  bool ChangeWaitsForTheDisk(const String& name) const;
  // 1 when a profile named exactly `name` became current; 0, current unchanged, otherwise.
  int32_t SelectProfile(const String& name);
  // Answers of NewProfile.
  static constexpr int32_t kCreated = 1;
  static constexpr int32_t kNameRefused = 0;
  static constexpr int32_t kNameTaken = -1;
  static constexpr int32_t kNotWritten = -2;
  // 1 (kCreated): created and made current; -1 (kNameTaken): a listed profile or any file of
  // the folder already has that name (letter case ignored), nothing written; -2 (kNotWritten):
  // the profile file could not be written (the folder is read-only or full), the cause is on
  // standard output; 0 (kNameRefused): the name is refused, or the profile could not be found
  // afterwards.
  // `firstKeys` sets the new profile's first keys before its file is written.
  int32_t NewProfile(const String& name, const std::function<void(TProfile&)>& firstKeys = {});
  // NewProfile without waiting for the disk: a refusal is answered at once, as NewProfile
  // answers it; else 2 (kWriting): the file is handed to the saver and `answered` is told
  // NewProfile's answer (kCreated or kNotWritten) on the main thread once it is written.
  static constexpr int32_t kWriting = 2;
  int32_t BeginNewProfile(const String& name, const std::function<void(TProfile&)>& firstKeys,
                          std::function<void(int32_t)> answered);
  // The names of the listed profiles in list order.
  TListPtr<String> GetProfilesList() const;

  // Key access to the current profile. Without one the setters and SaveProfile do nothing,
  // GetNumber gives 0, GetString "0" and GetList null. A non-zero saveNow writes the profile.
  bool SaveProfile();
  void SetNumber(const String& key, int32_t value, int32_t saveNow);
  int32_t GetNumber(const String& key) const;
  // A count the game keeps in the profile (hits, spells, matches, points of a level), held to
  // 0 .. `most`: a damaged or edited file cannot hand the game a negative count, nor one whose
  // sums overflow.
  int32_t GetCount(const String& key, int32_t most = kMostCount) const;
  void SetString(const String& key, const String& value, int32_t saveNow);
  String GetString(const String& key) const;
  void SetList(const String& key, const TListPtr<String>& items, int32_t saveNow);
  TListPtr<String> GetList(const String& key) const;

 private:
  // Whether a folder entry is a profile file of this manager's extension, as the scan takes it
  // (the extension in its own letter case: "DORA.DAT" is no profile).
  bool IsProfileFileName(const std::string& entry) const;
  // Whether a profile file of the folder other than `except` is `fileName`, letter case ignored:
  // as the folder is listed now, or among the folder's `names` as listed before.
  bool FolderHolds(const std::string& fileName, const std::string& except) const;
  bool NamesHold(const std::vector<std::string>& names, const std::string& fileName,
                 const std::string& except) const;
  ProfilePtr Find(const String& name) const;
  // The scan of UpdateList. With `changed`, the path of a file just changed in the folder: only
  // while the locked folder it lies in still stands at its path, before and after the reading;
  // false, the list left as it is, otherwise (what stands there now is another's to keep).
  bool Scan(const std::string& changed);
  // After the change of the file `changed` (the list already holding what the change made): the
  // scan of the folder it was made in, or, with that folder gone from its path, none.
  void RescanAfterChange(const std::string& changed);
};

// Keys set together (a new quest, a level's end) reach the disk as one file: while one of these
// lives, the saves of the current profile that are asked for wait, and once the last one goes
// the profile is saved once if any was asked for. Scopes hold no ending of the program.
class ProfileSavesTogether {
 public:
  ProfileSavesTogether();
  ~ProfileSavesTogether();
  ProfileSavesTogether(const ProfileSavesTogether&) = delete;
  ProfileSavesTogether& operator=(const ProfileSavesTogether&) = delete;
  // True while one lives: the keys in memory may be half set.
  static bool Open();
};

// Made by start-up once, over the user data folder's "profiles-levelpack" with extension "dat".
extern ProfileManagerPtr profile;

// For a process that runs several tests one after the other: no unreadable profile told of yet.
void ForgetUnreadableProfilesTold();
