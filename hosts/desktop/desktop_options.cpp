/*
 * Turns the command line into DesktopOptions and works out how long a scripted run lasts.
 * parseOptions lets host::parseHostOptions walk the arguments and supplies the desktop's own flags
 * through a callback, with number() checking the numeric ones. scriptedFrames is for afterwards,
 * once the script's last frame is known. Bad input is reported as std::invalid_argument. A flag
 * added here also needs its line in kUsage.
 */
#include "hosts/desktop/desktop_options.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace desktop {

const char* const kUsage =
    "usage: quindrel-desktop [--root DIR] [--scene N|FILE] [--size W H] [--settings FILE]\n"
    "                        [--input FILE] [--frames F] [--dt S] [--screenshot FRAME "
    "FILE.png]...\n"
    "                        [--trace FILE|-] [--watch PATH]... [--on-device] [--timing]\n"
    "                        [--no-vsync] [--whole-frames]\n"
    "  Mouse or touch: the finger. Escape or the mouse's back button: the back key.\n"
    "  Space held: the phone shaken. O: turn the window between portrait and landscape.\n"
    "  With --input or --frames the run steps at 1/60 s (or --dt), writes the screenshots and "
    "exits.\n"
    "  --timing prints the time to the first frame shown, frame times (each frame drawn to\n"
    "  the end, and its parts), the peak memory and the sound queue's figures when the run\n"
    "  ends.\n"
    "  A window that keeps its frame between presents (GLX, vsync off) is drawn again only\n"
    "  where the picture changed; --whole-frames draws and shows every frame whole.\n";

namespace {

// The whole text must be the number: "12x", "+5" and an empty text are refused, as is a value too
// large for T. Both limits are allowed values.
template <class T>
T number(const std::string& flag, const std::string& text, T lowest, T highest) {
    T value{};
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || p != end || value < lowest || value > highest)
        throw std::invalid_argument(flag + ": '" + text + "' is not a number from " +
                                    std::to_string(lowest) + " to " + std::to_string(highest));
    return value;
}

}  // namespace

DesktopOptions parseOptions(const std::vector<std::string>& args) {
    DesktopOptions o;
    // Each value() call takes the flag's next argument, so the calls must follow the order in the
    // usage text.
    host::parseHostOptions(args, o, [&](const std::string& flag, const auto& value) {
        if (flag == "--size") {
            o.width = number<int>(flag, value(), 1, 16384);
            o.height = number<int>(flag, value(), 1, 16384);
        } else if (flag == "--screenshot") {
            Screenshot s;
            s.frame = number<long long>(flag, value(), 1, 100000000);
            s.file = value();
            o.screenshots.push_back(std::move(s));
        } else if (flag == "--timing") {
            o.timing = true;
        } else if (flag == "--no-vsync") {
            o.vsync = false;
        } else if (flag == "--whole-frames") {
            o.wholeFrames = true;
        } else {
            // Tells parseHostOptions that the flag is not one of the desktop's.
            return false;
        }
        return true;
    });
    // Checked after all arguments are read, so --screenshot may stand before --input or --frames.
    // Asking for help is exempt.
    if (!o.help && !o.scripted() && !o.screenshots.empty())
        throw std::invalid_argument("--screenshot needs a scripted run (--input or --frames)");
    return o;
}

long long scriptedFrames(const DesktopOptions& o, long long lastScriptFrame) {
    long long lastShot = 0;
    for (const auto& s : o.screenshots) lastShot = std::max(lastShot, s.frame);
    // A negative count means the length is derived: a script ending at frame 120 and a screenshot
    // at 200 give 201 frames. The extra frame is also where a tap begun in the last script frame
    // lifts.
    if (o.frames < 0) return std::max(lastScriptFrame, lastShot) + 1;
    // With --frames 100 a screenshot at 100 is accepted and one at 101 refused.
    if (lastShot > o.frames)
        throw std::invalid_argument("--screenshot " + std::to_string(lastShot) +
                                    " is after the last frame (--frames " +
                                    std::to_string(o.frames) + ")");
    return o.frames;
}

}  // namespace desktop
