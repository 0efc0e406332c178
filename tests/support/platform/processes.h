// For tests that reach outside their own process: a child as another user,
// a job of a sysop's interactive shell, and a clock for real deadlines.
#pragma once

#include <functional>

// Runs `fn` in a child process as a user that file permissions hold back
// (nobody, when the tests run as root); its result, or -1 when the child
// could not become that user or died.
int AsAnotherUser(const std::function<int()>& fn);

// In a child process: makes `tty` the controlling terminal of a new session
// whose leader stands for an interactive shell, and returns in a job of it
// (its own process group, in the terminal's foreground), as a shell with job
// control runs a command line. The shell process waits for the job and ends
// with its status.
void BecomeShellJob(int tty);

// Seconds on a clock that only moves forward, for deadlines and timings of
// real processes (the door's own clock may be pinned or fake).
double MonotonicSeconds();
