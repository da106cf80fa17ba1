/*
 * Judges a PNG file by its header's figures alone; the first test it fails words the refusal.
 */
#include "companions/png/png_limits.h"

#include "filters/file_messages.h"
#include "pic/pic_header.h"

namespace companions::png_limits {

std::string size_refusal(const png_samples::sample_format& format, std::uint32_t width, std::uint32_t height,
                         bool interlaced, bool as_mask)
{
    if (!pic::fits_pic(width, height)) return filters::size_above_limit(width, height);
    if (as_mask && !png_samples::is_gray(format.kind))
        return "colour PNG files are not supported with --as-mask, which takes a gray one";
    // Widened before the multiplication, so the product is made in 64 bits whatever the width of
    // size_t.
    const std::uint64_t image_bytes = std::uint64_t{png_samples::row_bytes(format, width)} * height;
    if (interlaced && image_bytes > interlaced_bytes_limit) {
        // The size is rounded up: a file one byte above 256 MiB is reported as 257, never as the
        // limit itself.
        return "interlaced PNG files of more than " + std::to_string(interlaced_bytes_limit >> 20) +
               " MiB of pixels are not supported; this one has " +
               std::to_string((image_bytes + (1 << 20) - 1) >> 20) + " MiB";
    }
    return {};
}

}  // namespace companions::png_limits
