#pragma once

#include <cstdint>

#include "companions/picscale/resample_weights.h"

namespace companions {

// make_axis_weights on up to `threads` threads, each making the weights of a
// run of the output pixels: the same weights, in a part of the time, so that
// helper threads do not wait on one thread making them (the sine of every tap
// of a wide row costs milliseconds).
axis_weights make_axis_weights_on(unsigned threads, filter_kind filter, std::uint32_t from, std::uint32_t to);

}  // namespace companions
