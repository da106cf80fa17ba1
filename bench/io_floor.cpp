// The I/O floor of a job: reads every input through and writes the given number
// of bytes to each output, with large read and write calls and no arithmetic.
//   io_floor INPUT... [-o OUTPUT BYTES]...
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t block_bytes = std::size_t{1} << 20;
alignas(4096) char block[block_bytes];

[[noreturn]] void die(const std::string& what)
{
    std::fprintf(stderr, "io_floor: %s\n", what.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<int> inputs;
    std::vector<std::pair<int, unsigned long long>> outputs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 2 < argc) {
            const int fd = open(argv[i + 1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0) die(std::string("cannot write ") + argv[i + 1]);
            outputs.emplace_back(fd, std::strtoull(argv[i + 2], nullptr, 10));
            i += 2;
        } else {
            const int fd = open(argv[i], O_RDONLY);
            if (fd < 0) die(std::string("cannot read ") + argv[i]);
            inputs.push_back(fd);
        }
    }
    // Inputs and outputs take turns, block by block, as a streaming program's would.
    bool busy = true;
    while (busy) {
        busy = false;
        for (int& fd : inputs) {
            if (fd < 0) continue;
            const ssize_t got = read(fd, block, block_bytes);
            if (got < 0) die("read failed");
            if (got == 0) {
                close(fd);
                fd = -1;
            } else {
                busy = true;
            }
        }
        for (auto& [fd, left] : outputs) {
            if (left == 0) continue;
            const std::size_t size = left < block_bytes ? static_cast<std::size_t>(left) : block_bytes;
            if (write(fd, block, size) != static_cast<ssize_t>(size)) die("write failed");
            left -= size;
            busy = true;
        }
    }
    for (auto& output : outputs) {
        if (close(output.first) != 0) die("close failed");
    }
    return 0;
}
