/*
 * Compares the current hour stamp with the one stored under "vrmeme" and sets "showed" to 0 once
 * it reaches that stamp plus `hours`. It then applies the stored rotation option to the screen.
 */
#include "shell/rate/main_activity.hpp"

#include "engine/app/screen.hpp"
#include "engine/storage/settings.hpp"

namespace quindrel {

namespace {
std::time_t systemClock() {
    return std::time(nullptr);
}
}  // namespace

std::time_t (*MainActivity::clock)() = systemClock;

long long MainActivity::stampOf(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    // Each part gets its own decimal digits, largest unit first: year 2024, month 3, day 5, hour
    // 14 gives 2024030514.
    return (local.tm_year + 1900) * 1000000LL + (local.tm_mon + 1) * 10000LL +
           local.tm_mday * 100LL + local.tm_hour;
}

void MainActivity::onStart() {
    engine::Settings& settings = engine().service<engine::Settings>();
    date = stampOf(clock());
    expDate = static_cast<long long>(hours) + settings.getInt("vrmeme", 0);
    if (settings.hasKey("vrmeme")) {
        // The second test keeps a "showed" value that already exists from being set back to 0 on
        // later starts.
        if (date >= expDate && !settings.hasKey("showed")) settings.setInt("showed", 0);
    } else {
        // Written just when the key is missing, so the first start's stamp stays.
        settings.setInt("vrmeme", static_cast<int>(date));
    }
    engine::Screen& screen = engine().service<engine::Screen>();
    screen.setAutorotateToLandscapeRight(settings.getInt("screen", 0) == 1);
    screen.setOrientation(engine::ScreenOrientation::AutoRotation);
}

void MainActivity::TimeToUnlock() {
    engine().log("ceka se = " + std::to_string(expDate - date));
}

}  // namespace quindrel
