/*
 * Builds the menu's cards from the build's scene list at wake, then arranges them in a grid that
 * follows the content's width. Each tick compares that width with the one last laid out, rebuilds
 * the grid on a change and puts the scroll position back. Clicks on a card lead either to a scene
 * load or to its section of the customisation panel.
 */
#include "shell/menu/gun_list.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_loader.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/text.hpp"

namespace quindrel {

void GunList::onWake() {
    const auto& scenes = engine().buildList();
    engine::Ref<GunList> self = refAs(this);
    // Index 0, the menu itself, is left out: a build of five scenes gives four cards, for the
    // indices 1 to 4.
    for (std::size_t i = 1; i < scenes.size(); ++i) {
        const engine::SceneInfo& scene = scenes[i];
        engine::GameObject& item = engine::instantiate(engine(), *entry, &content->gameObject());
        item.setName(scene.name);
        if (auto rect = item.getComponent<engine::RectTransform>()) entries_.push_back(rect);
        if (auto label = item.child("label"))
            label->getComponent<engine::Text>()->setText(scene.title.empty() ? scene.name
                                                                             : scene.title);
        if (auto icon = item.child("icon")) {
            if (scene.iconSprite.empty()) {
                icon->setActive(false);
            } else {
                auto image = icon->getComponent<engine::Image>();
                image->setImage(scene.iconAtlas);
                image->setSprite(scene.iconSprite);
            }
        }
        // The listener holds its own copy of the index, because the loop is long over when the
        // click comes.
        const int index = static_cast<int>(i);
        item.getComponent<engine::Button>()->onClick().addListener([self, index] {
            if (self->loader)
                self->loader->myLoadLevel(index);
            else
                self->engine().loadScene(index);
        });
        if (auto custom = item.child("customise")) {
            bool has = customPanel && customPanel->gameObject().child("guns/" + scene.name);
            custom->setActive(has);
            if (has)
                custom->getComponent<engine::Button>()->onClick().addListener(
                    [self, name = scene.name] { self->Customise(name); });
        }
        // Copies start inactive like their template, so a card is switched on only once it is
        // filled in.
        item.setActive(true);
    }
    layOut();
}

void GunList::onTick() {
    if (!content) {  // its wake has said so already
        leaveTickList();
        return;
    }
    auto scroll = gameObject().getComponent<engine::ScrollRect>();
    if (content->size().x != laidOutWidth_) {
        layOut();
        // The position of the last frame: this frame's already reads the new view against the
        // old grid.
        if (scroll && !std::isnan(position_)) scroll->setNormalizedPosition(1, position_);
    }
    // Read after any new layout, so the next tick has a position that belongs to the current grid.
    if (scroll) position_ = scroll->verticalNormalizedPosition();
}

void GunList::layOut() {
    const float width = content->size().x;
    const float entryWidth = entries_.empty() ? width : entries_.front()->size().x;
    // A small gap between cards side by side; one column at the least, however narrow the list.
    constexpr float kGap = 20;
    // n cards need n widths but only n - 1 gaps, hence the extra gap added to the width. With a
    // width of 1080 and cards of 500 this is 1100 / 520, so two columns.
    columns_ = entryWidth > 0 ? static_cast<int>((width + kGap) / (entryWidth + kGap)) : 1;
    // The lower bound keeps the divisions below from dividing by zero, even for an empty list.
    columns_ = std::clamp(columns_, 1, std::max(1, static_cast<int>(entries_.size())));
    const float cell = width / static_cast<float>(columns_);
    // Rounds up so that a part-filled last row counts: 7 cards in 3 columns give 9 / 3 = 3 rows.
    const int rows = (static_cast<int>(entries_.size()) + columns_ - 1) / columns_;

    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const int column = static_cast<int>(i) % columns_;
        const int row = static_cast<int>(i) / columns_;
        // Cards sit in the middle of their cells: at a width of 1000 with two columns, x is -250
        // and then 250.
        entries_[i]->setAnchoredPosition(
            {(static_cast<float>(column) + 0.5f) * cell - width / 2, -row * spacing});
    }
    content->setSizeDelta({content->sizeDelta().x, static_cast<float>(rows) * spacing});
    laidOutWidth_ = width;
}

void GunList::Customise(const std::string& name) {
    auto guns = customPanel->gameObject().child("guns");
    for (const auto& section : guns->children()) section->setActive(section->name() == name);
    // Show throws on a panel that is already up, so then only the section changes.
    if (!customPanel->Showing()) customPanel->Show(false, {});
}

void GunList::CloseCustomise() {
    if (customPanel->Showing()) customPanel->Hide(false, {});
}

}  // namespace quindrel
