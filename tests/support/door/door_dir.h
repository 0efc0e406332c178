// A door directory as a BBS sets one up: the configuration file and the
// drop file a caller comes with. The in-process tests run in one (see
// DoorTest), the door processes of the end-to-end tests in another.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/platform/files.h"

// `lines` each ended by CR LF, as the door's configuration and drop files
// have them.
std::string CrLfLines(const std::vector<std::string>& lines);

// Configuration lines for a caller on stdin/stdout with DOOR.SYS in the door
// directory; `overrides` replaces lines by number (1-13).
std::vector<std::string> StdioConfig(const std::map<int, std::string>& overrides = {});
// A DOOR.SYS for a remote caller with the given name, minutes and colour.
std::string DoorSys(const std::string& name, int minutes, bool colour);

// A door directory in /tmp, removed with all it holds when this goes.
class DoorDir : public TempDir {
 public:
  DoorDir();  // empty
  // With the configuration VEXALORN.CFG of `config_lines`.
  explicit DoorDir(const std::vector<std::string>& config_lines);

  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;
  // A configuration file of `lines` (13, or fewer for a damaged one).
  void WriteConfig(const std::vector<std::string>& lines, const std::string& name = "VEXALORN.CFG") const;
};
