// libFuzzer: any bytes as a drop file of each format.
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "tests/fuzz/reader_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string broken = reader_properties::CheckDropFileParser(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (!broken.empty()) {
    std::fprintf(stderr, "drop-file reader: %s\n", broken.c_str());
    abort();
  }
  return 0;
}
