/*
 * Walks a JPEG's segments up to the first frame header and turns that header into facts. The loop
 * finds a marker, reads its length, then either skips the data or loads it into a buffer that the
 * next loaded segment reuses. The first EXIF block on the way is kept, since its orientation can
 * be applied only once the frame's size is known. Failures leave through refused, marked cut when
 * bytes run out and damaged when they make no sense.
 */
#include "companions/picinfo/jpeg_facts.h"

#include <array>
#include <string>
#include <vector>

#include "companions/formats/exif_orientation.h"
#include "companions/picinfo/byte_order.h"

namespace companions {

namespace {

constexpr std::uint8_t marker_prefix = 0xFF;
constexpr std::uint8_t start_of_image = 0xD8;
constexpr std::uint8_t end_of_image = 0xD9;
constexpr std::uint8_t start_of_scan = 0xDA;
constexpr std::uint8_t app1 = 0xE1;
constexpr std::size_t frame_header_fixed = 6;  // precision, height, width, component count
constexpr std::size_t component_bytes = 3;

// The frame header markers: C0 to CF but DHT (C4), JPG (C8) and DAC (CC).
bool is_frame_header(std::uint8_t code)
{
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// The low three bits give the process, and a code eight higher is its arithmetic form: C2 and CA
// are both progressive. Baseline is C0 alone; C5 to C7 and CD to CF fall to the default.
const char* coding_of(std::uint8_t code)
{
    switch (code & 0x07) {
        case 0:
            return code == 0xC0 ? "baseline" : "sequential";
        case 1:
            return "sequential";
        case 2:
            return "progressive";
        case 3:
            return "lossless";
        default:
            return "hierarchical";
    }
}

// Markers that stand alone, without a length: the restart markers and TEM.
bool stands_alone(std::uint8_t code)
{
    return code == 0x01 || (code >= 0xD0 && code <= 0xD7);
}

std::string hex_byte(std::uint8_t byte)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    return std::string("0x") + hex[byte >> 4] + hex[byte & 0xF];
}

format_facts refused(format_facts facts, header_state state, std::string problem)
{
    facts.state = state;
    facts.problem = std::move(problem);
    return facts;
}

}  // namespace

format_facts read_jpeg_facts(byte_source& source)
{
    format_facts facts{other_format::jpeg};
    const auto cut = [&facts] {
        return refused(facts, header_state::cut, "the file ends before the frame header");
    };
    // The file offset of the next byte to examine, kept for the messages. The two bytes read below
    // are the start marker, whose values are not checked here.
    std::uint64_t at = 2;
    std::array<std::uint8_t, 2> start{};
    if (source.read(start) < start.size()) return cut();
    std::vector<std::uint8_t> exif;
    std::vector<std::uint8_t> segment;
    for (;;) {
        std::array<std::uint8_t, 1> byte{};
        if (source.read(byte) == 0) return cut();
        if (byte[0] != marker_prefix)
            return refused(facts, header_state::damaged, "no marker at byte " + std::to_string(at));
        // Fill bytes may come before a marker's code.
        do {
            if (source.read(byte) == 0) return cut();
            ++at;
        } while (byte[0] == marker_prefix);
        const std::uint8_t code = byte[0];
        // Prefix and code are now both counted, so at - 2 is the offset of the 0xFF just before
        // the code, even after fill bytes.
        ++at;
        if (stands_alone(code)) continue;
        if (code == 0x00 || code == start_of_image || code == end_of_image || code == start_of_scan) {
            return refused(facts, header_state::damaged,
                           "marker " + hex_byte(code) + " at byte " + std::to_string(at - 2) +
                               " comes before any frame header");
        }
        std::array<std::uint8_t, 2> length_bytes{};
        if (source.read(length_bytes) < length_bytes.size()) return cut();
        const std::uint32_t length = big_endian_16(length_bytes, 0);
        // The length counts its own two bytes, so a smaller one would make the subtraction below
        // wrap round to a huge size.
        if (length < 2) {
            return refused(facts, header_state::damaged,
                           "marker " + hex_byte(code) + " at byte " + std::to_string(at - 2) +
                               " has a length of " + std::to_string(length));
        }
        at += length;
        const std::size_t data_length = length - 2;
        // APP1 may hold other data than EXIF, so these segments are loaded until one proves to be
        // EXIF; later ones are skipped.
        const bool wanted = is_frame_header(code) || (code == app1 && exif.empty());
        if (!wanted) {
            if (!source.skip(data_length)) return cut();
            continue;
        }
        segment.resize(data_length);
        if (source.read(segment) < data_length) return cut();
        if (code == app1) {
            if (is_exif_block(segment)) exif = segment;
            continue;
        }
        // The size is tested first, so that segment[5], the component count, is read only when it
        // exists. Three components need 6 + 9 = 15 bytes of data, a length of 17.
        if (data_length < frame_header_fixed ||
            data_length != frame_header_fixed + component_bytes * segment[5]) {
            return refused(facts, header_state::damaged,
                           "the frame header's length of " + std::to_string(length) + " does not fit its " +
                               std::to_string(data_length < frame_header_fixed ? 0 : segment[5]) +
                               " components");
        }
        const std::uint32_t height = big_endian_16(segment, 1);
        const std::uint32_t width = big_endian_16(segment, 3);
        if (width == 0 || height == 0 || segment[5] == 0) {
            return refused(facts, header_state::damaged,
                           "the frame header gives " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels of " + std::to_string(segment[5]) +
                               " components");
        }
        facts.width = width;
        facts.height = height;
        facts.bit_depth = segment[0];
        facts.channels = segment[5];
        facts.coding = coding_of(code);
        facts.arithmetic = code >= 0xC8;
        // Without an EXIF block the size is worked out with 1, the upright orientation, while
        // facts.orientation stays none because the file gave nothing.
        const int orientation = exif.empty() ? 1 : exif_orientation(exif);
        if (!exif.empty()) facts.orientation = orientation;
        const picture_size shown = oriented_size({width, height}, orientation);
        facts.oriented_width = shown.width;
        facts.oriented_height = shown.height;
        return facts;
    }
}

}  // namespace companions
