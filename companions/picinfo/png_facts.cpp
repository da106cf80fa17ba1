/*
 * Reads a PNG file's facts from its chunks, going forward through the source and stopping at the
 * first image data. read_png_facts takes the signature and the whole IHDR chunk in one read,
 * checks the chunk's frame and CRC before trusting its fields, and then walks the later chunks by
 * their lengths. Whatever fails leaves through refused, which marks the facts as cut or damaged
 * and adds a sentence saying why.
 */
#include "companions/picinfo/png_facts.h"

#include <array>
#include <string>
#include <string_view>

#include "companions/picinfo/byte_order.h"

namespace companions {

namespace {

// The header read adds up to 8 + 8 + 13 + 4 = 33 bytes, and the offsets below are built from these
// lengths.
constexpr std::size_t signature_length = 8;
constexpr std::size_t header_data_length = 13;
// The signature, the header chunk's length and type, its data and its CRC.
constexpr std::size_t through_header_chunk = signature_length + 8 + header_data_length + 4;
// PNG keeps lengths and sides to 31 bits, so this bounds the picture's width and height as well as
// a chunk's length.
constexpr std::uint32_t largest_chunk = 0x7FFFFFFF;

// The CRC of PNG's chunks (ISO 3309), over the type and the data.
std::uint32_t chunk_crc(std::span<const std::uint8_t> bytes)
{
    // Works bit by bit, lowest bit first, with no table, as it runs over only 17 bytes here.
    // Starting from all ones and inverting at the end are part of the standard: the type IEND with
    // no data gives 0xAE426082.
    std::uint32_t crc = 0xFFFFFFFF;
    for (const std::uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = crc >> 1 ^ (crc & 1 ? 0xEDB88320u : 0u);
    }
    return crc ^ 0xFFFFFFFF;
}

std::string_view type_of(std::span<const std::uint8_t> bytes, std::size_t at)
{
    // A view into the caller's bytes, not a copy: it holds only while they do, and at + 4 must lie
    // within them.
    return {reinterpret_cast<const char*>(bytes.data() + at), 4};
}

// A chunk type as the line shows it: its four letters, or its bytes in hex
// when they are not letters.
std::string type_words(std::string_view type)
{
    bool letters = true;
    for (const char c : type) letters = letters && ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    if (letters) return std::string(type);
    static constexpr char hex[] = "0123456789abcdef";
    std::string words = "0x";
    for (const char c : type) {
        // The cast keeps a byte above 0x7F from indexing with a negative number where char is
        // signed. The bytes 00 00 00 0D become 0x0000000d.
        words += hex[static_cast<std::uint8_t>(c) >> 4];
        words += hex[static_cast<std::uint8_t>(c) & 0xF];
    }
    return words;
}

// The colour type's word, or none for a colour type PNG has not; `depths` the
// bit depths it takes.
struct colour_kind {
    int type;
    const char* word;
    // Samples stored for a pixel: a palette pixel is a single index, hence 1.
    int channels;
    std::array<int, 5> depths;
};
constexpr std::array<colour_kind, 5> colour_kinds{{
    {0, "gray", 1, {1, 2, 4, 8, 16}},
    {2, "rgb", 3, {8, 16, 0, 0, 0}},
    {3, "palette", 1, {1, 2, 4, 8, 0}},
    {4, "gray-alpha", 2, {8, 16, 0, 0, 0}},
    {6, "rgb-alpha", 4, {8, 16, 0, 0, 0}},
}};

format_facts refused(format_facts facts, header_state state, std::string problem)
{
    // Facts filled in earlier are kept, so a file that ends after a good IHDR chunk still tells
    // its size.
    facts.state = state;
    facts.problem = std::move(problem);
    return facts;
}

}  // namespace

format_facts read_png_facts(byte_source& source)
{
    format_facts facts{other_format::png};
    std::array<std::uint8_t, through_header_chunk> head{};
    const std::size_t got = source.read(head);
    const std::span<const std::uint8_t> bytes = head;
    if (got < signature_length + 8)
        return refused(facts, header_state::cut, "the file ends before the IHDR chunk");
    const std::uint32_t length = big_endian_32(bytes, signature_length);
    const std::string_view type = type_of(bytes, signature_length + 4);
    // The type and the length are judged before the chunk's completeness, so a wrong first chunk
    // counts as damaged even in a file that is also cut. The length must be 13 for the CRC to lie
    // where it is looked for.
    if (type != "IHDR")
        return refused(facts, header_state::damaged, "the first chunk is " + type_words(type) + ", not IHDR");
    if (length != header_data_length) {
        return refused(facts, header_state::damaged,
                       "the IHDR chunk holds " + std::to_string(length) + " bytes, not 13");
    }
    if (got < head.size()) return refused(facts, header_state::cut, "the file ends inside the IHDR chunk");
    // The CRC covers the type and data but not the length: 17 bytes from offset 12, with the
    // stored CRC right after them at 29.
    const std::span<const std::uint8_t> chunk = bytes.subspan(signature_length + 4, 4 + header_data_length);
    if (chunk_crc(chunk) != big_endian_32(bytes, through_header_chunk - 4))
        return refused(facts, header_state::damaged, "the IHDR chunk's CRC does not match");

    // The data begins at offset 16: width at 16, height at 20, depth at 24, colour type at 25,
    // then the three method bytes at 26 to 28.
    const std::size_t data = signature_length + 8;
    const std::uint32_t width = big_endian_32(bytes, data);
    const std::uint32_t height = big_endian_32(bytes, data + 4);
    const int depth = bytes[data + 8];
    const int colour = bytes[data + 9];
    if (width == 0 || height == 0 || width > largest_chunk || height > largest_chunk) {
        return refused(
            facts, header_state::damaged,
            "the IHDR chunk gives a size of " + std::to_string(width) + " x " + std::to_string(height));
    }
    const colour_kind* kind = nullptr;
    for (const colour_kind& k : colour_kinds) {
        for (const int d : k.depths) {
            if (k.type == colour && d == depth) kind = &k;
        }
    }
    if (kind == nullptr) {
        return refused(facts, header_state::damaged,
                       "colour type " + std::to_string(colour) + " at " + std::to_string(depth) +
                           " bits is no kind of PNG");
    }
    const std::array<const char*, 3> methods{"compression", "filter", "interlace"};
    for (std::size_t m = 0; m < methods.size(); ++m) {
        const int method = bytes[data + 10 + m];
        // Only interlace, the last of the three, may be 1; compression and filter must be 0.
        if (method > (m == 2 ? 1 : 0)) {
            return refused(
                facts, header_state::damaged,
                std::string("the IHDR chunk gives ") + methods[m] + " method " + std::to_string(method));
        }
    }
    facts.width = width;
    facts.height = height;
    facts.bit_depth = depth;
    facts.colour_type = kind->word;
    facts.channels = kind->channels;
    facts.interlaced = bytes[data + 12] == 1;
    // Bit 4 is set in the colour types 4 and 6 alone, the two with an alpha channel.
    facts.alpha = (colour & 4) != 0;

    // The chunks before the image data: their length and type, then their data and CRC passed over.
    for (;;) {
        std::array<std::uint8_t, 8> next{};
        if (source.read(next) < next.size())
            return refused(facts, header_state::cut, "the file ends before the image data");
        const std::uint32_t next_length = big_endian_32(next, 0);
        const std::string_view next_type = type_of(next, 4);
        // Tested before the length, as the image data is not read and its length does not matter
        // here.
        if (next_type == "IDAT") return facts;
        if (next_length > largest_chunk) {
            return refused(
                facts, header_state::damaged,
                "a " + type_words(next_type) + " chunk of " + std::to_string(next_length) + " bytes");
        }
        if (next_type == "IEND")
            return refused(facts, header_state::damaged, "the IEND chunk comes before any image data");
        if (next_type == "tRNS") facts.alpha = true;
        // The 4 more bytes are the chunk's CRC, passed over unchecked: a chunk of 9 data bytes
        // skips 13.
        if (!source.skip(std::uint64_t{next_length} + 4))
            return refused(facts, header_state::cut,
                           "the file ends inside the " + type_words(next_type) + " chunk");
    }
}

}  // namespace companions
