// libFuzzer: any bytes as the configuration file, in a LOCAL game (first
// byte odd) or for a caller with a fixed DOOR.SYS.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/reader_properties.h"
#include "tests/fuzz/settings_properties.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static std::string dir = (std::filesystem::temp_directory_path() / "vl_fuzz_config_XXXXXX").string();
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) abort();
  // Runs end with exit(); a crash keeps the folder, with the files it read.
  std::atexit([] { std::filesystem::remove_all(dir); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  bool local = data[0] & 1;
  std::string config(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string drop_file = "COM1:\r\n2400\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nann\r\n"
                          "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n30\r\nGR\r\n";
  std::string broken = reader_properties::CheckConfigurationReader(config, drop_file, local);
  std::vector<std::string> lines = krv::SplitLines(config);
  if (broken.empty() && lines.size() >= 13)
    broken = settings_properties::CheckGameSettings({lines.begin() + 10, lines.begin() + 13});
  if (!broken.empty()) {
    std::fprintf(stderr, "configuration reader: %s\n", broken.c_str());
    abort();
  }
  return 0;
}
