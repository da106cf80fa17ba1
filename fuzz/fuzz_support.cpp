#include "fuzz/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pic/run.h"

namespace fuzz_support {

namespace {
std::string scratch_folder;
}

void make_scratch_folder()
{
    std::string folder = "/tmp/pictools-fuzz-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr) std::abort();
    scratch_folder = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_folder, ignored);
    });
}

std::string scratch(const std::string& name)
{
    return scratch_folder + "/" + name;
}

void write_file(const std::string& path, const bytes& content)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (!content.empty()) std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

bytes read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void remove_file(const std::string& path)
{
    unlink(path.c_str());
}

int run_main(int (*main_routine)(int, char**), std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    try {
        return main_routine(static_cast<int>(args.size()), argv.data());
    } catch (const pic::process_exit& exit) {
        return exit.status;
    }
}

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "property failed: %s\n", what);
        std::abort();
    }
}

}  // namespace fuzz_support
