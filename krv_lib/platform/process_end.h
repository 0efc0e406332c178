// How a visit ends. Every ending (normal exit, lost carrier, error report,
// start-up error) finishes by calling EndProcess(), which unwinds to main()
// through an exception so that one place restores the terminal, removes what
// the door left behind and returns exit code 0. Tests catch the same exception
// to observe an ending without losing the test process.
#pragma once

namespace krv {

// Not derived from std::exception on purpose: nothing but the program entry
// (and tests) may catch it.
struct ProcessEnding {};

[[noreturn]] void EndProcess();

}  // namespace krv
