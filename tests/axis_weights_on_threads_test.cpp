// The weights made on threads, each a run of output pixels, joined into one
// axis: the same first pixels, counts, offsets and weights as on one thread,
// whatever the number of threads and where the runs meet.
#include "companions/picscale/axis_weights_on_threads.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using companions::filter_kind;

TEST(axis_weights_on_threads, the_same_weights_as_on_one_thread)
{
    struct axis_size {
        std::uint32_t from;
        std::uint32_t to;
    };
    for (const filter_kind filter : {filter_kind::lanczos3, filter_kind::box, filter_kind::nearest}) {
        for (const auto& [from, to] : {axis_size{6000, 300}, axis_size{1024, 4099}, axis_size{4096, 4000},
                                       axis_size{7, 513}, axis_size{1, 1000}, axis_size{65535, 255}}) {
            const companions::axis_weights one = companions::make_axis_weights(filter, from, to);
            for (const unsigned threads : {1u, 2u, 3u, 8u, 64u}) {
                SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to) + " on " + std::to_string(threads));
                const companions::axis_weights many = companions::make_axis_weights_on(threads, filter, from, to);
                EXPECT_EQ(many.first, one.first);
                EXPECT_EQ(many.count, one.count);
                EXPECT_EQ(many.offset, one.offset);
                EXPECT_EQ(many.weights, one.weights);
                EXPECT_EQ(many.widest, one.widest);
            }
        }
    }
}

}  // namespace
