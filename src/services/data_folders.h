// Where the player's files live and where the game's own data is read.
#pragma once
#include <cstdint>
#include <string>

#include "platform/common/text.h"
#include "platform/files/files.h"

// The user data folder: the home folder + "/Library/Preferences/.Glyphor", "/" as separator,
// no trailing "/". Empty until GetDataFolders has run.
extern std::string myDocsFolder;
// The prefix of every data path (data/, gfx/, sfx/): the empty string, data is read relative
// to the working directory.
extern std::string bundleDir;

// The file a picture or song named `path` is read from: the path itself when something is
// there, else the file of the same name in the player's custom-art folder, else "" (none).
std::string FindGameOrCustomArt(const std::string& path);

// Sets myDocsFolder and creates the user data folder (with any missing parent), its "data"
// and its "profiles-levelpack" folders when they are missing. Returns 0; what went wrong is
// kept for UserFolderProblem.
int32_t GetDataFolders();
// After GetDataFolders: why the user data folder cannot hold the player's files, naming the
// folder and the cause (it could not be made, it is a file, it cannot be read); empty when it can.
std::string UserFolderProblem();
// For a process that runs several tests one after the other: the user data folder not looked
// for yet, no problem with it known, no folder found gone and no refusal said.
void ForgetDataFolders();
// The file in the user data folder whose lock marks the one copy of the game that writes there.
inline constexpr char kUserFolderLock[] = "running.lock";
// Takes the user data folder's lock for the rest of the run (HoldFolderLock): LOCK_TAKEN while
// another copy of the game plays on the same folder, LOCK_UNAVAILABLE (errno telling why) when
// the folder's file system keeps no locks. Held, it removes what saves cut short left in the
// folders the game writes into (RemoveCutShortSavesIn): a whole one goes in its file's place
// only when `readsWhole` says it reads as a file of its kind.
int32_t LockUserFolder(ReadsWhole readsWhole = nullptr);
// Before anything is written into the user data folder: true while its path still names the
// folder this copy locked (or no lock was taken), as the saves last saw it (FolderStateForSaves:
// no call to the disk while the saver thread writes). A folder deleted ("to forget every profile"),
// moved away or replaced under the running game gets nothing more from it: a save would bring
// back what the player removed, or overwrite the files of a copy started since. Then `what`
// (written to `path`) is not saved, nor anything else for the rest of the run, also once the
// same folder stands at the path again: said on standard error once for each `what` and `path`,
// and told to the player once in a waiting notice; false.
bool MayWriteUserFolder(const std::string& what, const std::string& path);
// A save of `path` in the user data folder failed: when the folder was found gone meanwhile (the
// saver looked before its write), it is told as MayWriteUserFolder tells a refusal, and true; else
// false, the failure for the caller to tell. No call to the disk.
bool RefusedForAFolderGone(const std::string& what, const std::string& path);
// The data path prefix; both arguments are ignored. Always "".
std::string GetBundleResourceURL(const String& name, const String& type);
// A special system folder: none is used, always "".
std::string GetSpecialFolder();
// Setting the application's icon: nothing to do here; the argument is ignored. Returns 0.
int32_t ccSetIcon(const String& icon);
