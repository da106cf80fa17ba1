/*
 * Makes PNG files in two ways, through libpng from a fixture or chunk by chunk with zlib's CRC,
 * and finds, damages and decodes parts of them. libpng moves the bytes through callbacks whose
 * state is the I/O pointer, and it reports errors by longjmp, so the functions that call setjmp
 * leave every buffer and count with their callers. Chunk offsets point at the length field: the
 * type is 4 bytes on, the data 8, and the CRC follows the data.
 */
#include "tests/support/png_files.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <stdexcept>

namespace testing_support {

std::size_t samples_per_pixel(int colour_type)
{
    switch (colour_type) {
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return 2;
        case PNG_COLOR_TYPE_RGB:
            return 3;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return 4;
        default:
            return 1;
    }
}

namespace {

void append(png_structp png, png_bytep data, png_size_t length)
{
    // The I/O pointer is the vector encode_png passed to png_set_write_fn; libpng calls this many
    // times, in file order.
    auto* file = static_cast<bytes*>(png_get_io_ptr(png));
    file->insert(file->end(), data, data + length);
}

// libpng leaves by longjmp: nothing here needs a destructor.
bool write_all(png_structp png, png_infop info, const png_fixture* f, png_bytepp rows, png_colorp palette,
               png_color_16p key)
{
    // An error in any libpng call below comes back here with a nonzero value, and so becomes
    // false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, f->width, f->height, f->bit_depth, f->colour_type,
                 f->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!f->palette.empty()) png_set_PLTE(png, info, palette, static_cast<int>(f->palette.size()));
    // A tRNS chunk holds either alpha values for the leading palette entries or one colour key;
    // the alpha list wins if a fixture sets both.
    if (!f->palette_alpha.empty()) {
        png_set_tRNS(png, info, f->palette_alpha.data(), static_cast<int>(f->palette_alpha.size()), nullptr);
    } else if (f->key) {
        png_set_tRNS(png, info, nullptr, 0, key);
    }
    png_write_info(png, info);
    // The fixture keeps one sample a byte, so libpng must pack them: eight 1-bit samples become
    // one byte. Like libpng's other write transformations, this is set after png_write_info.
    if (f->bit_depth < 8) png_set_packing(png);
    // Takes the whole image because libpng then makes the Adam7 passes over the rows itself.
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

}  // namespace

bytes encode_png(const png_fixture& fixture)
{
    bytes file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, append, nullptr);
    // The length of a row as the fixture holds it, before packing: 37 gray pixels of 1 bit take 37
    // bytes here, and 37 RGB pixels of 16 bits take 37 * 3 * 2 = 222.
    const std::size_t row_bytes =
        fixture.width * samples_per_pixel(fixture.colour_type) * (fixture.bit_depth == 16 ? 2 : 1);
    // A copy, because libpng takes pointers to rows that are not const. It must outlive write_all,
    // since the row pointers lead into it.
    bytes samples = fixture.samples;
    std::vector<png_bytep> rows;
    for (std::uint32_t y = 0; y < fixture.height; ++y) rows.push_back(samples.data() + y * row_bytes);
    std::vector<png_color> palette;
    for (const auto& entry : fixture.palette) palette.push_back({entry[0], entry[1], entry[2]});
    png_color_16 key{};
    if (fixture.key) {
        // Gray and red both take [0], so one key structure serves gray and RGB files; libpng uses
        // the fields that fit the colour type.
        key.gray = (*fixture.key)[0];
        key.red = (*fixture.key)[0];
        key.green = (*fixture.key)[1];
        key.blue = (*fixture.key)[2];
    }
    // The size is compared first, so that on a mismatch write_all is not called and libpng does
    // not read past the samples.
    const bool written = samples.size() == row_bytes * fixture.height &&
                         write_all(png, info, &fixture, rows.data(), palette.data(), &key);
    // Freed before the throw, so that a failed fixture releases libpng's structures too.
    png_destroy_write_struct(&png, &info);
    if (!written) throw std::runtime_error("cannot make the PNG fixture");
    return file;
}

namespace {

void put_big_endian(bytes& file, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(value >> shift));
}

