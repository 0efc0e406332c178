// The two score bulletins the BBS shows other callers: the score card's
// heading and the month's top ten, once with ANSI colours and once plain.
#pragma once

#include <string>
#include <vector>

#include "vexalorn/scores/maintenance.h"
#include "vexalorn/scores/player_file.h"

namespace vl {

struct BulletinTexts {
  std::string ansi;
  std::string plain;
};

// Both files' bytes; `players` in record order (ranked here).
BulletinTexts BuildBulletins(const ChampionRecord& champion, const std::vector<PlayerRecord>& players);

// Writes both bulletins where configuration lines 8 and 9 say (nothing when
// either is empty, or before the first maintenance made a champion file).
void WriteBulletins();

}  // namespace vl
