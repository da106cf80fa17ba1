#include "companions/png/png_reader.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

#include "companions/formats/other_formats.h"
#include "filters/file_messages.h"
#include "pic/checked_io.h"

namespace companions::png_codec {

// What libpng's callbacks leave for the C++ side: plain data only, since a
// failure leaves them by longjmp.
struct png_reader::state {
    std::FILE* input = nullptr;
    const char* input_name = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool truncated = false;
    int read_error = 0;
    int passes = 1;
    std::uint32_t rows_done = 0;
    // libpng asks for a few bytes at a time (chunk headers, CRCs) and the
    // input is unbuffered: reads go through this buffer.
    std::size_t buffered = 0;
    std::size_t taken = 0;
    png_byte buffer[1 << 16] = {};
    char message[256] = {};
};

namespace {

void on_error(png_structp png, png_const_charp message)
{
    auto* s = static_cast<png_reader::state*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep data, png_size_t length)
{
    auto* s = static_cast<png_reader::state*>(png_get_io_ptr(png));
    while (length > 0) {
        if (s->taken == s->buffered) {
            s->taken = 0;
            const pic::read_result read = pic::read_bytes(s->input, s->buffer);
            s->buffered = read.bytes;
            s->read_error = read.error;
            if (s->buffered == 0) {
                s->truncated = true;
                png_error(png, "truncated");
            }
        }
        const std::size_t part = std::min(length, s->buffered - s->taken);
        std::memcpy(data, s->buffer + s->taken, part);
        s->taken += part;
        data += part;
        length -= part;
    }
}

// The only frames that libpng's longjmp returns to. They hold nothing that
// needs a destructor, and use nothing after the jump but their arguments.
bool guarded_read_info(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

bool guarded_update_info(png_structp png, png_infop info, bool unpack, int* passes)
{
    if (setjmp(png_jmpbuf(png))) return false;
    if (unpack) png_set_packing(png);
    *passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

bool guarded_read_rows(png_structp png, png_bytep first, std::size_t stride, png_uint_32 count,
                       std::uint32_t* rows_done)
{
    if (setjmp(png_jmpbuf(png))) return false;
    for (*rows_done = 0; *rows_done < count; ++*rows_done)
        png_read_row(png, first + *rows_done * stride, nullptr);
    return true;
}

bool guarded_read_passes(png_structp png, png_bytep image, std::size_t stride, png_uint_32 height, int passes)
{
    if (setjmp(png_jmpbuf(png))) return false;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, image + y * stride, nullptr);
    }
    return true;
}

bool guarded_read_end(png_structp png)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_end(png, nullptr);
    return true;
}

png_samples::colour_kind kind_of(int colour_type)
{
    switch (colour_type) {
        case PNG_COLOR_TYPE_GRAY:
            return png_samples::colour_kind::gray;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            return png_samples::colour_kind::gray_alpha;
        case PNG_COLOR_TYPE_PALETTE:
            return png_samples::colour_kind::palette;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return png_samples::colour_kind::rgba;
        default:
            return png_samples::colour_kind::rgb;
    }
}

// The palette and any tRNS chunk, as the sample kernels take them.
void fill_transparency(png_structp png, png_infop info, png_samples::sample_format& format)
{
    if (format.kind == png_samples::colour_kind::palette) {
        png_colorp colours = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &colours, &count) & PNG_INFO_PLTE) {
            format.palette_size = static_cast<std::size_t>(std::clamp(count, 0, 256));
            for (int i = 0; i < count && i < 256; ++i)
                format.palette[static_cast<std::size_t>(i)] = {colours[i].red, colours[i].green,
                                                               colours[i].blue};
        }
    }
    png_bytep alpha = nullptr;
    int alpha_count = 0;
    png_color_16p key = nullptr;
    if (!(png_get_tRNS(png, info, &alpha, &alpha_count, &key) & PNG_INFO_tRNS)) return;
    if (format.kind == png_samples::colour_kind::palette) {
        for (int i = 0; i < alpha_count && i < 256; ++i)
            format.palette_alpha[static_cast<std::size_t>(i)] = alpha[i];
    } else if (key != nullptr && format.kind == png_samples::colour_kind::gray) {
        format.transparent_key = std::array<std::uint16_t, 3>{key->gray, 0, 0};
    } else if (key != nullptr && format.kind == png_samples::colour_kind::rgb) {
        format.transparent_key = std::array<std::uint16_t, 3>{key->red, key->green, key->blue};
    }
}

}  // namespace

