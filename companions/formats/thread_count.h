#pragma once

#include "filters/filter_frame.h"

// The --threads option of the companions that work on threads, read one way.
namespace companions {

inline constexpr unsigned most_threads = 256;

// --threads N: a decimal number from 1 to most_threads, refused with the
// usage line otherwise.
unsigned parse_thread_count(const filters::filter_messages& messages, const char* text);
// The threads a run takes: those asked, or by default one for each processor
// the run may use (its affinity mask included), at most most_threads.
unsigned threads_to_use(unsigned asked);

}  // namespace companions
