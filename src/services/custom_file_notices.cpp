/*
 * Tells the player about a custom picture or song the game cannot fully use, at most once per path
 * in a run: a set of paths already told filters repeats, then a head line, the path's lines and
 * the problem go to the player's notice queue and the same facts to standard output.
 * ForgetCustomFileNotices empties that set so the next call tells again. PlayersOwnFile decides by
 * text alone, using FullPath to normalise both the path and the game folder before comparing
 * prefixes.
 */
#include "services/custom_file_notices.h"

#include <set>
#include <utility>
#include <vector>

#include "services/data_folders.h"
#include "services/save_notices.h"
#include "platform/files/files.h"
#include "platform/process/system.h"

namespace {
// The files of the player's own told of in this run: each once.
std::set<std::string>& ToldCustomFiles() {
  static std::set<std::string>* told = new std::set<std::string>;
  return *told;
}
}  // namespace

void ForgetCustomFileNotices() { ToldCustomFiles().clear(); }

void TellCustomFileProblem(int kind, const std::string& path, const std::string& problem) {
  // An empty problem tells nothing and does not mark the path; a path already in the set makes
  // insert return false, so it is skipped.
  if (problem.empty() || !ToldCustomFiles().insert(path).second) return;
  // Any kind other than CUSTOM_PICTURE or CUSTOM_SONG gets the "only in part" wording, here and in
  // the printed outcome.
  const char* head = kind == CUSTOM_PICTURE  ? "Your picture could not be shown:"
                     : kind == CUSTOM_SONG   ? "Your song could not be played:"
                                             : "Your song plays only in part:";
  std::vector<String> lines = {FromUtf8(head)};
  for (String& line : PathLines(path)) lines.push_back(std::move(line));
  lines.push_back(FromUtf8("(" + problem + ")."));
  const char* what = kind == CUSTOM_PICTURE ? "picture" : "song";
  const char* outcome = kind == CUSTOM_PICTURE ? "is not shown"
                        : kind == CUSTOM_SONG  ? "is not played"
                                               : "plays only as far as it can be read";
  Print(std::string("The custom ") + what + " " + path + " " + outcome + " (" + problem + ").");
  NoteForPlayer(std::move(lines));
}

namespace {
// `path` as a full path against the working folder, with "." parts, ".." parts and doubled
// separators taken out, ending without "/" ("/" for the root).
std::string FullPath(const std::string& path) {
  const std::string written = ResolvePath(path);
  std::string joined = written;
  if (written.empty() || written[0] != '/') joined = CurrentDir() + "/" + written;
  std::vector<std::string> parts;
  size_t start = 0;
  // The "<=" also takes the piece after the last "/"; empty pieces from "//" or a trailing "/" are
  // dropped. Example: "/x/./y/../z" gives parts x, z and "/x/z".
  while (start <= joined.size()) {
    size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string part = joined.substr(start, end - start);
    if (part == "..") {
      // A ".." at the root is dropped, so the result never climbs above "/".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string full;
  for (const std::string& part : parts) full += "/" + part;
  return full.empty() ? "/" : full;
}
}  // namespace

bool PlayersOwnFile(const std::string& path) {
  if (path.empty()) return false;
  const std::string art = myDocsFolder + "/custom-art/";
  // The custom-art test compares the raw text, with no "." or ".." followed.
  if (!myDocsFolder.empty() && path.compare(0, art.size(), art) == 0) return true;
  std::string game = FullPath(bundleDir.empty() ? "." : bundleDir);
  // The trailing "/" keeps a sibling such as "/g2" from matching the game folder "/g". Example:
  // working folder "/g", path "../pics/a.png" becomes "/pics/a.png", not under "/g/", so it is the
  // player's own.
  if (game.back() != '/') game += '/';
  return FullPath(path).compare(0, game.size(), game) != 0;
}
