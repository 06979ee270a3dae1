// quindrel-soak: every scene of the build list driven by random touches, clicks, control changes,
// back keys, shakes, screen turns and scene loads; reports resident memory, live objects after
// each load and every error the game logged. Exit code 1 when the game logged an error, a frame
// threw, or the live objects after a scene's loads grew.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/ui/scrollbar.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/toggle.hpp"
#include "game/prepare_game.hpp"
#include "hosts/common/host_world.hpp"

namespace {

using engine::Vec2;

// The second field of statm is the resident size in pages. With 4096-byte pages each counts 4 KiB,
// so 5000 pages give 20000. Where the file cannot be opened the result is 0.
long residentKiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Objects and components in the world, the kept ones included.
long liveObjects(const engine::GameObject& o) {
    // One for the object itself, one for each component, then the children: an object with three
    // components and one bare child counts 5.
    long n = 1 + static_cast<long>(o.components().size());
    for (const auto& child : o.children()) n += liveObjects(*child);
    return n;
}
long liveObjects(const engine::Engine& e) {
    long n = 0;
    for (const auto& root : e.roots()) n += liveObjects(*root);
    return n;
}

// What a restless player does, one roll a frame: the input at step 2, control changes at step 4.
class Player {
  public:
    // Input and control changes draw from this one generator, so an added or removed roll shifts
    // all that follow and a seed no longer replays the same run.
    explicit Player(unsigned seed) : rng_(seed) {}

    // Both feeders keep a pointer to this player, so it must stay in place for as long as the
    // engine runs frames.
    void attach(engine::Engine& e) {
        e.setInputFeeder([this](engine::Engine& eng) { input(eng); });
        e.setUiFeeder([this](engine::Engine& eng) { ui(eng); });
    }

    // Tallies by kind of action, printed by main, which also adds "failed sets" to the failures.
    std::map<std::string, long> counts;

  private:
    // The list must not be empty: size() - 1 would wrap round to a huge index. Callers check
    // first.
    template <class T>
    T pick(const std::vector<T>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng_)];
    }
    float uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(rng_);
    }
    // Reaches 20 units past each edge, so some touches land off the screen.
    Vec2 anywhere(const engine::Engine& e) {
        Vec2 s = e.screenSize();
        return {uniform(-20, s.x + 20), uniform(-20, s.y + 20)};
    }
    // Only presses. The matching lift waits in releases_ until the next input step, so a tap spans
    // two frames.
    void tapAt(engine::Engine& e, Vec2 at) {
        int id = nextId_++;
        e.input().pointerDown(id, at);
        releases_.push_back({id, at});
    }

    void input(engine::Engine& e) {
        // Lifts the fingers of the previous frame before anything new is rolled.
        for (const auto& [id, at] : releases_) e.input().pointerUp(id, at);
        releases_.clear();
        // A shake sets 20, which gives 19 frames of random acceleration. The step that reaches 0
        // puts back the resting value, without which the device would stay tilted.
        if (shake_ > 0 && --shake_ == 0) e.input().setAcceleration({0, -1, 0});
        if (shake_ > 0) e.input().setAcceleration({uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)});
        // One roll in 1000 picks at most one action: 40 each for a touch anywhere, on a collider
        // and on a control, 20 for the drag, 5 for back, 3 each for a shake and a screen turn. The
        // other 849 do nothing.
        int roll = std::uniform_int_distribution<int>(0, 999)(rng_);
        try {
            if (roll < 40) {
                tapAt(e, anywhere(e));
                ++counts["touches"];
            } else if (roll < 80) {
                auto colliders = e.findComponents<engine::Collider>();
                if (colliders.empty()) return;
                // The point is worked out before the press and the count, so a target that throws
                // leaves no finger down and shows up only as "refused".
                tapAt(e, world_.targetPoint(e, pick(colliders)->gameObject(), ""));
                ++counts["touches"];
            } else if (roll < 120) {
                auto controls = e.findComponents<engine::Selectable>();
                if (controls.empty()) return;
                engine::GameObject& control = pick(controls)->gameObject();
                tapAt(e, world_.controlPoint(e, control));
                ++counts["clicks"];
            } else if (roll < 140) {
                // A finger held and dragged; it lifts on a later roll.
                if (!held_) {
                    // With no finger down, any roll from 120 to 139 starts the drag. Once it is
                    // down, 120 to 134 move it and 135 to 139 lift it.
                    heldAt_ = anywhere(e);
                    e.input().pointerDown(kHeld, heldAt_);
                    held_ = true;
                } else if (roll < 135) {
                    // Not clamped, so a long drag can wander off the screen.
                    heldAt_ += Vec2(uniform(-80, 80), uniform(-80, 80));
                    e.input().pointerMove(kHeld, heldAt_);
                } else {
                    e.input().pointerUp(kHeld, heldAt_);
                    held_ = false;
                }
                ++counts["drags"];
            } else if (roll < 145) {
                e.input().pressBack();
                ++counts["backs"];
            } else if (roll < 148) {
                shake_ = 20;
                ++counts["shakes"];
            } else if (roll < 151) {
                const Vec2 sizes[] = {{1080, 1920}, {1920, 1080}, {720, 1280},
                                      {2560, 1080}, {1536, 2048}, {2048, 1536}};
                Vec2 s = pick(std::vector<Vec2>(std::begin(sizes), std::end(sizes)));
                world_.setScreen(e, static_cast<int>(s.x), static_cast<int>(s.y));
                ++counts["screen turns"];
            }
        } catch (const std::exception&) {
            ++counts["refused"];  // a target with no collider or rect, as a script would be told
        }
    }

    // Acts on about 3 frames in 100, independently of what the input step rolled.
    void ui(engine::Engine& e) {
        if (std::uniform_int_distribution<int>(0, 999)(rng_) >= 30) return;
        std::vector<engine::GameObject*> controls;
        // Keeps only the controls that hold a value to set: a toggle, a slider or a scrollbar.
        for (const auto& c : e.findComponents<engine::Selectable>())
            if (c->gameObject().getComponent<engine::Toggle>() ||
                c->gameObject().getComponent<engine::Slider>() ||
                c->gameObject().getComponent<engine::Scrollbar>())
                controls.push_back(&c->gameObject());
        if (controls.empty()) return;
        engine::GameObject& control = *pick(controls);
        std::string value;
        if (control.getComponent<engine::Toggle>())
            value = uniform(0, 1) < 0.5f ? "true" : "false";
        else
            value = std::to_string(uniform(-0.2f, 1.2f));
        try {
            world_.setControl(e, control, value);
            ++counts["sets"];
        } catch (const std::exception& ex) {
            std::cerr << "soak: set " << control.path() << " " << value << ": " << ex.what()
                      << "\n";
            // Unlike a refused tap, a control that cannot be set makes the whole run fail.
            ++counts["failed sets"];
        }
    }

    std::mt19937 rng_;
    host::ScriptWorld world_ = host::scriptWorld();
    std::vector<std::pair<int, Vec2>> releases_;
    // Counts up from 100 so that a tap never shares an id with the held finger, kHeld.
    int nextId_ = 100;
    static constexpr int kHeld = 1;
    // Knows nothing of scene loads: a finger held when the scene changes stays down into the next
    // one.
    bool held_ = false;
    Vec2 heldAt_{0, 0};
    int shake_ = 0;
};

