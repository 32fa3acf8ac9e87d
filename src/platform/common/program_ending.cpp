// The program's ending as the rooms below the process ask it: each question passed on to the
// process's answer.
#include "platform/common/program_ending.h"

#include <unistd.h>

#include "platform/common/errors.h"

namespace {

// Every hook stays null until SetAnswers copies the process's set in, so until then each question
// below answers as it would before any ending.
program_ending::Answers g_answers;

}  // namespace

bool EndingBySignal() { return g_answers.endingBySignal && g_answers.endingBySignal(); }

// enterOutside decides whether this stretch counts, and only a counted stretch is reported to
// leaveOutside on destruction.
OutsideTheGame::OutsideTheGame(bool endsAtOnce)
    : counted_(g_answers.enterOutside && g_answers.enterOutside(endsAtOnce)),
      endsAtOnce_(endsAtOnce) {}

OutsideTheGame::~OutsideTheGame() {
  if (counted_ && g_answers.leaveOutside) g_answers.leaveOutside(endsAtOnce_);
}

void EndIfAskedWhileLoading() {
  if (g_answers.endIfAskedWhileLoading) g_answers.endIfAskedWhileLoading();
}

bool program_ending::EndedElsewhere() {
  return g_answers.endedElsewhere && g_answers.endedElsewhere();
}

bool program_ending::Underway() { return g_answers.underway && g_answers.underway(); }

void program_ending::EndAtOnce(const char* what) {
  if (g_answers.endAtOnce) g_answers.endAtOnce(what);
  // Also reached when the hook returns or is absent, so the call never returns.
  _exit(kFailureStatus);
}

void program_ending::SetAnswers(const Answers& answers) { g_answers = answers; }
