/*
 * Checks on real files that readFile returns a whole file within a byte limit and refuses others
 * with a stated reason, and that staysInside judges names by where they lead.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/file_reader.hpp"

using engine::readFile;

TEST(ReadFile, RegularFilesUpToTheLimitOnly) {
    auto folder =
        std::filesystem::temp_directory_path() / ("quindrel-read-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string file = (folder / "ten.txt").string();
    std::ofstream(file, std::ios::binary) << std::string("0123456789");
    EXPECT_EQ(readFile(file, 10), "0123456789");
    // The limit is inclusive: the ten-byte file is read with a limit of 10 and refused with 9.
    const struct {
        std::string path;
        std::size_t limit;
        const char* why;
    } refused[] = {
        {file, 9, "larger than the limit of 9 bytes"},
        {"/dev/zero", 1 << 20, "not a regular file"},
        {folder.string(), 1 << 20, "not a regular file"},
        {(folder / "missing").string(), 1 << 20, "cannot open the file"},
    };
    for (const auto& c : refused) {
        try {
            readFile(c.path, c.limit);
            ADD_FAILURE() << c.path << " was read";
        } catch (const engine::FileReadError& e) {
            EXPECT_EQ(e.reason(), c.why) << c.path;
            EXPECT_EQ(std::string(e.what()), "'" + c.path + "': " + c.why);
        }
    }
    std::filesystem::remove_all(folder);
}

// A name may use ".." as long as it does not climb above its start: "a/../b.json" goes one down
// and back up, so it is inside, while "a/../../b.json" climbs one level too far. An empty name
// counts as outside.
TEST(ReadFile, NamesThatStayInsideTheirFolder) {
    const struct {
        const char* name;
        bool inside;
    } cases[] = {
        {"art/a.png", true},    {"a/../b.json", true}, {"./a.json", true},
        {"..", false},          {"../a.json", false},  {"a/../../b.json", false},
        {"/etc/passwd", false}, {"", false},           {"a/./../..", false},
    };
    for (const auto& c : cases) EXPECT_EQ(engine::staysInside(c.name), c.inside) << c.name;
}
