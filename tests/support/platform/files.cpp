/*
 * Reads and writes whole files in binary mode, and scopes directory state to an object's lifetime.
 * TempDir makes a unique directory under /tmp with mkdtemp and removes it recursively when
 * destroyed. InDirectory switches the working directory and restores the previous one when
 * destroyed. Both destructors use the error_code overloads, so a failure there is swallowed rather
 * than thrown.
 */
#include "support/platform/files.h"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened yields nothing from its buffer, so the result is an empty string
  // rather than an error.
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

namespace {

std::string MakeTempDir(const std::string& prefix) {
  std::string name = "/tmp/" + prefix + "_XXXXXX";
  // mkdtemp rewrites the six X's in place inside name, which is why name.data() is passed; on
  // failure the errno is thrown with the template for context.
  if (!mkdtemp(name.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + name);
  return name;
}

}  // namespace

TempDir::TempDir(const std::string& prefix) : path(MakeTempDir(prefix)) {}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// before_ is taken in the initializer list, before the switch, so the destructor returns to the
// directory in use when this was made.
InDirectory::InDirectory(const std::string& dir) : before_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

InDirectory::~InDirectory() {
  std::error_code ignored;
  std::filesystem::current_path(before_, ignored);
}
