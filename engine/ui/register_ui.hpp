// Registers the UI component types (canvas, rects, controls, text, image) with their fields.
#pragma once

namespace engine {

class Registry;

/// Canvas, RectTransform, Button, Toggle, Slider, Scrollbar, ScrollRect, Text, Image.
void registerUi(Registry& registry);

}  // namespace engine
