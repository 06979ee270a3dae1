/*
 * Brings an engine to the point where it can build the game's scenes. prepareGame() works in a
 * fixed order: the build list is read before anything is set on the engine, then a registry is
 * installed and filled by registerAll(), and the scene loader goes in last. Engine and game
 * component types end up in the same registry, which is where a scene's component names are looked
 * up.
 */
#include "game/prepare_game.hpp"

#include <memory>

#include "controls/customisation/register_customisation.hpp"
#include "controls/register_controls.hpp"
#include "engine/animation/register_animation.hpp"
#include "engine/audio/register_audio.hpp"
#include "engine/effects/register_effects.hpp"
#include "engine/physics/register_physics.hpp"
#include "engine/render/register_render.hpp"
#include "engine/scene/registry.hpp"
#include "engine/scene/scene_loader.hpp"
#include "engine/ui/register_ui.hpp"
#include "platform/register_platform.hpp"
#include "shell/loading/register_loading.hpp"
#include "shell/rate/register_rate.hpp"
#include "shell/register_shell.hpp"
#include "weapons/gadgets/register_gadgets.hpp"
#include "weapons/launcher/register_launcher.hpp"
#include "weapons/pistol/register_pistol.hpp"
#include "weapons/pump/register_pump.hpp"
#include "weapons/revolver/register_revolver.hpp"
#include "weapons/two_barrel/register_two_barrel.hpp"
#include "weapons/zoom/register_zoom.hpp"

namespace quindrel {

namespace {

// Every component type a scene file may name: the engine's and the game's.
void registerAll(engine::Registry& registry) {
    engine::registerPhysics(registry);
    engine::registerRender(registry);
    engine::registerEffects(registry);
    engine::registerAnimation(registry);
    engine::registerAudio(registry);
    engine::registerUi(registry);
    registerRevolver(registry);
    registerZoom(registry);
    registerLauncher(registry);
    registerTwoBarrel(registry);
    registerPistol(registry);
    registerPump(registry);
    registerGadgets(registry);
    registerControls(registry);
    registerCustomisation(registry);
    registerShell(registry);
    registerLoading(registry);
    registerRate(registry);
    registerPlatform(registry);
}

}  // namespace

std::vector<engine::SceneInfo> prepareGame(engine::Engine& e, const std::string& root) {
    // A throw here leaves the engine without a build list, registry or scene loader from this
    // call.
    std::vector<engine::SceneInfo> buildList =
        engine::readBuildList(engine::fileReader(e), root + "/game/scenes/build.json");
    e.setBuildList(buildList);
    // The engine takes ownership of the registry and hands back a reference, so the types are
    // added to the very object that service<engine::Registry>() gives out later.
    registerAll(e.setService(std::make_unique<engine::Registry>()));
    engine::installSceneLoader(e, "game/scenes");
    return buildList;
}

}  // namespace quindrel
