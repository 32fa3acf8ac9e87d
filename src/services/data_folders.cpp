#include "services/data_folders.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "platform/common/words_out.h"
#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "platform/process/end_saves.h"
#include "services/save_notices.h"

std::string myDocsFolder;
std::string bundleDir;

namespace {

// Why the user data folder cannot hold the player's files; empty while it can.
std::string g_folderProblem;

// The link at `path` or at one of the folders above it that leads to nothing (a disk that is not
// mounted, a folder moved away), and where it leads; false when there is none.
bool LinkToNowhere(const std::string& path, std::string& link, std::string& leadsTo) {
  namespace fs = std::filesystem;
  std::error_code failed;
  for (fs::path at = path; !at.empty() && at != at.root_path(); at = at.parent_path()) {
    if (!fs::is_symlink(fs::symlink_status(at, failed)) || fs::exists(at, failed)) continue;
    link = at.string();
    leadsTo = fs::read_symlink(at, failed).string();
    return true;
  }
  return false;
}

void CreateFolderIfMissing(const std::string& path, bool withParents) {
  // A file standing where the folder belongs is left alone; the check after names it.
  errno = 0;
  if (FileType(path) != FILETYPE_NONE || CreateDir(path, withParents)) return;
  if (!g_folderProblem.empty()) return;
  const int cause = errno;
  std::string link, leadsTo;
  // The system would say "File exists" of a link that leads nowhere: the player is told of the
  // link instead.
  if (cause == EEXIST && LinkToNowhere(path, link, leadsTo)) {
    // A line of its own for each path: a message box as wide as its longest line stays within
    // the display.
    g_folderProblem = "The folder\n" + path + "\ncould not be made:\n" + link +
                      "\nis a link to\n" + leadsTo +
                      ",\nwhich leads nowhere (is the disk it is on mounted?).";
    return;
  }
  g_folderProblem = "The folder " + path + " could not be made (" + CauseText(cause) + ").";
}

// The folders the game writes its files into, under the user data folder.
constexpr const char* kOwnFolders[] = {"", "/data", "/profiles-levelpack"};

// The user data folders found gone (MayWriteUserFolder) and the refusals said on standard error.
// The end routine may ask from the watch that ends the program: one lock keeps them.
struct GoneFolders {
  std::mutex lock;
  std::set<std::string> gone;
  std::set<std::pair<std::string, std::string>> said;  // what, path
};

GoneFolders& Gone() {
  static GoneFolders state;
  return state;
}

// Each folder the game writes into must be a folder it can list.
void CheckFolder(const std::string& path) {
  if (!g_folderProblem.empty()) return;
  const int type = FileType(path);
  if (type == FILETYPE_DIR) {
    if (!ReadDir(path)) g_folderProblem = "The folder " + path + " cannot be read (" + CauseText(errno) + ").";
    return;
  }
  if (type == FILETYPE_NONE) {
    g_folderProblem = "The folder " + path + " is missing.";
  } else {
    g_folderProblem = "The folder " + path + " is not a folder: a file or a device stands in its place.";
  }
}

}  // namespace

int32_t GetDataFolders() {
  g_folderProblem.clear();
  // The home folder's name is kept as the player gave it, "\" and all.
  myDocsFolder = HomeDir() + "/Library/Preferences/.Glyphor";
  // The home folder often has no "Library/Preferences": make every missing parent too.
  CreateFolderIfMissing(myDocsFolder, true);
  CreateFolderIfMissing(myDocsFolder + "/data", false);
  CreateFolderIfMissing(myDocsFolder + "/profiles-levelpack", false);
  for (const char* sub : kOwnFolders) CheckFolder(myDocsFolder + sub);
  return 0;
}

std::string UserFolderProblem() { return g_folderProblem; }

void ForgetDataFolders() {
  myDocsFolder.clear();
  g_folderProblem.clear();
  std::lock_guard<std::mutex> held(Gone().lock);
  Gone().gone.clear();
  Gone().said.clear();
}

