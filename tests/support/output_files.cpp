#include "tests/support/output_files.h"

#include <gtest/gtest.h>

namespace testing_support {

bytes commit_pattern(pic::output_file& out, std::initializer_list<std::size_t> sizes)
{
    bytes expected;
    for (std::size_t size : sizes) {
        // A unit of the whole size: it comes in one piece.
        const std::uint64_t made = out.produce(size, size, [&](std::uint64_t, std::span<std::uint8_t> room) {
            EXPECT_EQ(room.size(), size);
            for (std::uint8_t& byte : room)
                expected.push_back(byte = static_cast<std::uint8_t>(expected.size() * 7));
            return room.size();
        });
        EXPECT_EQ(made, size);
    }
    return expected;
}

}  // namespace testing_support
