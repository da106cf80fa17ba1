#include "companions/netpbm/netpbm_header.h"

#include <array>
#include <cstddef>
#include <limits>
#include <span>

#include "companions/formats/netpbm_tokens.h"
#include "companions/formats/other_formats.h"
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

netpbm_header refused(std::string reason)
{
    return {0, 0, 0, 0, std::move(reason)};
}

// A file that starts as no netpbm file does, named as what it is where its
// first bytes tell: the rest of the signature is read after the two bytes.
netpbm_header refuse_other_format(header_stream& stream, const std::string& name, int p, int kind)
{
    std::array<std::uint8_t, signature_bytes> first{};
    std::size_t got = 0;
    for (const int c : {p, kind}) {
        if (c == EOF) break;
        first[got++] = static_cast<std::uint8_t>(c);
    }
    while (got >= 2 && got < first.size()) {
        const int c = stream.get();
        if (c == EOF) break;
        first[got++] = static_cast<std::uint8_t>(c);
    }
    return refused(wrong_format(name, std::span(first).first(got), "a netpbm file"));
}

netpbm_header read_header(header_stream& stream, const std::string& name)
{
    const int p = stream.get();
    const int kind = stream.get();
    if (p != 'P' || kind < '1' || kind > '7') return refuse_other_format(stream, name, p, kind);
    if (kind == '3' || kind == '2')
        return refused(
            filters::not_supported(name, "plain (P3/P2) files are not supported; convert to P6 or P5"));
    if (kind != '6' && kind != '5')
        return refused(filters::not_supported(
            name, "netpbm files other than binary PPM (P6) and PGM (P5) are not supported"));
    netpbm_header header{kind == '6' ? 3 : 1, 0, 0, 0, {}};
    int after = 0;
    // A comment may follow a number at once; the next number's skip takes it.
    const auto separated = [&]() {
        if (after == '#') std::ungetc(after, stream.file);
        return pic::is_c_space(after) || after == '#';
    };
    if (!read_netpbm_number(stream, header.width, after) || !separated() ||
        !read_netpbm_number(stream, header.height, after) || !separated() ||
        !read_netpbm_number(stream, header.maxval, after)) {
        return refused(filters::corrupt(name, "bad header"));
    }
    // Exactly one white space character separates maxval from the raster.
    if (!pic::is_c_space(after)) return refused(filters::corrupt(name, "bad header"));
    // The usual tools bring a file to maxval 255 with one option; name it.
    if (header.maxval != supported_maxval) {
        return refused(filters::not_supported(
            name, "maxval " + std::to_string(header.maxval) +
                      " is not supported; only 255 is (convert with ImageMagick's -depth 8 or netpbm's "
                      "pamdepth 255)"));
    }
    if (!pic::fits_pic(header.width, header.height))
        return refused(filters::not_supported(name, filters::size_above_limit(header.width, header.height)));
    return header;
}

}  // namespace

netpbm_header read_netpbm_header(std::FILE* stream, const std::string& name)
{
    header_stream reading{stream};
    netpbm_header header = read_header(reading, name);
    if (reading.error != 0) header.read_error = reading.error;
    return header;
}

}  // namespace companions
