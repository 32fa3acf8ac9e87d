// A pipe whose room is taken, for a child's standard error that nobody reads (a launcher, a
// `| less` left unread): a write to it waits until somebody reads, and nobody does. The reading
// end stays open while the pipe lives (a write to a pipe nobody can read fails at once instead).
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace test_support {

struct FullPipe {
  int read = -1, write = -1;  // -1: no pipe could be made

  FullPipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    read = fds[0];
    write = fds[1];
    fcntl(write, F_SETFL, O_NONBLOCK);
    const std::string filler(4096, '.');
    while (::write(write, filler.data(), filler.size()) > 0) {
    }
    fcntl(write, F_SETFL, 0);
  }
  ~FullPipe() {
    if (read >= 0) close(read);
    if (write >= 0) close(write);
  }
  FullPipe(const FullPipe&) = delete;
  FullPipe& operator=(const FullPipe&) = delete;
};

}  // namespace test_support
