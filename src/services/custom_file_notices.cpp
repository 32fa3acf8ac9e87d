#include "services/custom_file_notices.h"

#include <set>
#include <utility>
#include <vector>

#include "services/data_folders.h"
#include "services/save_notices.h"
#include "platform/system.h"

void TellCustomFileProblem(int kind, const std::string& path, const std::string& problem) {
  static std::set<std::string>* told = new std::set<std::string>;
  if (problem.empty() || !told->insert(path).second) return;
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

bool InCustomArt(const std::string& path) {
  const std::string folder = myDocsFolder + "/custom-art/";
  return !myDocsFolder.empty() && path.compare(0, folder.size(), folder) == 0;
}
