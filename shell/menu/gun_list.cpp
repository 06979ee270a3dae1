/*
 * Builds the menu's entries from the build list, so a scene added to the build gets its entry
 * without a change here. The listeners hold a handle to this component and either a build index or
 * a scene name. A click then goes to the loader, or to Customise, which picks one section of the
 * shared panel.
 */
#include "shell/menu/gun_list.hpp"

#include "engine/scene/scene_loader.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"

namespace quindrel {

void GunList::onWake() {
    const auto& scenes = engine().buildList();
    engine::Ref<GunList> self = refAs(this);
    float y = 0;
    // Index 0 is the menu itself; starting at 1 keeps i equal to the build index that the click
    // loads.
    for (std::size_t i = 1; i < scenes.size(); ++i) {
        const engine::SceneInfo& scene = scenes[i];
        engine::GameObject& item = engine::instantiate(engine(), *entry, &content->gameObject());
        item.setName(scene.name);
        if (auto rect = item.getComponent<engine::RectTransform>())
            rect->setAnchoredPosition({0, y});
        // Entries run downward: with a spacing of 260 they sit at 0, -260 and -520, and after
        // three of them y is -780, which makes the content 780 high.
        y -= spacing;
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
        const int index = static_cast<int>(i);
        item.getComponent<engine::Button>()->onClick().addListener([self, index] {
            if (self->loader)
                self->loader->myLoadLevel(index);
            else
                self->engine().loadScene(index);
        });
        if (auto custom = item.child("customise")) {
            // Customise uses customPanel without checking it, so its listener is added only when
            // both the panel and the section exist.
            bool has = customPanel && customPanel->gameObject().child("guns/" + scene.name);
            custom->setActive(has);
            if (has)
                custom->getComponent<engine::Button>()->onClick().addListener(
                    [self, name = scene.name] { self->Customise(name); });
        }
        item.setActive(true);
    }
    content->setSizeDelta({content->sizeDelta().x, -y});
}

void GunList::Customise(const std::string& name) {
    auto guns = customPanel->gameObject().child("guns");
    // Switches the matching section on and its siblings off; a name that matches none leaves them
    // all off.
    for (const auto& section : guns->children()) section->setActive(section->name() == name);
    // An open panel is not shown again, so a change of gun only swaps the section.
    if (!customPanel->Showing()) customPanel->Show(false, {});
}

void GunList::CloseCustomise() {
    if (customPanel->Showing()) customPanel->Hide(false, {});
}

}  // namespace quindrel
