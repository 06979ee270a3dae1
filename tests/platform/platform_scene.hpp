// Test fixture: the platform components in two small scenes of their own build list.
#pragma once

#include <string>
#include <vector>

#include "tests/support/fixture_world.hpp"

namespace platformtest {

constexpr int kMenu = 0;
constexpr int kGun = 1;

struct PlatformScene : testsupport::FixtureWorld {
    explicit PlatformScene(bool onDevice = false)
        : FixtureWorld("tests/platform/fixtures/build.json", onDevice) {}

    /// Each traced Android call as "CALL ARGS-AS-JSON", in order.
    std::vector<std::string> androidCalls() const {
        std::vector<std::string> out;
        for (const auto& j : events("android"))
            out.push_back(j["call"].get<std::string>() + " " + j["args"].dump());
        return out;
    }
};

}  // namespace platformtest
