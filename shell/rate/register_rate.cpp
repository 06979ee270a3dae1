/*
 * Enters both rate components in the registry, binding names to their fields and operations.
 * RateUsAnim and the static counter `i` are left out of it.
 */
#include "shell/rate/register_rate.hpp"

#include "shell/rate/main_activity.hpp"
#include "shell/rate/morerate.hpp"

namespace quindrel {

void registerRate(engine::Registry& r) {
    r.add<morerate>()
        .field("DeveloperName", &morerate::DeveloperName)
        .field("packageName", &morerate::packageName)
        .op("RateApp", &morerate::RateApp)
        .op("MoreApps", &morerate::MoreApps);
    r.add<MainActivity>()
        .field("hours", &MainActivity::hours)
        .op("TimeToUnlock", &MainActivity::TimeToUnlock);
}

}  // namespace quindrel
