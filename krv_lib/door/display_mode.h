#pragma once

namespace krv {

void ChooseDisplayMode();

}  // namespace krv
