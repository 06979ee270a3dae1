#include <gtest/gtest.h>
#include "engine/core/engine.hpp"
TEST(Smoke, Builds) { engine::Engine e; e.frame(1.0/60); SUCCEED(); }
