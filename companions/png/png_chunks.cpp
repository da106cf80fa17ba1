/*
 * Makes the bytes that frame image data in a PNG file. Whole chunks are built by one helper that
 * grows the caller's vector. A caller that streams its data instead writes idat_chunk_start, the
 * data and then a CRC through big_endian_bytes; that CRC must cover the type as well as the data.
 */
#include "companions/png/png_chunks.h"

#include <zlib.h>

#include <cstring>

namespace companions::png_codec {

namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void put_big_endian(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// Appends a whole chunk: length, type, data, CRC of type and data.
void append_chunk(std::vector<std::uint8_t>& file, const char* type, const std::uint8_t* data,
                  std::uint32_t length)
{
    // Twelve bytes go around the data: length, type and CRC, four each. With 13 bytes of data the
    // chunk takes 25 and its CRC starts at offset 21.
    const std::size_t start = file.size();
    file.resize(start + 12 + length);
    // Taken only after the resize, which may move the vector's storage.
    std::uint8_t* chunk = file.data() + start;
    put_big_endian(chunk, length);
    std::memcpy(chunk + 4, type, 4);
    // An empty chunk may come with a null `data`, which memcpy must not be given even for no
    // bytes.
    if (length != 0) std::memcpy(chunk + 8, data, length);
    put_big_endian(chunk + 8 + length, static_cast<std::uint32_t>(crc32(0, chunk + 4, 4 + length)));
}

}  // namespace

std::vector<std::uint8_t> png_file_start(std::uint32_t width, std::uint32_t height, bool gray)
{
    std::uint8_t header[13] = {};
    put_big_endian(header, width);
    put_big_endian(header + 4, height);
    header[8] = 8;             // bits a sample
    header[9] = gray ? 0 : 2;  // colour type; compression, filter and interlace methods stay 0
    std::vector<std::uint8_t> file(signature, signature + sizeof signature);
    append_chunk(file, "IHDR", header, sizeof header);
    return file;
}

void append_idat_chunk(std::vector<std::uint8_t>& file, std::span<const std::uint8_t> data)
{
    // The length field has 32 bits, so the caller keeps `data` within that.
    append_chunk(file, "IDAT", data.data(), static_cast<std::uint32_t>(data.size()));
}

std::array<std::uint8_t, 8> idat_chunk_start(std::uint32_t length)
{
    std::array<std::uint8_t, 8> start{0, 0, 0, 0, 'I', 'D', 'A', 'T'};
    put_big_endian(start.data(), length);
    return start;
}

std::array<std::uint8_t, 4> big_endian_bytes(std::uint32_t value)
{
    std::array<std::uint8_t, 4> bytes{};
    put_big_endian(bytes.data(), value);
    return bytes;
}

std::array<std::uint8_t, 12> png_file_end()
{
    std::vector<std::uint8_t> file;
    append_chunk(file, "IEND", nullptr, 0);
    std::array<std::uint8_t, 12> end{};
    // With no data the chunk is exactly the 12 bytes the array holds.
    std::memcpy(end.data(), file.data(), end.size());
    return end;
}

}  // namespace companions::png_codec
