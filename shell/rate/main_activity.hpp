// The first-run time stamp, the mark once a waiting period has passed since it, and the screen's
// auto-rotation set up from the stored rotation option.
#pragma once

#include <ctime>

#include "engine/core/engine.hpp"

namespace quindrel {

class MainActivity : public engine::ScriptComponent {
  public:
    static constexpr std::string_view kType = "MainActivity";

    /// The waiting period in hours (set in the scene).
    int hours = 0;

    /// Logs "ceka se = " and what is left of the waiting period, in stamp units.
    virtual void TimeToUnlock();

    /// The local time `when` as the number yyyyMMddHH.
    static long long stampOf(std::time_t when);
    /// Where the start hook reads the time; tests set another.
    static std::time_t (*clock)();

  protected:
    void onStart() override;

  private:
    // Wide enough that a scene's large `hours` cannot overflow the sum.
    long long date = 0;
    long long expDate = 0;
};

}  // namespace quindrel
