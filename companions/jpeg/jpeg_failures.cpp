#include "companions/jpeg/jpeg_failures.h"

#include <cstddef>
#include <cstdio>

#include "companions/jpeg/jpeg_limits.h"
#include "filters/file_messages.h"

// jpeglib.h needs size_t and FILE declared before it, and jerror.h needs it.
#include <jpeglib.h>
// (kept apart so that sorting leaves the order)
#include <jerror.h>

namespace companions::jpeg_codec {

namespace {

bool is_lossless(int frame_marker)
{
    return frame_marker == 0xC3 || frame_marker == 0xCB;
}

bool is_hierarchical(int frame_marker)
{
    for (int marker : {0xC5, 0xC6, 0xC7, 0xCD, 0xCE, 0xCF}) {
        if (frame_marker == marker) return true;
    }
    return false;
}

// What the library cannot do with a valid file, said as what the file is;
// empty for everything else.
std::string unsupported(int code, int number)
{
    switch (code) {
        case JERR_BAD_PRECISION:
            // A coding of blocks has 8 or 12 bits a sample; any other figure is damage.
            if (number != 12) return {};
            return std::to_string(number) + "-bit JPEG files are not supported";
        case JERR_SOF_UNSUPPORTED:
            if (is_lossless(number)) return "lossless JPEG files are not supported";
            if (is_hierarchical(number)) return "hierarchical JPEG files are not supported";
            return "JPEG files of this coding process are not supported";
        case JERR_ARITH_NOTIMPL:
            return "arithmetic-coded JPEG files are not supported by this build of the library";
        case JERR_CONVERSION_NOTIMPL:
            return "JPEG files of this colour space are not supported";
        case JERR_NOTIMPL:
        case JERR_NOT_COMPILED:
            return "JPEG files of this kind are not supported by this build of the library";
        default:
            return {};
    }
}

}  // namespace

std::string several_scans_need_more_memory(const std::string& name)
{
    return filters::not_supported(name, "JPEG files of several scans that need more than " +
                                            std::to_string(whole_file_memory_bytes >> 20) +
                                            " MiB to decode are not supported");
}

std::string library_failure(const std::string& name, int code, int number, const char* text)
{
    // No backing store is the library's own bound reached; insufficient
    // memory is an allocation the system refused, below it.
    if (code == JERR_NO_BACKING_STORE) return several_scans_need_more_memory(name);
    if (code == JERR_OUT_OF_MEMORY) return "out of memory";
    if (std::string line = unsupported(code, number); !line.empty())
        return filters::not_supported(name, line);
    if (code == JERR_BAD_PRECISION)
        return filters::corrupt(name, "a sample precision of " + std::to_string(number) + " bits");
    // The library's warnings say "Corrupt JPEG data: " themselves.
    const std::string message = text;
    const std::string prefix = "Corrupt JPEG data: ";
    return filters::corrupt(name, message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message);
}

}  // namespace companions::jpeg_codec
