// SIGTERM and SIGINT as a request to end the program, except a signal that
// was ignored when the program started (nohup, a background job of a
// script): that one stays ignored. Each case runs in a child process, since
// the handler's flag stays set once a signal came.
#ifndef _WIN32
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/termination.h"

namespace px {
namespace {

enum Child { kIgnoredStillIgnored = 10, kCaught = 11, kWrong = 12 };

// In the child: `ignored` is ignored before the handlers go in; then both
// signals are sent. The exit status says what happened.
int RunChild(int ignored, int other) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(ignored, SIG_IGN);
    CatchTerminationSignals();
    struct sigaction now {};
    sigaction(ignored, nullptr, &now);
    if (now.sa_handler != SIG_IGN) _exit(kWrong);
    raise(ignored);
    if (TerminationSignalled()) _exit(kWrong);
    raise(other);
    _exit(TerminationSignalled() ? kCaught : kIgnoredStillIgnored);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(Termination, ASignalIgnoredAtStartStaysIgnoredTheOtherIsCaught) {
  const struct {
    int ignored, other;
  } cases[] = {{SIGINT, SIGTERM}, {SIGTERM, SIGINT}};
  for (const auto& c : cases) EXPECT_EQ(RunChild(c.ignored, c.other), kCaught) << c.ignored;
}

}  // namespace
}  // namespace px
#endif