int32_t LockUserFolder(ReadsWhole readsWhole) {
  const int32_t state = HoldFolderLock(myDocsFolder, myDocsFolder + "/" + kUserFolderLock);
  if (state != LOCK_HELD) return state;
  // No other copy writes here now: what a save cut short left is nobody's, and a whole one that
  // did not reach its place takes it.
  for (const char* sub : kOwnFolders) RemoveCutShortSavesIn(myDocsFolder + sub, readsWhole);
  return state;
}

namespace {

// `what` (written to `path`) is not saved: the user folder was found gone. Said on standard error
// once for each `what` and `path`, and the player told once. Called with Gone().lock held.
void RefuseForAFolderGone(const std::string& what, const std::string& path) {
  // Said once for each file and what was not saved of it: the game saves the same file often.
  if (Gone().said.emplace(what, path).second) {
    words_out::SayLine(words_out::kError,
                       "Mirethorn did not save " + what + " to " + path +
                           ": the folder of the player's files was deleted, moved or replaced "
                           "while the game was running, and nothing more is saved there until "
                           "the game is started again.");
  }
  // Told once for each folder gone.
  if (Gone().gone.insert(myDocsFolder).second) {
    // Nor does an ending on a signal write there, nor a save that failed before.
    GiveUpEndSavesInto(myDocsFolder);
    DropOwedSavesIn(myDocsFolder);
    std::vector<String> lines = {u"The folder of your files"};
    for (String& line : PathLines(myDocsFolder)) lines.push_back(std::move(line));
    for (const char16_t* line :
         {u"was deleted, moved or replaced while the game", u"was running. Nothing more is saved there:",
          u"not the options, the hiscores, nor the game", u"in progress, so that nothing removed comes",
          u"back. Start the game again to play on with", u"the folder as it is now."})
      lines.push_back(line);
    NoteForPlayer(std::move(lines));
  }
}

}  // namespace

bool MayWriteUserFolder(const std::string& what, const std::string& path) {
  // Looked at before the lock is taken: no lock is held across a call to the disk.
  const int state = FolderStateForSaves(myDocsFolder);
  std::lock_guard<std::mutex> held(Gone().lock);
  // A folder once found gone gets nothing more for the rest of the run, as the player is told,
  // also when it stands at its path again: moved back, or reached through a link or a bind
  // mount: what the player did after the notice is theirs to keep. The folder is judged as the
  // saves see it: while the saver thread writes them, as it last looked, without a call to the
  // disk here (the saver looks again before each write, and writes nothing into a folder gone).
  const bool goneBefore = Gone().gone.count(myDocsFolder) != 0;
  if (!goneBefore && state != FOLDER_GONE) return true;
  RefuseForAFolderGone(what, path);
  return false;
}

bool RefusedForAFolderGone(const std::string& what, const std::string& path) {
  if (myDocsFolder.empty() || path.compare(0, myDocsFolder.size() + 1, myDocsFolder + "/") != 0)
    return false;
  std::lock_guard<std::mutex> held(Gone().lock);
  if (Gone().gone.count(myDocsFolder) == 0 &&
      LockedFolderStateAsLastSeen(myDocsFolder) != FOLDER_GONE)
    return false;
  RefuseForAFolderGone(what, path);
  return true;
}

std::string GetBundleResourceURL(const String& /*name*/, const String& /*type*/) { return ""; }

std::string GetSpecialFolder() { return ""; }

int32_t ccSetIcon(const String& /*icon*/) { return 0; }

std::string FindGameOrCustomArt(const std::string& path) {
  if (FileType(path) != FILETYPE_NONE) return path;
  const std::string custom = myDocsFolder + "/custom-art/" + StripDir(path);
  if (FileType(custom) != FILETYPE_NONE) return custom;
  return std::string();
}
