// Every file the engine reads comes through the host's file reader: here one that serves the
// game from a folder that is not on the disk, as a phone's packaged assets are. (Images are read
// by the GL renderer through the same reader; the web page's tests draw from its packs.)
#include "engine/core/file_reader.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/app/headless_app.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/headless_audio.hpp"
#include "engine/storage/memory_settings.hpp"
#include "engine/ui/font.hpp"
#include "game/prepare_game.hpp"
#include "hosts/common/host_world.hpp"
#include "hosts/common/input_script.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

constexpr const char* kPackaged = "/packaged/assets";

// Serves the repository's files under kPackaged and notes every path asked for.
class PackagedReader : public engine::FileReader {
  public:
    std::string read(const std::string& path, std::size_t maxBytes) const override {
        asked.insert(path);
        const std::string prefix = std::string(kPackaged) + "/";
        if (!path.starts_with(prefix)) {
            // The engine's default font is the system's; a phone would package it too.
            if (path.ends_with(".ttf")) return disk.read(path, maxBytes);
            throw engine::FileReadError(path, "not packaged");
        }
        return disk.read(std::string(QUINDREL_ROOT) + "/" + path.substr(prefix.size()), maxBytes);
    }
    mutable std::set<std::string> asked;

  private:
    engine::FileSystemReader disk;
};

TEST(FileReader, SceneFilesTemplatesClipsAnimatorsFontsAndSoundsComeThroughTheHostsReader) {
    engine::Engine e;
    auto& reader = static_cast<PackagedReader&>(
        e.setService<engine::FileReader>(std::make_unique<PackagedReader>()));
    e.setAssetRoot(kPackaged);
    quindrel::prepareGame(e, kPackaged);
    e.setService<engine::Settings>(std::make_unique<engine::MemorySettings>(e));
    e.setService(std::make_unique<engine::AudioMixer>(
        e, std::make_unique<engine::HeadlessAudioBackend>(engine::HeadlessAudioSettings{})));
    testsupport::TempDir data;
    engine::installHeadlessApp(e, {data.path.string(), false});
    e.trace().setRecording(true);
    // A shot plays the gun's sounds; a label's text is measured in its font.
    host::InputPlayer player(host::parseInputScriptText("12 tap parts/trigger", "shot"), "shot",
                             host::scriptWorld());
    player.attach(e);
    e.loadScene(1);
    for (int i = 0; i < 60; ++i) e.frame(1.0 / 60);
    ASSERT_EQ(e.sceneError(), "");
    ASSERT_EQ(player.error(), "");
    engine::FontLibrary::of(e).get(e, "");

    std::map<std::string, int> kinds;
    for (const std::string& path : reader.asked) {
        std::string kind = path.substr(path.rfind('.') + 1);
        if (path.find("/game/scenes/") != std::string::npos) kind = "scene";
        if (path.find("/templates/") != std::string::npos) kind = "template";
        if (path.find("/clips/") != std::string::npos) kind = "clip";
        if (path.find("/animators/") != std::string::npos) kind = "animator";
        ++kinds[kind];
    }
    std::string seen;
    for (const std::string& path : reader.asked) seen += path + "\n";
    for (const char* kind : {"scene", "template", "clip", "animator", "ttf", "wav"})
        EXPECT_GT(kinds[kind], 0) << "no " << kind << " file came through the reader:\n" << seen;
}

TEST(FileReader, TheFileSystemReadsRegularFilesOnly) {
    engine::FileSystemReader disk;
    EXPECT_EQ(disk.read(std::string(QUINDREL_ROOT) + "/game/scenes/build.json", 1 << 20).front(),
              '[');
    for (const std::string& path : {std::string("/dev/zero"), std::string(QUINDREL_ROOT),
                                    std::string(QUINDREL_ROOT) + "/no such file"}) {
        try {
            disk.read(path, 1 << 20);
            ADD_FAILURE() << "read " << path;
        } catch (const engine::FileReadError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
}

}  // namespace
