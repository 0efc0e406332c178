/*
 * Collects keys from a Connection until at least count bytes have arrived or one second has
 * passed. While nothing is buffered it polls the line's descriptor for up to 20 ms, rather than
 * spinning. got grows by whatever ReadKey returns, so the result may exceed count.
 */
#include "support/platform/line_keys.h"

#include <poll.h>

#include <chrono>

std::string KeysFromLine(krv::Connection& line, std::size_t count) {
  std::string got;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (got.size() < count && std::chrono::steady_clock::now() < until) {
    if (line.DataWaiting()) {
      got += line.ReadKey();
    } else {
      pollfd p{line.PollFd(), POLLIN, 0};
      poll(&p, 1, 20);
    }
  }
  return got;
}
