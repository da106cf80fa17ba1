#include "companions/netpbm/netpbm_header.h"

#include <limits>

#include "filters/file_messages.h"
#include "pic/c_text.h"
#include "pic/checked_io.h"
#include "pic/pic_header.h"

namespace companions {

namespace {

constexpr std::uint32_t supported_maxval = 255;

// The stream and the reason of a failed read, which the end of the data has not.
struct header_stream {
    std::FILE* file;
    int error = 0;

    int get() { return pic::read_byte(file, error); }
};

// Skips white space and comments; returns the first other character (or EOF).
int skip_filler(header_stream& stream)
{
    int c = stream.get();
    while (c == '#' || pic::is_c_space(c)) {
        if (c == '#') {
            while (c != '\n' && c != '\r' && c != EOF) c = stream.get();
        }
        c = stream.get();
    }
    return c;
}

// A decimal number of the header; false when none is there or it is absurdly large.
bool read_number(header_stream& stream, std::uint32_t& value, int& after)
{
    int c = skip_filler(stream);
    if (c < '0' || c > '9') return false;
    std::uint64_t number = 0;
    while (c >= '0' && c <= '9') {
        number = number * 10 + static_cast<unsigned>(c - '0');
        if (number > std::numeric_limits<std::uint32_t>::max()) return false;
        c = stream.get();
    }
    value = static_cast<std::uint32_t>(number);
    after = c;
    return true;
}

netpbm_header refused(std::string reason)
{
    return {0, 0, 0, 0, std::move(reason)};
}

netpbm_header read_header(header_stream& stream)
{
    const int p = stream.get();
    const int kind = stream.get();
    if (p != 'P' || kind < '1' || kind > '7') return refused("not a netpbm file");
    if (kind == '3' || kind == '2')
        return refused("plain (P3/P2) files are not supported; convert to P6 or P5");
    if (kind != '6' && kind != '5') return refused("only binary PPM (P6) and PGM (P5) files are supported");
    netpbm_header header{kind == '6' ? 3 : 1, 0, 0, 0, {}};
    int after = 0;
    // A comment may follow a number at once; the next number's skip takes it.
    const auto separated = [&]() {
        if (after == '#') std::ungetc(after, stream.file);
        return pic::is_c_space(after) || after == '#';
    };
    if (!read_number(stream, header.width, after) || !separated() ||
        !read_number(stream, header.height, after) || !separated() ||
        !read_number(stream, header.maxval, after)) {
        return refused("bad header");
    }
    // Exactly one white space character separates maxval from the raster.
    if (!pic::is_c_space(after)) return refused("bad header");
    // The usual tools bring a file to maxval 255 with one option; name it.
    if (header.maxval != supported_maxval) {
        return refused("maxval " + std::to_string(header.maxval) +
                       " is not supported; only 255 is (convert with ImageMagick's -depth 8 or netpbm's "
                       "pamdepth 255)");
    }
    if (!pic::fits_pic(header.width, header.height))
        return refused(filters::size_above_limit(header.width, header.height));
    return header;
}

}  // namespace

netpbm_header read_netpbm_header(std::FILE* stream)
{
    header_stream reading{stream};
    netpbm_header header = read_header(reading);
    if (reading.error != 0) header.read_error = reading.error;
    return header;
}

}  // namespace companions
