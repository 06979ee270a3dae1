// The kinds of UI component, as bits a component carries, so the hit test finds them without casts.
#pragma once

#include <cstdint>

namespace engine {

enum UiKind : std::uint8_t {
    UiKindRect = 1,
    UiKindImage = 2,
    UiKindText = 4,
    UiKindControl = 8,
    UiKindSelectable = 16,
    UiKindScroll = 32,
    UiKindCanvas = 64,
};

}  // namespace engine
