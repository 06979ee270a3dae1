// Test fixture: the shell's components in small scenes of their own build list.
#pragma once

#include "tests/support/fixture_world.hpp"

namespace shelltest {

constexpr int kMenu = 0;
constexpr int kGun = 1;
constexpr int kPlain = 2;

struct ShellScene : testsupport::FixtureWorld {
    ShellScene() : FixtureWorld("tests/shell/fixtures/build.json") {}
};

}  // namespace shelltest
