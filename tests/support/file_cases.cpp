/*
 * Runs a file case in its temporary folder and compares everything the program leaves there with
 * the table row. It also computes, from a picture's bytes, the plane and RAW files that a
 * converter is expected to write.
 */
#include "tests/support/file_cases.h"

#include <filesystem>

namespace testing_support {

void PrintTo(const file_case& c, std::ostream* os)
{
    *os << c.title;
}

void file_case_test::run_case(const std::string& program)
{
    const file_case& c = GetParam();
    for (const std::string& folder : c.folders) std::filesystem::create_directories(path(folder));
    for (const auto& [name, content] : c.inputs) {
        std::filesystem::create_directories(path(name).parent_path());
        put(name, content);
    }
    // Links come after the inputs because a hard link needs a target that exists.
    for (const link& made : c.links) {
        if (made.hard) {
            std::filesystem::create_hard_link(path(made.target), path(made.name));
        } else {
            // The target is stored as written, so a relative one is resolved from the link's own
            // folder.
            std::filesystem::create_symlink(made.target, path(made.name));
        }
    }
    expect_run(run(program, c.args), c.err, c.out);
    for (const auto& [name, content] : c.inputs)
        EXPECT_EQ(get(name), content) << "input " << name << " changed";
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
        // is_regular_file() follows links, so a dangling one is counted only through is_symlink().
        // A link to a file meets both tests but still adds 1.
        entries += entry.is_regular_file() || entry.is_symlink() ? 1 : 0;
    }
    const std::size_t expected = c.inputs.size() + c.links.size() + (c.out ? 1 : 0);
    EXPECT_EQ(entries, expected) << "unexpected files left behind";
}

file_map plane_files(const std::string& base, const bytes& picture, std::optional<std::size_t> pixels)
{
    const std::size_t count = pixels.value_or((picture.size() - 4) / 3);
    // All three entries exist from the start, so a count of 0 still yields three empty files.
    file_map planes{{base + ".r8", {}}, {base + ".g8", {}}, {base + ".b8", {}}};
    for (std::size_t j = 0; j < count; ++j) {
        planes[base + ".r8"].push_back(picture[4 + 3 * j]);
        planes[base + ".g8"].push_back(picture[4 + 3 * j + 1]);
        planes[base + ".b8"].push_back(picture[4 + 3 * j + 2]);
    }
    return planes;
}

bytes raw_file(const bytes& picture)
{
    bytes raw = to_bytes("mhwanh");
    // Swaps the bytes of each size field in the picture's header: C8 00 becomes 00 C8.
    raw.insert(raw.end(), {0x00, 0x04, picture[1], picture[0], picture[3], picture[2]});
    // The 12 bytes so far are padded with 20 zeros to a 32-byte header, and the pixels follow.
    raw.resize(32, 0x00);
    raw.insert(raw.end(), picture.begin() + 4, picture.end());
    return raw;
}

}  // namespace testing_support
