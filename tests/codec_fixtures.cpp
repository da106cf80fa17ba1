// Writes the PNG and JPEG files and the striped pictures the end-to-end tests
// make into a folder, so that make test-cross can run another target's PNG
// and JPEG companions on them beside the host's and compare the bytes:
// png/KIND.png, jpeg/CASE.jpg, pic/NAME.pic and mask/NAME.pic.
#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tests/support/jpeg_kinds.h"
#include "tests/support/png_files.h"
#include "tests/support/png_kinds.h"

namespace {

using namespace testing_support;

// A title as a file name: letters, digits, - and _.
std::string file_name_of(const std::string& title)
{
    std::string name = title;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    }
    return name;
}

void write_fixtures(const std::filesystem::path& folder)
{
    for (const char* part : {"png", "jpeg", "pic", "mask"})
        std::filesystem::create_directories(folder / part);
    for (const png_kind& kind : every_png_kind())
        write_file(folder / "png" / (kind.title + ".png"), encode_png(kind.fixture));
    for (const jpeg_case& c : every_jpeg_case())
        write_file(folder / "jpeg" / (c.title + ".jpg"), encode_jpeg_case(c));
    for (const auto& [title, picture] : striped_pictures()) {
        const char* part = title.starts_with("mask") ? "mask" : "pic";
        write_file(folder / part / (file_name_of(title) + ".pic"), picture);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: codec_fixtures folder\n");
        return 1;
    }
    try {
        write_fixtures(argv[1]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "codec_fixtures: %s\n", failure.what());
        return 1;
    }
    return 0;
}
