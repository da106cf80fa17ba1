/*
 * Runs the programs under libFuzzer inside one process. LLVMFuzzerInitialize makes the scratch
 * folder whose path the file helpers share, so it has to come first. For each input
 * LLVMFuzzerTestOneInput empties that folder and calls the target's fuzz_one, which uses run_main
 * to write files, run a program and check its status and inputs. A property that fails aborts the
 * process, which libFuzzer reports as a finding.
 */
#include "fuzz/fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pic/run.h"

namespace fuzz_support {

namespace {

std::string scratch_folder;

void write_file(const std::string& path, const bytes& content)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

// What an earlier input's runs left, out pictures and inputs alike.
void empty_scratch_folder()
{
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_folder, failed))
        std::filesystem::remove_all(entry.path(), failed);
    if (failed) std::abort();
}

}  // namespace

std::string scratch(const std::string& name)
{
    return scratch_folder + "/" + name;
}

bytes read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives an iterator already at its end, so missing and empty
    // files look alike to callers.
    return bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int run_main(int (*main_routine)(int, char**), std::vector<std::string> args,
             const std::vector<input_file>& inputs)
{
    for (const auto& [name, content] : inputs) write_file(scratch(name), content);
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not grow or be reassigned until the
    // program returns.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int status;
    // Only process_exit is caught, and its status stands for a return value. Any other exception
    // escapes and ends the fuzzer.
    try {
        status = main_routine(static_cast<int>(args.size()), argv.data());
    } catch (const pic::process_exit& exit) {
        status = exit.status;
    }
    require(status == 0 || status == 1, "exit status 0 or 1");
    for (const auto& [name, content] : inputs)
        require(read_file(scratch(name)) == content, "an input changed");
    return status;
}

std::optional<pic::pic_header> header_of(const bytes& picture)
{
    if (picture.size() < pic::pic_header_bytes) return std::nullopt;
    return pic::decode_pic_header(std::span(picture).first<pic::pic_header_bytes>());
}

std::size_t pixels_of(const bytes& picture)
{
    const auto header = header_of(picture);
    // Widening before the multiplication matters: 65535 by 65535 is 4294836225, too much for a
    // 32-bit int.
    return header ? std::size_t{header->width} * header->height : 0;
}

bytes header_bytes(std::uint16_t width, std::uint16_t height)
{
    const auto header = pic::encode_pic_header({width, height});
    return bytes(header.begin(), header.end());
}

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

}  // namespace fuzz_support

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string folder = "/tmp/pictools-fuzz-XXXXXX";
    // mkdtemp replaces the six X characters in place, so folder holds the real path afterwards.
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    fuzz_support::scratch_folder = folder;
    // atexit takes a plain function pointer, so the lambda captures nothing and reads the global
    // path.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(fuzz_support::scratch_folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz_support::empty_scratch_folder();
    fuzz_support::fuzz_one(std::span(data, size));
    return 0;
}