struct SceneFigures {
    long frames = 0;
    // One entry for each frame that began with a load under way, in order.
    std::vector<long> liveAfterLoads;
};

// Exit code 2 keeps a wrong command line apart from a failed run, which gives 1.
[[noreturn]] void usage() {
    std::cerr << "usage: quindrel-soak --root DIR [--frames N] [--seed S]\n";
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::string root;
    long frames = 20000;
    unsigned seed = std::random_device{}();
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        // Each flag takes a value, so a flag in last place is an error.
        if (i + 1 >= argc) usage();
        if (flag == "--root")
            root = argv[++i];
        else if (flag == "--frames")
            frames = std::atol(argv[++i]);
        else if (flag == "--seed")
            seed = static_cast<unsigned>(std::atol(argv[++i]));
        else
            usage();
    }
    // atol turns text that is no number into 0, so "--frames abc" ends here too.
    if (root.empty() || frames < 1) usage();

    // The process id keeps the settings files of runs side by side apart.
    std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("quindrel-soak-" + std::to_string(getpid()));
    std::filesystem::create_directories(scratch);
    int failures = 0;
    {
        // This block ends the engine's life before the scratch folder with its settings file is
        // removed.
        engine::Engine e;
        std::ostringstream log, trace;
        e.setLogOutput(&log);
        // The game's answers (sounds, clips, settings, ...), counted to show the input reaches it.
        e.trace().setOutput(&trace);
        std::map<std::string, long> answers;
        e.setAssetRoot(root);
        std::vector<engine::SceneInfo> scenes = quindrel::prepareGame(e, root);
        host::installServices(e, (scratch / "settings.db").string(), false);
        Player player(seed);
        player.attach(e);
        // Scene loads and frame times have their own generator, so they do not depend on how many
        // rolls the player used.
        std::mt19937 loads(seed + 1);
        std::map<int, SceneFigures> figures;
        std::map<std::string, int> errors;  // error lines, with how often each came
        long residentStart = -1;
        // 20000 frames over 30 scenes give 666 each, and the last visit takes the remaining 686.
        // With fewer frames than scenes each earlier visit still gets one frame and the last gets
        // none.
        const long perScene = std::max(1L, frames / static_cast<long>(scenes.size()));

        std::vector<long> residentTenths;
        for (std::size_t visit = 0; visit < scenes.size(); ++visit) {
            e.loadScene(static_cast<int>(visit));
            long last = visit + 1 == scenes.size() ? frames - perScene * static_cast<long>(visit)
                                                   : perScene;
            for (long f = 0; f < last; ++f) {
                // For 20000 frames this samples every 2000. The max keeps the divisor at 1 or more
                // when there are fewer than ten frames.
                if (e.frameCount() % std::max(1L, frames / 10) == 0 && e.frameCount() > 0)
                    residentTenths.push_back(residentKiB() / 1024);
                // Now and then the player leaves for another scene, or reloads this one.
                if (std::uniform_int_distribution<int>(0, 599)(loads) == 0)
                    e.loadScene(std::uniform_int_distribution<int>(
                        0, static_cast<int>(scenes.size()) - 1)(loads));
                // Asked before the frame, because the frame can finish the load and the answer
                // afterwards would miss it.
                bool loading = e.isLoadingScene();
                try {
                    // Mostly a steady 60 Hz; now and then a hitch up to the hosts' 0.1 s cap.
                    int hitch = std::uniform_int_distribution<int>(0, 99)(loads);
                    e.frame(hitch == 0   ? std::uniform_real_distribution<double>(0.02, 0.1)(loads)
                            : hitch == 1 ? 0.001
                                         : 1.0 / 60);
                } catch (const std::exception& ex) {
                    std::cerr << "soak: frame " << e.frameCount() << " threw: " << ex.what()
                              << "\n";
                    // The run goes on after a frame that threw, so one bad frame does not hide
                    // later ones.
                    ++failures;
                }
                // Looked up after the frame and by the engine's own index, since random loads make
                // the current scene differ from the visit.
                SceneFigures& here = figures[e.sceneIndex()];
                ++here.frames;
                if (loading) here.liveAfterLoads.push_back(liveObjects(e));
                // -1 means not measured yet, so only the first frame sets the starting figure.
                if (residentStart < 0) residentStart = residentKiB();
                const std::string traced = trace.str();
                for (std::size_t at = traced.find("\"event\":\""); at != std::string::npos;
                     at = traced.find("\"event\":\"", at + 1)) {
                    // The marker is 9 characters long, so the event's name starts at at + 9 and
                    // runs to the next quote.
                    std::size_t from = at + 9, to = traced.find('"', from);
                    ++answers[traced.substr(from, to - from)];
                }
                // Emptied after each frame: otherwise the same events would be counted again and
                // the text itself would swell the memory being measured.
                trace.str("");
                if (!log.str().empty()) {
                    std::istringstream lines(log.str());
                    for (std::string line; std::getline(lines, line);)
                        if (line.rfind("[error]", 0) == 0) ++errors[line];
                    log.str("");
                }
            }
        }
        long residentEnd = residentKiB();

        std::cout << "soak: seed " << seed << ", " << e.frameCount() << " frames\n";
        for (const auto& [index, fig] : figures) {
            // The index may lie outside the list, for instance when no scene is loaded.
            std::string name = index >= 0 && index < static_cast<int>(scenes.size())
                                   ? scenes[static_cast<std::size_t>(index)].name
                                   : "(none)";
            std::cout << "  scene " << index << " " << name << ": " << fig.frames << " frames, "
                      << fig.liveAfterLoads.size() << " loads, live objects after each:";
            // Runs of equal counts: "189 x999" for 999 loads that each left 189.
            for (std::size_t i = 0; i < fig.liveAfterLoads.size();) {
                std::size_t j = i;
                while (j < fig.liveAfterLoads.size() &&
                       fig.liveAfterLoads[j] == fig.liveAfterLoads[i])
                    ++j;
                std::cout << " " << fig.liveAfterLoads[i] << " x" << (j - i);
                i = j;
            }
            std::cout << "\n";
            // The first visit may make what is kept across loads; later loads must not add to it.
            // A leak raises the floor: the fewest objects after any later load. (A message shown
            // for two seconds across a load, as a toast is, lifts single counts, not the floor.)
            const auto& live = fig.liveAfterLoads;
            // Counts of 190, 189, 189, 195, 196, 197 split at 3: the first is skipped, the earlier
            // floor is 189 and the later one 195, so growth is reported. With 189, 191, 189 in the
            // later half both floors are 189 and nothing is.
            if (live.size() > 2 &&
                *std::min_element(live.begin() + static_cast<long>(live.size() / 2), live.end()) >
                    *std::min_element(live.begin() + 1,
                                      live.begin() + static_cast<long>(live.size() / 2))) {
                std::cout << "  scene " << index << ": live objects grow with loads\n";
                ++failures;
            }
        }
        std::cout << "  player:";
        for (const auto& [what, n] : player.counts) std::cout << " " << what << " " << n << ",";
        std::cout << "\n  the game's answers:";
        for (const auto& [what, n] : answers) std::cout << " " << what << " " << n << ",";
        std::cout << "\n  resident memory (MiB): " << residentStart / 1024
                  << " after the first frame, at each tenth:";
        for (long mib : residentTenths) std::cout << " " << mib;
        std::cout << ", " << residentEnd / 1024 << " at the end\n";
        // Comes after the tallies are printed, because operator[] adds a zero entry when no set
        // has failed.
        failures += static_cast<int>(player.counts["failed sets"]);
        // Each distinct error line counts as one failure, however often it was logged.
        for (const auto& [line, n] : errors) {
            std::cout << "  logged " << n << "x: " << line << "\n";
            ++failures;
        }
        // Runs while the player and both output streams still exist, as the engine holds
        // references to them.
        host::shutdown(e);
    }
    std::filesystem::remove_all(scratch);
    return failures == 0 ? 0 : 1;
}
