#pragma once

// The habit of picture filters on their command lines: a name left out, or
// "-", stands for standard input or output.
namespace filters {

bool names_standard_stream(const char* name);

}  // namespace filters
