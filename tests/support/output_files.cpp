#include "tests/support/output_files.h"

#include <gtest/gtest.h>

namespace testing_support {

bytes commit_pattern(pic::output_file& out, std::initializer_list<std::size_t> sizes)
{
    bytes expected;
    for (std::size_t size : sizes) {
        auto room = out.room();
        EXPECT_GE(room.size(), size);
        for (std::size_t i = 0; i < size; ++i)
            expected.push_back(room[i] = static_cast<std::uint8_t>(expected.size() * 7));
        out.commit(size);
    }
    return expected;
}

}  // namespace testing_support
