#include "vexalorn/scores/visit_claim.h"

#include <cstdint>

#include "krv_lib/platform/files.h"
#include "krv_lib/terminal/visit_state.h"
#include "vexalorn/identity.h"
#include "vexalorn/scores/player_file.h"

namespace vl {
namespace {

// Claims are bytes below 2^31, which every lock implementation can address;
// two names meet on one byte about once in two thousand million pairs.
constexpr std::uint64_t kClaimBytes = 0x7fffffff;

// The byte of a name: names that select the same record claim the same one.
std::int64_t ClaimOffset(const NameKey& name) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : name.text()) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return static_cast<std::int64_t>(hash % kClaimBytes);
}

// Open for as long as the visit lasts: the claim is its lock.
krv::DataFile& ClaimFile() {
  static krv::DataFile file;
  return file;
}

}  // namespace

std::string ClaimFileName() { return kIdentity.file_base_name + ".USE"; }

bool ClaimCaller() {
  if (!krv::visit.MultiNode) return true;
  krv::DataFile& file = ClaimFile();
  file = krv::DataFile::Open(ClaimFileName(), krv::OpenMode::kRandom, krv::Share::kRanges);
  if (file.TryLockRange(ClaimOffset(NameKey(krv::visit.UserName)), 1)) return true;
  file.Close();
  return false;
}

}  // namespace vl
