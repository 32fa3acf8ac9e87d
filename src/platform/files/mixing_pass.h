// Whether the calling thread mixes: a mixing pass must never wait on the disk, and the media
// files count the reads made from one (files/media_file.cpp), which should be none. The sound
// room, which mixes, gives the answer as the program starts.
#pragma once

namespace mixing_pass {

// True on a thread while it runs a mixing pass (false while the sound room has given no answer).
bool InMixingPass();
// The sound room's answer to InMixingPass.
void AnswerInMixingPass(bool (*answer)());

}  // namespace mixing_pass
