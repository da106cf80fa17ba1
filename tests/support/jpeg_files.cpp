/*
 * Makes JPEG files through libjpeg, patches or searches their bytes, and decodes them to a PIC
 * picture for comparison. The public encoders differ in the scan script they prepare; both pass it
 * through encode() to compress(). Library errors jump back into compress() or decompress(), which
 * clean up and return false, and their callers turn that into an exception.
 */
#include "tests/support/jpeg_files.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace testing_support {

namespace {

// `errors` must stay the first member: jump_out casts the library's pointer to it back to the
// whole struct.
struct jump_errors {
    jpeg_error_mgr errors;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which ends the process. It must not return, as the
// library does not expect to go on after an error.
void jump_out(j_common_ptr common)
{
    std::longjmp(reinterpret_cast<jump_errors*>(common->err)->jump, 1);
}

bool is_gray(jpeg_kind kind)
{
    return kind == jpeg_kind::gray || kind == jpeg_kind::arithmetic_gray;
}

// The library leaves by longjmp: nothing here needs a destructor.
bool compress(jpeg_kind kind, JDIMENSION width, JDIMENSION height, const JSAMPLE* samples,
              const std::vector<jpeg_scan_info>& scans, unsigned int restart_interval, unsigned char** file,
              unsigned long* size)
{
    jump_errors errors;
    jpeg_compress_struct encoder;
    encoder.err = jpeg_std_error(&errors.errors);
    errors.errors.error_exit = jump_out;
    // Set before the first library call that can fail, so that each such error lands here.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&encoder);
        return false;
    }
    jpeg_create_compress(&encoder);
    // As *file starts out null, the library allocates the buffer with malloc and may replace it as
    // it grows; the caller frees it.
    jpeg_mem_dest(&encoder, file, size);
    encoder.image_width = width;
    encoder.image_height = height;
    encoder.input_components = is_gray(kind) ? 1 : kind == jpeg_kind::cmyk ? 4 : 3;
    // The colour space must be set before jpeg_set_defaults, which picks the file's colour space
    // and components from it.
    encoder.in_color_space = is_gray(kind) ? JCS_GRAYSCALE : kind == jpeg_kind::cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 85, TRUE);
    const bool arithmetic = kind == jpeg_kind::arithmetic || kind == jpeg_kind::arithmetic_gray ||
                            kind == jpeg_kind::arithmetic_progressive;
    if (kind == jpeg_kind::progressive || kind == jpeg_kind::arithmetic_progressive)
        jpeg_simple_progression(&encoder);
    if (arithmetic) encoder.arith_code = TRUE;
    encoder.restart_interval = restart_interval;
    // An explicit script replaces whatever the defaults or jpeg_simple_progression chose. The
    // encoder keeps only the pointer, so `scans` must outlive the compression.
    if (!scans.empty()) {
        encoder.scan_info = scans.data();
        encoder.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&encoder, TRUE);
    // Samples a row: a 67-pixel RGB row takes 201. `samples` must hold height times this many.
    const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(encoder.input_components);
    while (encoder.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples + encoder.next_scanline * stride);
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    return true;
}

// Decodes a whole file to RGB in the caller's buffer. False means a library error or a picture
// larger than `capacity`; rows decoded before an error stay in the buffer.
bool decompress(const unsigned char* file, unsigned long size, JSAMPLE* pixels, std::size_t capacity,
                JDIMENSION* width, JDIMENSION* height)
{
    jump_errors errors;
    jpeg_decompress_struct decoder;
    decoder.err = jpeg_std_error(&errors.errors);
    errors.errors.error_exit = jump_out;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    jpeg_create_decompress(&decoder);
    jpeg_mem_src(&decoder, file, size);
    jpeg_read_header(&decoder, TRUE);
    // Must be set after the header is read, which resets it to a default, and before decompression
    // starts, which fixes the conversion.
    decoder.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder);
    *width = decoder.output_width;
    *height = decoder.output_height;
    const std::size_t stride = std::size_t{decoder.output_width} * 3;
    // Checked before any row is written; it leaves by the same cleanup as a library error.
    if (stride * decoder.output_height > capacity) longjmp(errors.jump, 1);
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW row = pixels + decoder.output_scanline * stride;
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    return true;
}

