/*
 * Turns the text of an input script into commands sorted by frame and plays them into a running
 * engine. Parsing checks word counts and numbers up front, so a malformed line is refused before
 * the run begins, while a target that is missing shows only when its frame comes. InputPlayer
 * hooks into two engine feeders: `set` commands are played from the UI feeder and the others from
 * the input feeder, each with its own cursor over the shared list. The first command that throws
 * is kept as the player's error for the host to read; a touch that would land nowhere is only
 * logged as a warning.
 */
#include "hosts/common/input_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "engine/core/file_reader.hpp"

namespace host {

using engine::Vec2;

namespace {

bool parseNumber(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    // "nan" and "inf" parse, but no finger or sensor reads them.
    return ec == std::errc() && p == end && std::isfinite(out);
}

// Whole positive numbers only: "0", "1.5" and "+5" all fail, the last because from_chars takes no
// plus sign. Screen sizes and background lengths go through here too, as they share the lower
// bound of 1.
bool parseFrame(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && out >= 1;
}

void checkNumbers(const std::vector<std::string>& args, std::size_t from, const char* what) {
    for (std::size_t i = from; i < args.size(); ++i) {
        double v;
        if (!parseNumber(args[i], v))
            throw std::invalid_argument(std::string(what) + ": '" + args[i] + "' is not a number");
    }
}

// Splits a command's words into its arguments; object paths may hold spaces, so a path takes
// every word it can. Throws std::invalid_argument with the reason.
std::vector<std::string> arguments(const std::string& verb, const std::vector<std::string>& w) {
    // Words are joined by a single space, so a path whose name holds two spaces in a row cannot be
    // written in a script.
    auto join = [](auto from, auto to) {
        std::string out;
        for (auto it = from; it != to; ++it) out += (out.empty() ? "" : " ") + *it;
        return out;
    };
    auto usage = [](const char* text) {
        return std::invalid_argument(std::string("usage: ") + text);
    };
    auto numbers = [&](std::size_t n, const char* text) {
        if (w.size() != n) throw usage(text);
        checkNumbers(w, 0, verb.c_str());
        return w;
    };
    if (verb == "tap") {
        // The first "via" splits the words: `tap Front Door via UI Camera` gives "Front Door" and
        // "UI Camera". A target path can therefore not contain "via" as a word of its own.
        auto via = std::find(w.begin(), w.end(), "via");
        if (w.empty() || via == w.begin() || (via != w.end() && via + 1 == w.end()))
            throw usage("tap TARGET [via CAMERA]");
        std::vector<std::string> out{join(w.begin(), via)};
        if (via != w.end()) out.push_back(join(via + 1, w.end()));
        return out;
    }
    if (verb == "down") {
        if (w.empty()) throw usage("down TARGET | down X Y");
        double x, y;
        // Two arguments mean a point and one means a target, which is how apply() tells them
        // apart. `down 300 200` is a point, while `down Front Door` becomes the single path "Front
        // Door".
        if (w.size() == 2 && parseNumber(w[0], x) && parseNumber(w[1], y)) return w;
        return {join(w.begin(), w.end())};
    }
    if (verb == "move") return numbers(2, "move X Y");
    if (verb == "accel") return numbers(3, "accel X Y Z");
    if (verb == "up" || verb == "back") {
        if (!w.empty()) throw usage(verb == "up" ? "up" : "back");
        return {};
    }
    if (verb == "click") {
        if (w.empty()) throw usage("click CONTROL");
        return {join(w.begin(), w.end())};
    }
    if (verb == "set") {
        if (w.size() < 2) throw usage("set CONTROL VALUE");
        // The last word is the value and the rest is the path: `set Music Volume 0.5` gives "Music
        // Volume" and "0.5", so a value cannot hold spaces.
        return {join(w.begin(), w.end() - 1), w.back()};
    }
    if (verb == "screen") {
        if (w.size() != 2) throw usage("screen W H");
        // A bound far beyond any screen keeps the size an int and a captured frame allocatable.
        constexpr long long kMaxPixels = 16384;
        for (const auto& s : w) {
            long long v;
            if (!parseFrame(s, v) || v > kMaxPixels)
                throw std::invalid_argument("screen: '" + s + "' is not a size in pixels (1 to " +
                                            std::to_string(kMaxPixels) + ")");
        }
        return w;
    }
    if (verb == "background") {
        long long v;
        if (w.size() != 1 || !parseFrame(w[0], v) || v > kMaxBackgroundFrames)
            throw std::invalid_argument("usage: background FRAMES (1 to " +
                                        std::to_string(kMaxBackgroundFrames) + ")");
        return w;
    }
    throw std::invalid_argument(
        "unknown command '" + verb +
        "' (tap, down, move, up, click, set, back, accel, screen, background)");
}

// The result of the parse is not looked at because arguments() has already accepted the same text.
// Screen sizes pass through as well, and a float holds whole numbers up to 16384 exactly.
float num(const std::string& s) {
    double v = 0;
    parseNumber(s, v);
    return static_cast<float>(v);
}

}  // namespace

std::vector<ScriptCommand> parseInputScriptText(const std::string& text, const std::string& shown) {
    std::vector<ScriptCommand> out;
    // A byte-order mark says the text is UTF-8; it is no part of the first line's frame number.
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    std::istringstream in(text.starts_with(bom) ? text.substr(bom.size()) : text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so that the number in a message matches the line an
        // editor shows.
        ++number;
        // The rest of the line is dropped from the first '#', wherever it stands, so an object
        // path cannot contain one.
        if (std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        // Splitting on white space also swallows the carriage return of a file with Windows line
        // ends.
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            throw std::runtime_error(shown + ":" + std::to_string(number) + ": " + why);
        };
        ScriptCommand c;
        c.line = number;
        if (!parseFrame(w[0], c.frame)) fail("'" + w[0] + "' is not a frame number (1 or more)");
        if (w.size() < 2) fail("a command must follow the frame number");
        c.verb = w[1];
        try {
            c.args = arguments(c.verb, std::vector<std::string>(w.begin() + 2, w.end()));
        } catch (const std::invalid_argument& e) {
            // Rethrown as a runtime_error with file and line in front, the one type callers need
            // to catch for a bad script.
            fail(e.what());
        }
        out.push_back(std::move(c));
    }
    // Lines may stand in any order in the file. The sort must be stable, so that a `down` and a
    // `move` of the same frame are played as written; run() relies on the frame order.
    std::stable_sort(out.begin(), out.end(), [](const ScriptCommand& a, const ScriptCommand& b) {
        return a.frame < b.frame;
    });
    return out;
}

std::vector<ScriptCommand> parseInputScript(const std::string& file) {
    std::string text;
    try {
        text = engine::readFile(file, kMaxInputScriptBytes);
    } catch (const engine::FileReadError& e) {
        throw std::runtime_error(file + ": cannot read the input script: " + e.reason());
    }
    return parseInputScriptText(text, file);
}

InputPlayer::InputPlayer(std::vector<ScriptCommand> commands, std::string file, ScriptWorld world)
    : commands_(std::move(commands)), file_(std::move(file)), world_(std::move(world)) {}

engine::GameObject& InputPlayer::target(engine::Engine& e, const std::string& what) const {
    // `tag:Enemy` looks for an object with the tag "Enemy". Only `tap` and `down` come through
    // here; `click` and `set` take a path.
    engine::Ref<engine::GameObject> r =
        what.starts_with("tag:") ? e.findWithTag(what.substr(4)) : e.find(what);
    if (!r) throw std::runtime_error("no active " + r.what());
    return *r;
}

void InputPlayer::attach(engine::Engine& e) {
    // Both feeders hold a pointer to this player, so it must stay at its address for as long as
    // the engine may call them.
    e.setInputFeeder([this](engine::Engine& eng) { feedInput(eng); });
    e.setUiFeeder([this](engine::Engine& eng) { feedUi(eng); });
}

void InputPlayer::feedInput(engine::Engine& e) {
    // Taps and clicks pressed at the previous feed are lifted before new commands run, so each
    // lasts from one input feed to the next.
    for (const Release& r : releases_) e.input().pointerUp(r.id, r.at);
    releases_.clear();
    run(e, false);
}

void InputPlayer::feedUi(engine::Engine& e) {
    run(e, true);
}

void InputPlayer::run(engine::Engine& e, bool ui) {
    // Commands are in frame order: a cursor skips the past ones once, not every frame.
    std::size_t& cursor = ui ? uiCursor_ : inputCursor_;
    while (cursor < commands_.size() && commands_[cursor].frame < e.frameCount()) ++cursor;
    for (auto it = commands_.begin() + static_cast<long>(cursor);
         it != commands_.end() && it->frame == e.frameCount(); ++it) {
        const ScriptCommand& c = *it;
        // Each pass leaves the other's commands alone. A `set` and a `click` of the same frame
        // thus run in the order of the feeders, not of the file.
        if ((c.verb == "set") != ui) continue;
        try {
            apply(e, c);
        } catch (const std::exception& ex) {
            // Later failures are often consequences of the first, so only that one is kept; the
            // remaining commands are still tried.
            if (error_.empty())
                error_ = file_ + ":" + std::to_string(c.line) + ": frame " +
                         std::to_string(c.frame) + ": " + ex.what();
        }
    }
}

void InputPlayer::apply(engine::Engine& e, const ScriptCommand& c) {
    const auto& a = c.args;
    engine::Input& in = e.input();
    // What no finger could do is not done; the trace says so, once for the command.
    auto refuse = [&](const std::string& why) {
        e.log(file_ + ":" + std::to_string(c.line) + ": " + c.verb + " '" + a[0] +
                  "' does nothing: " + why,
              engine::LogLevel::Warning);
    };
    if (c.verb == "tap") {
        Vec2 at = world_.targetPoint(e, target(e, a[0]), a.size() == 2 ? a[1] : std::string());
        const Vec2 screen = e.screenSize();
        if (!(at.x >= 0 && at.y >= 0 && at.x < screen.x && at.y < screen.y)) {
            refuse("its point (" + std::to_string(static_cast<int>(at.x)) + ", " +
                   std::to_string(static_cast<int>(at.y)) + ") is off the " +
                   std::to_string(static_cast<int>(screen.x)) + "x" +
                   std::to_string(static_cast<int>(screen.y)) + " screen");
            return;
        }
        // A fresh id for each tap keeps several taps in one frame apart from each other.
        int id = nextTapId_++;
        in.pointerDown(id, at);
        releases_.push_back({id, at});
    } else if (c.verb == "down") {
        // kHeldId stands for a single finger, so a second `down` without an `up` first ends the
        // old touch where it last was.
        if (held_) in.pointerUp(kHeldId, heldAt_);
        heldAt_ =
            a.size() == 2 ? Vec2(num(a[0]), num(a[1])) : world_.targetPoint(e, target(e, a[0]), "");
        in.pointerDown(kHeldId, heldAt_);
        held_ = true;
    } else if (c.verb == "move") {
        if (!held_) throw std::runtime_error("move without a touch held (use down first)");
        heldAt_ = Vec2(num(a[0]), num(a[1]));
        in.pointerMove(kHeldId, heldAt_);
    } else if (c.verb == "up") {
        if (!held_) throw std::runtime_error("up without a touch held");
        in.pointerUp(kHeldId, heldAt_);
        held_ = false;
    } else if (c.verb == "click") {
        engine::Ref<engine::GameObject> control = e.find(a[0]);
        if (!control) throw std::runtime_error("no active " + control.what());
        // Asked before the touch test, so an object that is no UI control is an error, whereas a
        // control that is merely out of reach only logs a warning.
        Vec2 at = world_.controlPoint(e, *control);
        if (std::string why = world_.untouchable(e, *control); !why.empty()) {
            refuse("no finger can touch it: " + why);
            return;
        }
        int id = nextTapId_++;
        in.pointerDown(id, at);
        releases_.push_back({id, at});
    } else if (c.verb == "set") {
        engine::Ref<engine::GameObject> control = e.find(a[0]);
        if (!control) throw std::runtime_error("no active " + control.what());
        world_.setControl(e, *control, a[1]);
    } else if (c.verb == "back") {
        in.pressBack();
    } else if (c.verb == "accel") {
        in.setAcceleration({num(a[0]), num(a[1]), num(a[2])});
    } else if (c.verb == "screen") {
        world_.setScreen(e, static_cast<int>(num(a[0])), static_cast<int>(num(a[1])));
    } else if (c.verb == "background") {
        // scriptWorld() leaves this function empty and HostRun::start() fills it in, so a player
        // built without such a host reports an error here. The count was checked when the script
        // was parsed, so stoll() has a valid number to read.
        if (!world_.background) throw std::runtime_error("this run cannot go to the background");
        world_.background(e, std::stoll(a[0]));
    }
}

}  // namespace host
