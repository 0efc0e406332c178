// For tests that reach outside their own process: a child as another user,
// a job of a sysop's interactive shell, and a clock for real deadlines.
#pragma once

#include <functional>
#include <vector>

// Runs `fn` in a child process as a user that file permissions hold back
// (nobody, when the tests run as root); its result, or -1 when the child
// could not become that user or died.
int AsAnotherUser(const std::function<int()>& fn);

// Runs fn(node) for nodes 0 to count-1, each in a child process, all
// released at the same moment, as nodes of a BBS started together. A node
// stays alive after its fn returns until every node has returned, so what it
// holds (a lock) is held while the others try. Each node's result (0-255)
// in node order; -1 for a node that ended without one.
std::vector<int> RunNodesTogether(int count, const std::function<int(int node)>& fn);

// In a child process: makes `tty` the controlling terminal of a new session
// whose leader stands for an interactive shell, and returns in a job of it
// (its own process group, in the terminal's foreground), as a shell with job
// control runs a command line. The shell process waits for the job and ends
// with its status.
void BecomeShellJob(int tty);

// Seconds on a clock that only moves forward, for deadlines and timings of
// real processes (the door's own clock may be pinned or fake).
double MonotonicSeconds();
