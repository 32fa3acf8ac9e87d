#include "services/data_folders.h"

#include <cerrno>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/files.h"
#include "services/save_notices.h"

std::string myDocsFolder;
std::string bundleDir;

namespace {

// Why the user data folder cannot hold the player's files; empty while it can.
std::string g_folderProblem;

void CreateFolderIfMissing(const std::string& path, bool withParents) {
  // A file standing where the folder belongs is left alone; the check after names it.
  errno = 0;
  if (FileType(path) != FILETYPE_NONE || CreateDir(path, withParents)) return;
  if (g_folderProblem.empty()) {
    g_folderProblem = "The folder " + path + " could not be made (" + CauseText(errno) + ").";
  }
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
  for (const char* sub : {"", "/data", "/profiles-levelpack"}) CheckFolder(myDocsFolder + sub);
  return 0;
}

std::string UserFolderProblem() { return g_folderProblem; }

int32_t LockUserFolder() {
  return HoldFolderLock(myDocsFolder, myDocsFolder + "/" + kUserFolderLock);
}

bool MayWriteUserFolder(const std::string& what, const std::string& path) {
  if (LockedFolderState(myDocsFolder) != FOLDER_GONE) return true;
  std::fflush(stdout);
  std::fprintf(stderr,
               "Mirethorn did not save %s to %s: the folder of the player's files was deleted, "
               "moved or replaced while the game was running, and the game writes nothing into "
               "another folder of its name.\n",
               what.c_str(), path.c_str());
  // Told once for each folder gone.
  static std::set<std::string> told;
  if (told.insert(myDocsFolder).second) {
    std::vector<String> lines = {u"The folder of your files"};
    for (String& line : PathLines(myDocsFolder)) lines.push_back(std::move(line));
    for (const char16_t* line :
         {u"was deleted, moved or replaced while the game", u"was running. Nothing more is saved there:",
          u"not the options, the hiscores, nor the game", u"in progress, so that nothing removed comes",
          u"back. Start the game again to play on with", u"the folder as it is now."})
      lines.push_back(line);
    NoteForPlayer(std::move(lines));
  }
  return false;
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
