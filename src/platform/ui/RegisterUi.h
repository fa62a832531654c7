// Registers the UI component types with their authored fields and methods.
#pragma once

namespace eng {

class Registry;
class Resources;

// Canvas, CanvasScaler, RectTransform, Image, CanvasGroup, Text, Slider, Button, LayoutElement,
// HorizontalLayoutGroup, VerticalLayoutGroup, RectMask2D, PageView.
void register_ui(Resources& resources, Registry& registry);

}  // namespace eng
