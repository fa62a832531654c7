/*
 * Ties the names used in authored data to members and methods of the UI components, and adds a
 * loader for phrase sheets. Field entries are pointers to members, so a value written through one
 * bypasses the setters; whatever a setter does besides storing has to happen elsewhere, such as in
 * awake() or the layout pass. The linear layout groups share one helper because their fields sit
 * in a common base.
 */
#include "platform/ui/RegisterUi.h"

#include <fstream>
#include <sstream>

#include "platform/data/Registry.h"
#include "platform/data/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/PageDots.h"
#include "platform/ui/PageView.h"
#include "platform/ui/PhraseTable.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace eng {
namespace {

// The fields live on the shared base; the registry wants members of the registered type itself.
template <class G>
void add_linear_group(Registry& registry, std::string name) {
  using B = LinearLayoutGroup;
  // &B::spacing_ has the type float LinearLayoutGroup::*, which does not name G; the cast turns it
  // into float G::*. That conversion is legal only while LinearLayoutGroup is an unambiguous,
  // non-virtual base of G and the members are accessible.
  registry.add<G>(std::move(name))
      .field("padding", static_cast<RectOffset G::*>(&B::padding_))
      .field("spacing", static_cast<float G::*>(&B::spacing_))
      .field("childAlignment", static_cast<TextAnchor G::*>(&B::child_alignment_))
      .field("childControlWidth", static_cast<bool G::*>(&B::child_control_width_))
      .field("childControlHeight", static_cast<bool G::*>(&B::child_control_height_))
      .field("childForceExpandWidth", static_cast<bool G::*>(&B::child_force_expand_width_))
      .field("childForceExpandHeight", static_cast<bool G::*>(&B::child_force_expand_height_))
      .field("reverseArrangement", static_cast<bool G::*>(&B::reverse_arrangement_));
}

// A phrase sheet as an asset, so that validation reads every file of the phrases folder.
struct PhraseSheetAsset : Asset {
  PhraseSheet sheet;
};

}  // namespace

