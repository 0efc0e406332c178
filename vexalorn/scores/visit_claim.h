// The same caller at two nodes at once: the second visit is refused.
//
// A visit claims its caller's name by a lock on one byte of the claim file
// VEXALORN.USE, chosen by the name, and holds it until its process ends, so
// a door that is killed leaves no claim behind. The file itself stays empty.
#pragma once

#include <string>

namespace vl {

std::string ClaimFileName();  // base name + ".USE"

// Claims the caller's name for this visit in multi-node operation (one
// node serves one caller at a time otherwise). False while another door
// holds the claim: the caller is playing there.
bool ClaimCaller();

}  // namespace vl
