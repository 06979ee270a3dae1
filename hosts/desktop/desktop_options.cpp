#include "hosts/desktop/desktop_options.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace desktop {

const char* const kUsage =
    "usage: quindrel-desktop [--root DIR] [--scene N|FILE] [--size W H] [--settings FILE]\n"
    "                        [--input FILE] [--frames F] [--screenshot FRAME FILE.png]...\n"
    "                        [--trace FILE|-] [--watch PATH]... [--timing] [--no-vsync]\n"
    "  Mouse or touch: the finger. Escape or the mouse's back button: the back key.\n"
    "  Space held: the phone shaken. O: turn the window between portrait and landscape.\n"
    "  With --input or --frames the run steps at 1/60 s, writes the screenshots and exits.\n"
    "  --timing prints the time to the first frame shown, frame times (each frame drawn to\n"
    "  the end, and its parts), the peak memory and the sound queue's figures when the run\n"
    "  ends.\n";

namespace {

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
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw std::invalid_argument(a + " needs a value");
            return args[++i];
        };
        if (a == "--root")
            o.root = value();
        else if (a == "--scene")
            o.scene = value();
        else if (a == "--size") {
            o.width = number<int>(a, value(), 1, 16384);
            o.height = number<int>(a, value(), 1, 16384);
        } else if (a == "--input")
            o.input = value();
        else if (a == "--frames")
            o.frames = number<long long>(a, value(), 0, 100000000);
        else if (a == "--screenshot") {
            Screenshot s;
            s.frame = number<long long>(a, value(), 1, 100000000);
            s.file = value();
            o.screenshots.push_back(std::move(s));
        } else if (a == "--trace")
            o.trace = value();
        else if (a == "--settings")
            o.settings = value();
        else if (a == "--watch")
            o.watch.push_back(value());
        else if (a == "--timing")
            o.timing = true;
        else if (a == "--no-vsync")
            o.vsync = false;
        else if (a == "-h" || a == "--help")
            o.help = true;
        else
            throw std::invalid_argument("unknown flag '" + a + "'");
    }
    if (!o.scripted() && !o.screenshots.empty())
        throw std::invalid_argument("--screenshot needs a scripted run (--input or --frames)");
    return o;
}

long long scriptedFrames(const DesktopOptions& o, long long lastScriptFrame) {
    long long lastShot = 0;
    for (const auto& s : o.screenshots) lastShot = std::max(lastShot, s.frame);
    if (o.frames < 0) return std::max(lastScriptFrame, lastShot) + 1;
    if (lastShot > o.frames)
        throw std::invalid_argument("--screenshot " + std::to_string(lastShot) +
                                    " is after the last frame (--frames " +
                                    std::to_string(o.frames) + ")");
    return o.frames;
}

}  // namespace desktop
