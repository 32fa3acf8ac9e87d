// Whether the calling thread mixes: a mixing pass must never wait on the disk, and the media
// files count the reads made from one (files/media_file.cpp), which should be none.
#pragma once

namespace mixing_pass {

// True on a thread while it runs a mixing pass.
bool InMixingPass();

}  // namespace mixing_pass
