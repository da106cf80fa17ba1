#include "tests/support/jpeg_files.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {

namespace {

struct jump_errors {
    jpeg_error_mgr errors;
    std::jmp_buf jump;
};

void jump_out(j_common_ptr common)
{
    std::longjmp(reinterpret_cast<jump_errors*>(common->err)->jump, 1);
}

// The library leaves by longjmp: nothing here needs a destructor.
bool compress(jpeg_kind kind, JDIMENSION width, JDIMENSION height, const JSAMPLE* samples,
              unsigned char** file, unsigned long* size)
{
    jump_errors errors;
    jpeg_compress_struct encoder;
    encoder.err = jpeg_std_error(&errors.errors);
    errors.errors.error_exit = jump_out;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&encoder);
        return false;
    }
    jpeg_create_compress(&encoder);
    jpeg_mem_dest(&encoder, file, size);
    encoder.image_width = width;
    encoder.image_height = height;
    encoder.input_components = kind == jpeg_kind::gray ? 1 : kind == jpeg_kind::cmyk ? 4 : 3;
    encoder.in_color_space = kind == jpeg_kind::gray   ? JCS_GRAYSCALE
                             : kind == jpeg_kind::cmyk ? JCS_CMYK
                                                       : JCS_RGB;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 85, TRUE);
    if (kind == jpeg_kind::progressive) jpeg_simple_progression(&encoder);
    jpeg_start_compress(&encoder, TRUE);
    const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(encoder.input_components);
    while (encoder.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples + encoder.next_scanline * stride);
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    jpeg_destroy_compress(&encoder);
    return true;
}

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
    decoder.out_color_space = JCS_RGB;
    jpeg_start_decompress(&decoder);
    *width = decoder.output_width;
    *height = decoder.output_height;
    const std::size_t stride = std::size_t{decoder.output_width} * 3;
    if (stride * decoder.output_height > capacity) longjmp(errors.jump, 1);
    while (decoder.output_scanline < decoder.output_height) {
        JSAMPROW row = pixels + decoder.output_scanline * stride;
        jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    return true;
}

}  // namespace

bytes encode_jpeg(jpeg_kind kind, std::uint32_t width, std::uint32_t height, const bytes& samples)
{
    unsigned char* file = nullptr;
    unsigned long size = 0;
    if (!compress(kind, width, height, samples.data(), &file, &size))
        throw std::runtime_error("cannot make JPEG");
    bytes result(file, file + size);
    std::free(file);
    return result;
}

bytes decode_jpeg_as_pic(const bytes& file)
{
    bytes pixels(std::size_t{1} << 24);
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    if (!decompress(file.data(), file.size(), pixels.data(), pixels.size(), &width, &height))
        throw std::runtime_error("cannot decode JPEG");
    pixels.resize(std::size_t{width} * height * 3);
    return concat(pic_header_bytes(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height)),
                  pixels);
}

}  // namespace testing_support
