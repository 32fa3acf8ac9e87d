// What the rooms of the platform ask of the program's ending, which the process room keeps
// (process/ending.cpp): whether a signal asked the program to end, the main thread's stretches
// outside the game, the end between two of the start-up's loads, whether another thread ends the
// program, and the end at once of a program whose display has gone. The process gives the answers
// as the program starts (program_ending::SetAnswers); until then no ending is under way, and each
// answers as it would then.
#pragma once

// True once a signal has asked the program to end. From then on no message box is shown: what it
// would say goes to standard error, and nobody is waited for.
bool EndingBySignal();

// A stretch in which the main thread changes nothing that the end hooks save: it waits on the
// display or a message box, or loads the start-up's pictures and sounds. As one begins, what the
// end hooks would save is made ready (process/end_saves.h). A signal that ends the program and
// finds the main thread still inside one after the watch's bound, waiting there without working
// (a display that does not answer, a disk that does not), has those files written by the watch,
// and the main thread kept out of the game should it come back; one that works on ends the game
// itself. In a stretch that `endsAtOnce` (the start-up's loads, with no screen to answer a close)
// the main thread's next poll of the system's events ends the program, with the options saved.
// Only the main thread's stretches count; they nest. Nothing happens in headless runs.
class OutsideTheGame {
 public:
  explicit OutsideTheGame(bool endsAtOnce = false);
  ~OutsideTheGame();
  OutsideTheGame(const OutsideTheGame&) = delete;
  OutsideTheGame& operator=(const OutsideTheGame&) = delete;

 private:
  bool counted_ = false;
  bool endsAtOnce_ = false;
};

// Called before each picture, sound or font file is opened: between two steps of the start-up's
// loads (a stretch that `endsAtOnce`), a signal that asked the program to end ends it here, on
// the main thread, with the options saved. Anywhere else it does nothing.
void EndIfAskedWhileLoading();

namespace program_ending {

// True while another thread than the main thread ends the program (the ending's watch or bound):
// the main thread may be stuck inside a call to the display, which nothing asks anything then.
bool EndedElsewhere();
// Ends the program at once, where its library's teardown could not run (the display has gone,
// and the objects it would destroy would talk to it again): the end hooks run, their saves reach
// the disk, "Mirethorn " and `what` are said on standard error with how each file handed over to
// the saver stands, and the process exits with 0 only when every one reached the disk, else with
// the failure status. Without the process's answer it exits with the failure status. Null
// `what`: the display went because the ending shut its connection itself
// (game_window::CloseDisplayForTheEnd), and the ending goes on as it was told to.
[[noreturn]] void EndAtOnce(const char* what);

// True once the game has been told to end (a close, Exit, a signal, a lost display): a wait from
// then on is the ending's, and the game does not go on after it.
bool Underway();

// The process's answers (each null: as before any ending).
struct Answers {
  bool (*endingBySignal)() = nullptr;
  // A stretch outside the game begins (true: it counts, and its end is told) and ends.
  bool (*enterOutside)(bool endsAtOnce) = nullptr;
  void (*leaveOutside)(bool endsAtOnce) = nullptr;
  void (*endIfAskedWhileLoading)() = nullptr;
  bool (*endedElsewhere)() = nullptr;
  void (*endAtOnce)(const char* what) = nullptr;
  bool (*underway)() = nullptr;
};
void SetAnswers(const Answers& answers);

}  // namespace program_ending
