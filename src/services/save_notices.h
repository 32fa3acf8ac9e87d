// Notices for the player about the files kept for them: a save that failed (a read-only folder,
// a full disk, the file-size limit) and a profile that could not be read and was kept aside.
//
// A save fails where the game may be in the middle of a move, so the notice is only noted here;
// the screens show what is waiting at a point where the game stops anyway (the title menu,
// before the world map, the end of the program). Each file's failure is told once: a later
// failure of the same file is told again only after one of its saves went through, so a player
// who frees space and goes on hears of a new failure, and one who does not is not told again
// at every level. A file still failing as the program ends is told again then: the game ends
// without it.
#pragma once
#include <string>
#include <vector>

#include "platform/common/text.h"

// What a failed save was of.
enum SavedFileKind : int {
  SAVED_PROFILE = 0,   // a player's profile, with the game in progress
  SAVED_HISCORES = 1,
  SAVED_OPTIONS = 2,
};

// A save of `path` failed with the system's cause `cause` (an errno value, 0 when unknown). True
// when the failure is news, to be told on standard error too: the file's first since a save of it
// went through, or one of another cause. A save retried every two seconds is told once.
bool NoteFailedSave(int kind, const std::string& path, int cause);
// A save of `path` went through: its next failure is told again.
void NoteSaveWentThrough(const std::string& path);
// A notice of another kind, in lines, waiting to be shown.
void NoteForPlayer(std::vector<String> lines);
// A file the game keeps for the player (options, hiscores) that was refused as damaged for its
// size or its kind: "The <what> file could not be read", the reason, where it was kept aside
// (`movedTo`; "" when it could not be moved and was left where it is), and what the game does
// instead.
void NoteRefusedFile(const std::string& what, const std::string& path, const std::string& reason,
                     const std::string& movedTo, const std::string& instead);

// True while a notice waits to be shown.
bool NoticesWaiting();
// The notices waiting, oldest first, each as its lines of text; they are shown once. A failed
// save's notice ends with what the player can do while the game goes on (the next save tries
// again).
std::vector<std::vector<String>> TakeNotices();
// The same, told as the program ends: a failed save's notice says that the game has ended before
// it went through, that it is tried again until the game has closed, and what to do before the
// next start should it still fail.
std::vector<std::vector<String>> TakeNoticesAtEnd();
// A path cut into lines that fit a notice's width, at its "/" where it can.
std::vector<String> PathLines(const std::string& path);
// The system's words for a cause, as a notice shows it ("No space left on device").
std::string CauseText(int cause);
// For a process that runs several tests one after the other: no notice waiting, no file failing.
void ForgetSaveNotices();
