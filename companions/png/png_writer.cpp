/*
 * Encodes 8-bit gray or RGB rows through libpng into a growing memory buffer, which the caller
 * reads with pending() and empties with clear_pending(). The calls go start, write_rows as often
 * as needed, then finish. When libpng fails, on_error saves the message in the shared state and
 * jumps back into the guarded_ function that made the call; that returns false, and the public
 * method copies the message to failure_.
 */
#include "companions/png/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

namespace companions::png_codec {

// Plain data only: libpng's callbacks fill it and may leave by longjmp.
struct png_writer::state {
    png_structp png = nullptr;
    png_infop info = nullptr;
    // Grown with realloc and released with free in the destructor; the first `size` of its
    // `capacity` bytes are filled.
    std::uint8_t* bytes = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
    char message[256] = {};
};

namespace {

// libpng requires that this handler not return. The text is copied first, cut to 255 characters if
// longer.
void on_error(png_structp png, png_const_charp message)
{
    auto* s = static_cast<png_writer::state*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t length)
{
    auto* s = static_cast<png_writer::state*>(png_get_io_ptr(png));
    if (s->size + length > s->capacity) {
        // Doubling what is needed keeps reallocations few: 100 bytes held and 60 more to come give
        // room for 320.
        const std::size_t capacity = (s->size + length) * 2;
        void* grown = std::realloc(s->bytes, capacity);
        // png_error does not return, and the old block stays in `bytes`, so the destructor still
        // frees it.
        if (grown == nullptr) png_error(png, "out of memory");
        s->bytes = static_cast<std::uint8_t*>(grown);
        s->capacity = capacity;
    }
    std::memcpy(s->bytes + s->size, data, length);
    s->size += length;
}

void on_flush(png_structp) {}

// The only frames that libpng's longjmp returns to; they hold nothing that
// needs a destructor.
bool guarded_start(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, int colour_type,
                   const png_compression* compression)
{
    // Each guarded function sets its own jump point, since one is valid only while the function
    // that set it is still running.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, width, height, 8, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, compression->zlib_level);
    png_set_compression_strategy(png, compression->zlib_strategy);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, compression->row_filters);
    // The signature and header go out here, so pending() has bytes before the first row.
    png_write_info(png, info);
    return true;
}

bool guarded_write_rows(png_structp png, png_const_bytep first, std::size_t stride, png_uint_32 count)
{
    if (setjmp(png_jmpbuf(png))) return false;
    for (png_uint_32 y = 0; y < count; ++y) png_write_row(png, first + y * stride);
    return true;
}

bool guarded_finish(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_end(png, info);
    return true;
}

}  // namespace

// libpng keeps the address of the state for its callbacks, so the state has its own allocation. A
// failed create call shows only in start().
png_writer::png_writer() : state_(std::make_unique<state>())
{
    state_->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state_.get(), on_error, on_warning);
    if (state_->png == nullptr) return;
    state_->info = png_create_info_struct(state_->png);
    png_set_write_fn(state_->png, state_.get(), on_write, on_flush);
}

png_writer::~png_writer()
{
    png_destroy_write_struct(&state_->png, &state_->info);
    std::free(state_->bytes);
}

bool png_writer::start(std::uint32_t width, std::uint32_t height, bool gray,
                       const png_compression& compression)
{
    if (state_->png == nullptr || state_->info == nullptr) {
        failure_ = "out of memory";
        return false;
    }
    if (!guarded_start(state_->png, state_->info, width, height,
                       gray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, &compression)) {
        failure_ = state_->message;
        return false;
    }
    return true;
}

bool png_writer::write_rows(std::span<const std::uint8_t> rows, std::uint32_t count)
{
    // Also keeps the division below from a zero divisor. The stride is derived: 1200 bytes in 4
    // rows make 300 each.
    if (count == 0) return true;
    if (!guarded_write_rows(state_->png, rows.data(), rows.size() / count, count)) {
        failure_ = state_->message;
        return false;
    }
    return true;
}

bool png_writer::finish()
{
    if (!guarded_finish(state_->png, state_->info)) {
        failure_ = state_->message;
        return false;
    }
    return true;
}

// The span holds only until the next call that writes, which may move the buffer or, after
// clear_pending(), overwrite it.
std::span<const std::uint8_t> png_writer::pending() const
{
    return {state_->bytes, state_->size};
}

void png_writer::clear_pending()
{
    // The capacity is kept, so later rows reuse the same memory.
    state_->size = 0;
}

}  // namespace companions::png_codec