// Takes over the malloc'd file from compress(), copies it into `bytes` and frees it. The exception
// is thrown here, outside the frames that longjmp crosses.
bytes encode(jpeg_kind kind, std::uint32_t width, std::uint32_t height, const bytes& samples,
             const std::vector<jpeg_scan_info>& scans, unsigned int restart_interval = 0)
{
    unsigned char* file = nullptr;
    unsigned long size = 0;
    if (!compress(kind, width, height, samples.data(), scans, restart_interval, &file, &size))
        throw std::runtime_error("cannot make JPEG");
    bytes result(file, file + size);
    std::free(file);
    return result;
}

}  // namespace

bytes encode_jpeg(jpeg_kind kind, std::uint32_t width, std::uint32_t height, const bytes& samples)
{
    std::vector<jpeg_scan_info> scans;
    if (kind == jpeg_kind::scan_per_colour) {
        // One component, all coefficients 0 to 63, at full precision: three such scans replace the
        // single interleaved one.
        for (int c = 0; c < 3; ++c) scans.push_back({1, {c}, 0, 63, 0, 0});
    }
    return encode(kind, width, height, samples, scans);
}

bytes encode_jpeg_of_many_scans(std::uint32_t width, std::uint32_t height, const bytes& samples,
                                int refinements, unsigned int restart_interval)
{
    // The DC scan comes first, as a progressive file may not send a component's AC coefficients
    // before its DC.
    std::vector<jpeg_scan_info> scans{{1, {0}, 0, 0, 0, 0}};
    for (int k = 1; k < 64; ++k) {
        // With refinements = 2, each k gets a first scan without its two low bits, then scans for
        // bit 1 and bit 0: 1 + 63 × 3 = 190 scans in all. With 0, the first scan is already exact
        // and 64 remain.
        scans.push_back({1, {0}, k, k, 0, refinements});
        for (int bit = refinements; bit > 0; --bit) scans.push_back({1, {0}, k, k, bit, bit - 1});
    }
    return encode(jpeg_kind::gray, width, height, samples, scans, restart_interval);
}

std::size_t jpeg_marker_offset(const bytes& file, std::uint8_t code)
{
    // Writing the bound as at + 1 keeps it right for an empty file, where size() - 1 would wrap
    // round.
    for (std::size_t at = 0; at + 1 < file.size(); ++at) {
        if (file[at] == 0xFF && file[at + 1] == code) return at;
    }
    throw std::runtime_error("no such marker");
}

bytes with_jpeg_size(bytes file, std::uint16_t width, std::uint16_t height)
{
    // Walks from segment to segment after the two-byte SOI until a frame header, skipping C4
    // (Huffman tables) and CC (arithmetic conditioning), which share its code range. The file must
    // hold a frame header, as nothing else ends the walk.
    std::size_t frame = 2;
    while (!(file[frame] == 0xFF && file[frame + 1] >= 0xC0 && file[frame + 1] <= 0xCF &&
             file[frame + 1] != 0xC4 && file[frame + 1] != 0xCC))
        frame += 2 + (std::size_t{file[frame + 2]} << 8 | file[frame + 3]);
    // Height precedes width, after the marker, the length and the precision byte. A height of 700
    // is stored as 02 BC.
    file[frame + 5] = static_cast<std::uint8_t>(height >> 8);
    file[frame + 6] = static_cast<std::uint8_t>(height & 0xFF);
    file[frame + 7] = static_cast<std::uint8_t>(width >> 8);
    file[frame + 8] = static_cast<std::uint8_t>(width & 0xFF);
    return file;
}

bytes decode_jpeg_as_pic(const bytes& file)
{
    // Room for 16777216 bytes of RGB; decompress() refuses a larger picture.
    bytes pixels(std::size_t{1} << 24);
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    if (!decompress(file.data(), file.size(), pixels.data(), pixels.size(), &width, &height))
        throw std::runtime_error("cannot decode JPEG");
    // Cuts the buffer to the decoded pixels, so that none of its unused zeros reach the picture.
    pixels.resize(std::size_t{width} * height * 3);
    return concat(pic_header_bytes(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)),
                  pixels);
}

}  // namespace testing_support
