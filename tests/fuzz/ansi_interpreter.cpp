// libFuzzer target: any bytes through the raw console channel's interpreter.
// The first byte picks the text window, so scrolling inside narrow windows
// is explored too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "krv_lib/platform/ansi_interpreter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  krv::LocalScreen screen;
  if (size > 0) {
    int top = 1 + data[0] % 25;
    screen.SetWindow(top, top + (data[0] / 25) % (26 - top));
    ++data;
    --size;
  }
  krv::AnsiInterpreter ansi(screen);
  // Two writes, so a sequence cut in the middle is exercised as well.
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ansi.Write(bytes.substr(0, size / 2));
  ansi.Write(bytes.substr(size / 2));
  if (screen.CursorRow() < 1 || screen.CursorRow() > krv::LocalScreen::kRows || screen.CursorCol() < 1 ||
      screen.CursorCol() > krv::LocalScreen::kCols)
    std::abort();
  return 0;
}
