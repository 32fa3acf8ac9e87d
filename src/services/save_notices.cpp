#include "services/save_notices.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/files/files.h"
#include "platform/files/saver.h"
#include "services/data_folders.h"

namespace {

struct Waiting {
  std::vector<String> lines;
  bool failedSave = false;  // ends with the advice, which depends on whether the game goes on
  std::string path;         // the file whose save failed
};

// The end routine may tell the notices from the watch that ends the program on a signal while
// the main thread still loads (and may note one): one lock keeps the two apart.
struct NoticeState {
  std::mutex lock;
  std::vector<Waiting> waiting;
  // Files whose save failed and has not gone through since, each with its latest notice: told
  // once while the game goes on, and again as it ends without them.
  std::map<std::string, std::vector<String>> failing;
  // The cause of each such file's failure told last.
  std::map<std::string, int> failingCause;
};

NoticeState& Notices() {
  static NoticeState state;
  return state;
}

const char* WhatFailed(int kind) {
  switch (kind) {
    case SAVED_PROFILE: return "Your profile could not be saved.";
    case SAVED_HISCORES: return "The hiscores could not be saved.";
    default: return "The options could not be saved.";
  }
}

// The most characters of a path on one line of a notice.
constexpr size_t kPathLineLength = 44;

}  // namespace

std::vector<String> PathLines(const std::string& path) {
  std::vector<String> lines;
  std::string rest = path;
  while (rest.size() > kPathLineLength) {
    size_t cut = rest.rfind('/', kPathLineLength);
    if (cut == std::string::npos || cut == 0) cut = kPathLineLength;
    lines.push_back(FromPath(rest.substr(0, cut)));
    rest = rest.substr(cut);
  }
  lines.push_back(FromPath(rest));
  return lines;
}

std::string CauseText(int cause) {
  return cause != 0 ? std::string(std::strerror(cause)) : std::string("cause unknown");
}

bool NoteFailedSave(int kind, const std::string& path, int cause) {
  // The saver found the user folder gone before its write: told as such, once.
  const std::string what = kind == SAVED_PROFILE   ? "the profile " + StripExt(StripDir(path))
                           : kind == SAVED_HISCORES ? std::string("the hiscores")
                                                    : std::string("the options");
  if (RefusedForAFolderGone(what, path)) return false;
  std::vector<String> lines = {FromUtf8(WhatFailed(kind)), FromUtf8(CauseText(cause) + ":")};
  for (String& line : PathLines(path)) lines.push_back(std::move(line));
  lines.push_back(u"");
  // A file that was never made (a first start on a full disk) kept nothing: say so. Whether it
  // stands is what the saver saw after its write: the main thread asks no disk, which may not
  // answer. A folder that could not be looked at leaves it untold.
  const int stood = FileStoodAtLastWrite(path);
  if (stood == 0) {
    lines.push_back(kind == SAVED_PROFILE ? u"The file of your profile could not be made."
                                          : u"The file could not be made.");
  } else if (stood == 1) {
    lines.push_back(kind == SAVED_PROFILE ? u"The file keeps your progress as it was before."
                                          : u"The file keeps what it held before.");
  }
  std::lock_guard<std::mutex> held(Notices().lock);
  const bool told = Notices().failing.count(path) != 0;
  const auto toldCause = Notices().failingCause.find(path);
  const bool news = !told || toldCause == Notices().failingCause.end() || toldCause->second != cause;
  Notices().failing[path] = lines;
  Notices().failingCause[path] = cause;
  if (!told) Notices().waiting.push_back({std::move(lines), true, path});
  return news;
}

void NoteSaveWentThrough(const std::string& path) {
  std::lock_guard<std::mutex> held(Notices().lock);
  Notices().failing.erase(path);
  Notices().failingCause.erase(path);
}

void NoteForPlayer(std::vector<String> lines) {
  std::lock_guard<std::mutex> held(Notices().lock);
  Notices().waiting.push_back({std::move(lines), false, std::string()});
}

void NoteRefusedFile(const std::string& what, const std::string& path, const std::string& reason,
                     const std::string& movedTo, const std::string& instead) {
  std::vector<String> lines = {FromPath("The " + what + " file could not be read"),
                               FromPath("(" + reason + ").")};
  const std::string& where = movedTo.empty() ? path : movedTo;
  lines.push_back(FromPath(movedTo.empty() ? "It was left as it is in" : "It was kept aside as " +
                                                                            StripDir(movedTo) + " in"));
  for (String& line : PathLines(ExtractDir(where))) lines.push_back(std::move(line));
  lines.push_back(FromPath("and " + instead + "."));
  NoteForPlayer(std::move(lines));
}

bool NoticesWaiting() {
  std::lock_guard<std::mutex> held(Notices().lock);
  return !Notices().waiting.empty();
}

namespace {

std::vector<std::vector<String>> Take(bool atEnd) {
  std::lock_guard<std::mutex> held(Notices().lock);
  std::vector<Waiting> waiting;
  waiting.swap(Notices().waiting);
  std::vector<std::vector<String>> taken;
  if (atEnd) {
    // Every file still failing is told as the game ends without it, in its latest notice: in
    // its place among those waiting, else after them (one told while the game went on); a
    // failure that a later save of the same file made good is over.
    std::map<std::string, std::vector<String>> untold = Notices().failing;
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [&untold](Waiting& notice) {
                                   if (!notice.failedSave) return false;
                                   const auto failing = untold.find(notice.path);
                                   if (failing == untold.end()) return true;
                                   notice.lines = std::move(failing->second);
                                   untold.erase(failing);
                                   return false;
                                 }),
                  waiting.end());
    for (auto& [path, lines] : untold) waiting.push_back({std::move(lines), true, path});
  }
  for (Waiting& notice : waiting) {
    if (notice.failedSave && atEnd) {
      // Told as the game ends, and read for as long as its box shows: the saver goes on trying
      // meanwhile, and the last words say whether it went through.
      notice.lines.push_back(u"The game has ended before this save went through;");
      notice.lines.push_back(u"it is tried again until the game has closed.");
      notice.lines.push_back(u"If it still fails, free some space or make the");
      notice.lines.push_back(u"folder writable before you play again.");
    } else if (notice.failedSave) {
      notice.lines.push_back(u"Free some space or make the folder writable,");
      notice.lines.push_back(u"and the next save will try again.");
    }
    taken.push_back(std::move(notice.lines));
  }
  return taken;
}

}  // namespace

std::vector<std::vector<String>> TakeNotices() { return Take(false); }

std::vector<std::vector<String>> TakeNoticesAtEnd() { return Take(true); }

void ForgetSaveNotices() {
  std::lock_guard<std::mutex> held(Notices().lock);
  Notices().waiting.clear();
  Notices().failing.clear();
}
