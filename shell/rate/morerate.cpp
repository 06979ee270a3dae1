/*
 * Counts menu visits in a static counter and plays the rate button's clip when it is due, until
 * the stored key "rateClicked" silences it. rated() opens the store entry and writes that key;
 * RateApp and the menu's prompt both go through it.
 */
#include "shell/rate/morerate.hpp"

#include "engine/app/application.hpp"
#include "engine/storage/settings.hpp"

namespace quindrel {

int morerate::i = 0;

void morerate::onStart() {
    engine::Engine& e = engine();
    // Returns before the count, so visits after rating leave `i` alone.
    if (e.service<engine::Settings>().hasKey("rateClicked")) return;
    if (auto button = e.find("Canvas/top/Rate"))
        rateAnim = button->getComponent<engine::Animation>();
    i += 1;
    if (i > 3) startRoutine(RateUsAnim());
}

void morerate::playReminder() {
    if (rateAnim && rateAnim->findState("rate app anim")) rateAnim->play("rate app anim");
}

engine::Routine morerate::RateUsAnim() {
    playReminder();
    co_await engine::waitSeconds(1.0);
    playReminder();
    // From -2, six further starts are needed to pass 3 again: -1, 0, 1, 2, 3, 4.
    i = -2;
}

void morerate::rated(engine::Engine& e, const std::string& packageName) {
    engine::Application& app = e.service<engine::Application>();
    app.openUrl("market://details?id=" +
                (packageName.empty() ? std::string(app.packageIdentifier()) : packageName));
    e.service<engine::Settings>().setString("rateClicked", "yes");
}

void morerate::RateApp() {
    rated(engine(), packageName);
}

void morerate::MoreApps() {
    engine().service<engine::Application>().openUrl(std::string("market://search?q=pub:") +
                                                    QUINDREL_MORE_APPS_PUBLISHER);
}

}  // namespace quindrel