void put_chunk(bytes& file, const char* type, const bytes& data)
{
    put_big_endian(file, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so the start is taken after the
    // length is written.
    const std::size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    put_big_endian(
        file, static_cast<std::uint32_t>(crc32(0, &file[start], static_cast<uInt>(file.size() - start))));
}

bytes signature_and_header(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
                           bool interlaced)
{
    bytes file{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bytes header;
    put_big_endian(header, width);
    put_big_endian(header, height);
    // The two zeros are the compression and filter methods, the only ones PNG defines. With width
    // and height they make the 13 bytes of an IHDR.
    header.insert(header.end(), {static_cast<std::uint8_t>(bit_depth), static_cast<std::uint8_t>(colour_type),
                                 0, 0, static_cast<std::uint8_t>(interlaced ? 1 : 0)});
    put_chunk(file, "IHDR", header);
    return file;
}

}  // namespace

bytes rgb_png_of(const bytes& picture)
{
    // The PIC header is little-endian: bytes 44 and 1 give 44 + 256 = 300. The samples must number
    // width * height * 3, or encode_png throws.
    return encode_png({PNG_COLOR_TYPE_RGB, 8, false, static_cast<std::uint32_t>(picture[0] | picture[1] << 8),
                       static_cast<std::uint32_t>(picture[2] | picture[3] << 8),
                       bytes(picture.begin() + 4, picture.end())});
}

bytes png_header_only(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
                      bool interlaced)
{
    bytes file = signature_and_header(width, height, bit_depth, colour_type, interlaced);
    put_chunk(file, "IDAT", {});
    put_chunk(file, "IEND", {});
    return file;
}

bytes assemble_png(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
                   const std::vector<png_chunk>& chunks, const bytes& image_data)
{
    bytes file = signature_and_header(width, height, bit_depth, colour_type, false);
    // Nothing checks the chunks' order, repeats or content, so a test can make files that break
    // PNG's rules. Each type must have at least four characters.
    for (const png_chunk& chunk : chunks) put_chunk(file, chunk.type, chunk.data);
    put_chunk(file, "IDAT", image_data);
    put_chunk(file, "IEND", {});
    return file;
}

bytes zlib_stream(const bytes& data)
{
    // compressBound gives the worst case, so the buffer is large enough; compress then sets size
    // to the bytes it used, and the resize cuts the rest.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    bytes stream(size);
    if (compress(stream.data(), &size, data.data(), static_cast<uLong>(data.size())) != Z_OK)
        throw std::runtime_error("cannot compress");
    stream.resize(size);
    return stream;
}

namespace {

// The length field of the chunk at `offset`, big-endian.
std::size_t chunk_length(const bytes& png, std::size_t offset)
{
    return std::size_t{png[offset]} << 24 | std::size_t{png[offset + 1]} << 16 |
           std::size_t{png[offset + 2]} << 8 | png[offset + 3];
}

}  // namespace

void fix_crc(bytes& png, std::size_t offset)
{
    const std::size_t length = chunk_length(png, offset);
    // Reads the length field to find the chunk's end, so that field must be right before the call.
    // The 4 added to the length takes in the type.
    const auto crc = static_cast<std::uint32_t>(crc32(0, &png[offset + 4], static_cast<uInt>(length + 4)));
    for (int i = 0; i < 4; ++i)
        png[offset + 8 + length + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(crc >> (24 - 8 * i));
}

std::size_t chunk_offset(const bytes& png, const char* type, std::size_t skipped)
{
    // Starts after the 8-byte signature and steps over whole chunks: 4 bytes each of length, type
    // and CRC make the 12, so an empty IDAT is passed in 12 bytes.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        // The count falls only on a matching type, as && stops before it otherwise. With skipped =
        // 1 the first match lowers it to 0 and the second is returned.
        if (std::memcmp(&png[at + 4], type, 4) == 0 && skipped-- == 0) return at;
        at += 12 + chunk_length(png, at);
    }
    throw std::runtime_error(std::string("no chunk ") + type);
}

std::size_t crc_offset(const bytes& png, std::size_t chunk)
{
    return chunk + 8 + chunk_length(png, chunk);
}

bytes with_byte_flipped(bytes file, std::size_t offset)
{
    // An exclusive or with a nonzero value changes the byte whatever it was. The chunk's CRC stays
    // as it was unless fix_crc is called.
    file[offset] ^= 0x40;
    return file;
}

namespace {

struct file_reading {
    const bytes* file;
    std::size_t at = 0;
};

void read_from(png_structp png, png_bytep data, png_size_t length)
{
    auto* reading = static_cast<file_reading*>(png_get_io_ptr(png));
    // The position does not pass the size, so the subtraction cannot wrap. png_error does not
    // return: it jumps to the setjmp in read_rows.
    if (length > reading->file->size() - reading->at) png_error(png, "truncated");
    std::memcpy(data, reading->file->data() + reading->at, length);
    reading->at += length;
}

// libpng leaves by longjmp: the row and the count live with the caller.
void read_rows(png_structp png, png_infop info, bytes& row, std::uint32_t& rows)
{
    if (setjmp(png_jmpbuf(png))) return;
    png_read_info(png, info);
    // The row's size is known only once the header is read. One buffer serves every row, since
    // only the count matters.
    row.resize(png_get_rowbytes(png, info));
    for (std::uint32_t y = png_get_image_height(png, info); y > 0; --y) {
        png_read_row(png, row.data(), nullptr);
        // Counted after png_read_row returns, so a row that fails is left out and the rows before
        // it stay counted.
        ++rows;
    }
}

}  // namespace

std::uint32_t rows_decoded(const bytes& png)
{
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(reader);
    file_reading reading{&png};
    png_set_read_fn(reader, &reading, read_from);
    bytes row;
    std::uint32_t rows = 0;
    read_rows(reader, info, row, rows);
    // Reached after a failure too, because read_rows turns libpng's jump into a plain return.
    png_destroy_read_struct(&reader, &info, nullptr);
    return rows;
}

}  // namespace testing_support