// The strings are the contract with the data: a member can be renamed freely, but a changed string
// no longer matches what the data says.
void register_ui(Resources& resources, Registry& registry) {
  resources.register_kind(
      "phrases", {".json"},
      [](Resources&, const std::filesystem::path& file, std::string_view, LoadError& error) -> std::shared_ptr<Asset> {
        // Binary mode hands the parser the bytes unchanged. A file that can't be opened yields an
        // empty string, which goes to the parser too.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<LoadError> problems;
        auto sheet = parse_phrase_sheet(text.str(), error.file, problems);
        if (!problems.empty()) {
          // The loader can return only one error, so the first problem stands for the rest: three
          // problems give its message plus " (and 2 more)". Moving the first one out leaves the
          // vector's size unchanged.
          error = std::move(problems.front());
          if (problems.size() > 1) error.message += " (and " + std::to_string(problems.size() - 1) + " more)";
          return nullptr;
        }
        auto asset = std::make_shared<PhraseSheetAsset>();
        // Relies on parse_phrase_sheet returning a sheet whenever it reports no problem.
        asset->sheet = std::move(*sheet);
        return asset;
      },
      "Phrases");
  // The UI walk reads sortingOrder on a root canvas, and on a nested one only with
  // overrideSorting; it reads renderMode from the root canvas alone.
  registry.add<Canvas>("Canvas")
      .field("sortingOrder", &Canvas::sorting_order_)
      .field("overrideSorting", &Canvas::override_sorting_)
      .field("renderMode", &Canvas::render_mode_)
      .method("setSortingOrder", &Canvas::set_sorting_order);

  registry.add<CanvasScaler>("CanvasScaler")
      .field("referenceResolution", &CanvasScaler::reference_resolution_)
      .field("matchWidthOrHeight", &CanvasScaler::match_width_or_height_)
      .field("referencePixelsPerUnit", &CanvasScaler::reference_pixels_per_unit_)
      .method("setMatchWidthOrHeight", &CanvasScaler::set_match_width_or_height);

  // anchoredPosition is stored without touching the node's transform; sync_transform reconciles
  // the two at the next layout pass. On a root canvas that pass also overwrites the anchors, pivot
  // and size delta.
  registry.add<RectTransform>("RectTransform")
      .field("anchorMin", &RectTransform::anchor_min_)
      .field("anchorMax", &RectTransform::anchor_max_)
      .field("anchoredPosition", &RectTransform::anchored_position_)
      .field("sizeDelta", &RectTransform::size_delta_)
      .field("pivot", &RectTransform::pivot_)
      .method("setAnchoredPosition", &RectTransform::set_anchored_position);

  registry.add<Image>("Image")
      .field("color", &Image::color_)
      .field("sprite", &Image::sprite_)
      .field("fillAmount", &Image::fill_amount_)
      .field("raycastTarget", &Image::raycast_target_)
      .field("imageType", &Image::image_type_)  // "type" names the component itself
      .field("fillMethod", &Image::fill_method_)
      .field("fillOrigin", &Image::fill_origin_)
      .field("fillClockwise", &Image::fill_clockwise_)
      .field("preserveAspect", &Image::preserve_aspect_)
      .method("setNativeSize", &Image::set_native_size)
      .method("setFillAmount", &Image::set_fill_amount)
      .method("setAlpha", &Image::set_alpha);

  // Nested groups combine: alphas of 0.5 and 0.5 give 0.25, and one group with blocksRaycasts off
  // lets the pointer through everything below it, unless a lower group sets ignoreParentGroups.
  registry.add<CanvasGroup>("CanvasGroup")
      .field("alpha", &CanvasGroup::alpha_)
      .field("interactable", &CanvasGroup::interactable_)
      .field("blocksRaycasts", &CanvasGroup::blocks_raycasts_)
      .field("ignoreParentGroups", &CanvasGroup::ignore_parent_groups_)
      .method("setAlpha", &CanvasGroup::set_alpha);

  // Writing the text field leaves the phrase in place, unlike setText, so with a non-empty phrase
  // awake() still replaces the text by the translation and uses it only as the fallback.
  registry.add<Text>("Text")
      .field("text", &Text::text_)
      .field("phrase", &Text::phrase_)
      .field("fontSize", &Text::font_size_)
      .field("color", &Text::color_)
      .field("alignment", &Text::alignment_)
      .field("richText", &Text::rich_text_)
      .field("raycastTarget", &Text::raycast_target_)
      .method("setText", &Text::set_text);

  // The value field is stored unclamped and without notifying, and awake() then moves the fill to
  // it; setValue clamps and notifies.
  registry.add<Slider>("Slider")
      .field("minValue", &Slider::min_value_)
      .field("maxValue", &Slider::max_value_)
      .field("value", &Slider::value_)
      .field("wholeNumbers", &Slider::whole_numbers_)
      .field("interactable", &Slider::interactable_)
      .field("fillRect", &Slider::fill_rect_)
      .field("onValueChanged", &Slider::on_value_changed_)
      .method("setValue", &Slider::set_value);

  registry.add<Button>("Button")
      .field("interactable", &Button::interactable_)
      .field("onClick", &Button::on_click_)
      .method("click", &Button::click)
      .method("setInteractable", &Button::set_interactable);

  registry.add<LayoutElement>("LayoutElement")
      .field("minWidth", &LayoutElement::min_width_)
      .field("minHeight", &LayoutElement::min_height_)
      .field("preferredWidth", &LayoutElement::preferred_width_)
      .field("preferredHeight", &LayoutElement::preferred_height_)
      .field("flexibleWidth", &LayoutElement::flexible_width_)
      .field("flexibleHeight", &LayoutElement::flexible_height_)
      .field("ignoreLayout", &LayoutElement::ignore_layout_);

  // A field added to LinearLayoutGroup needs one entry in the helper to reach both types; a field
  // of only one direction can't go through it.
  add_linear_group<HorizontalLayoutGroup>(registry, "HorizontalLayoutGroup");
  add_linear_group<VerticalLayoutGroup>(registry, "VerticalLayoutGroup");

  // Has no fields to author: the clip is the node's own rectangle, and the enabled state switches
  // it.
  registry.add<RectMask2D>("RectMask2D");

  registry.add<PageView>("PageView")
      .field("content", &PageView::content_)
      .field("wrapAround", &PageView::wrap_around_)
      .field("smoothTime", &PageView::smooth_time_)
      .field("swipeFraction", &PageView::swipe_fraction_)
      .field("fastSwipeSpeed", &PageView::fast_swipe_speed_)
      .field("onRelease", &PageView::on_release_)
      .method("snapToIndex", &PageView::snap_to_index)
      .method("startLerping", &PageView::start_lerping);

  registry.add<PageDots>("PageDots")
      .field("pageView", &PageDots::page_view_)
      .field("sprite", &PageDots::sprite_)
      .field("dotSize", &PageDots::dot_size_)
      .field("currentSize", &PageDots::current_size_)
      .field("spacing", &PageDots::spacing_)
      .field("color", &PageDots::color_)
      .field("currentColor", &PageDots::current_color_);
}

}  // namespace eng