png_reader::png_reader(std::FILE* input, const char* input_name) : state_(std::make_unique<state>())
{
    state_->input = input;
    state_->input_name = input_name;
    state_->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state_.get(), on_error, on_warning);
    if (state_->png == nullptr) return;
    state_->info = png_create_info_struct(state_->png);
    png_set_read_fn(state_->png, state_.get(), on_read);
    // Damage in any chunk ends the run, not only in those the pixels need.
    png_set_crc_action(state_->png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    // Sizes are judged here, with a message that names them.
    png_set_user_limits(state_->png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // Only the header, the palette, tRNS and the image data make the picture:
    // every other chunk is passed over unread (its CRC still checked), so a
    // bad value in one (sRGB, cHRM, a text) never refuses a file. What libpng
    // calls a benign error in the chunks that are read damages the picture
    // (image data to spare, a tRNS longer than the palette): a failure.
    png_set_keep_unknown_chunks(state_->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_benign_errors(state_->png, 0);
}

png_reader::~png_reader()
{
    png_destroy_read_struct(&state_->png, &state_->info, nullptr);
}

namespace {

bool failed(const png_reader::state& s, std::string& failure)
{
    if (s.read_error != 0) {
        failure = filters::read_failure(s.input_name, s.read_error);
    } else {
        failure = s.truncated ? filters::truncated(filters::input_name_of(s.input_name))
                              : filters::corrupt(filters::input_name_of(s.input_name), s.message);
    }
    return false;
}

}  // namespace

bool png_reader::read_info()
{
    if (state_->png == nullptr || state_->info == nullptr) {
        failure_ = "out of memory";
        return false;
    }
    state& s = *state_;
    const pic::read_result read = pic::read_bytes(s.input, s.buffer);
    s.buffered = read.bytes;
    if (read.error != 0) {
        failure_ = filters::read_failure(s.input_name, read.error);
        return false;
    }
    if (s.buffered < 8 || png_sig_cmp(s.buffer, 0, 8) != 0) {
        failure_ =
            wrong_format(filters::input_name_of(s.input_name), std::span(s.buffer, s.buffered), "a PNG file");
        return false;
    }
    // The header chunk comes first in every PNG file; libpng would pass over
    // an ancillary or private chunk before it and read the file all the same.
    constexpr std::size_t first_chunk_type = 12;
    if (s.buffered >= first_chunk_type + 4 && std::memcmp(s.buffer + first_chunk_type, "IHDR", 4) != 0) {
        failure_ = filters::corrupt(filters::input_name_of(s.input_name), "the first chunk is not IHDR");
        return false;
    }
    if (!guarded_read_info(state_->png, state_->info)) return failed(*state_, failure_);

    png_structp png = state_->png;
    png_infop info = state_->info;
    info_.width = png_get_image_width(png, info);
    info_.height = png_get_image_height(png, info);
    info_.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    info_.format.kind = kind_of(png_get_color_type(png, info));
    info_.format.bit_depth = png_get_bit_depth(png, info);
    fill_transparency(png, info, info_.format);
    return true;
}

bool png_reader::start_rows()
{
    if (!guarded_update_info(state_->png, state_->info, info_.format.bit_depth < 8, &state_->passes))
        return failed(*state_, failure_);
    return true;
}

bool png_reader::read_rows(std::span<std::uint8_t> rows, std::uint32_t count)
{
    if (count == 0) return true;
    const std::size_t stride = rows.size() / count;
    if (!guarded_read_rows(state_->png, rows.data(), stride, count, &state_->rows_done))
        return failed(*state_, failure_);
    return true;
}

std::uint32_t png_reader::rows_read() const
{
    return state_->rows_done;
}

bool png_reader::read_interlaced_image(std::span<std::uint8_t> image)
{
    if (info_.height == 0) return true;
    const std::size_t stride = image.size() / info_.height;
    if (!guarded_read_passes(state_->png, image.data(), stride, info_.height, state_->passes))
        return failed(*state_, failure_);
    return true;
}

bool png_reader::read_end()
{
    if (!guarded_read_end(state_->png)) return failed(*state_, failure_);
    return true;
}

}  // namespace companions::png_codec
