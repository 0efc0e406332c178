// Files and directories in tests: whole files in and out, byte for byte,
// and temporary directories that go when the test is done.
#pragma once

#include <filesystem>
#include <string>

// All the bytes of the file at `path`; empty when it is missing or unreadable.
std::string ReadFile(const std::string& path);
// Makes the file at `path` hold exactly `bytes`, creating it when missing.
void WriteFile(const std::string& path, const std::string& bytes);

// A new, empty directory /tmp/<prefix>_XXXXXX, removed with all it holds
// when this goes.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string Path(const std::string& name) const { return path + "/" + name; }

  const std::string path;
};

// Makes `dir` the current directory for as long as this lives; the one
// before comes back after.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir);
  ~InDirectory();
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  std::filesystem::path before_;
};
