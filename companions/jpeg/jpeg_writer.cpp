#include "companions/jpeg/jpeg_writer.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it, and jerror.h needs it.
#include <jpeglib.h>
// (kept apart so that sorting leaves the order)
#include <jerror.h>

namespace companions::jpeg_codec {

namespace {

struct sampling {
    int horizontal;
    int vertical;
};

// The luma component's factors; the chroma components keep 1 x 1.
sampling luma_sampling(const jpeg_settings& settings)
{
    if (settings.gray) return {1, 1};
    switch (settings.subsampling) {
        case chroma_subsampling::none_444:
            return {1, 1};
        case chroma_subsampling::horizontal_422:
            return {2, 1};
        case chroma_subsampling::both_420:
            break;
    }
    return {2, 2};
}

std::uint64_t round_up(std::uint64_t value, std::uint64_t step)
{
    return (value + step - 1) / step * step;
}

std::uint64_t divide_up(std::uint64_t value, std::uint64_t divisor)
{
    return (value + divisor - 1) / divisor;
}

}  // namespace

bool holds_whole_picture(const jpeg_settings& settings)
{
    return settings.progressive || settings.optimize;
}

std::uint64_t whole_coefficient_bytes(std::uint32_t width, std::uint32_t height,
                                      const jpeg_settings& settings)
{
    const sampling largest = luma_sampling(settings);
    const int components = settings.gray ? 1 : 3;
    std::uint64_t blocks = 0;
    for (int c = 0; c < components; ++c) {
        const sampling own = c == 0 ? largest : sampling{1, 1};
        const std::uint64_t across = divide_up(std::uint64_t{width} * own.horizontal, 8 * largest.horizontal);
        const std::uint64_t down = divide_up(std::uint64_t{height} * own.vertical, 8 * largest.vertical);
        blocks += round_up(across, own.horizontal) * round_up(down, own.vertical);
    }
    return blocks * DCTSIZE2 * sizeof(JCOEF);
}

// Plain data only: the library's callbacks fill it and leave by longjmp.
struct jpeg_writer::state {
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    jpeg_destination_mgr destination{};
    std::jmp_buf jump{};
    bool created = false;
    bool memory_exceeded = false;
    std::uint64_t memory_bytes = 0;       // the bound on coefficients and held bytes together
    std::uint64_t coefficient_bytes = 0;  // what the library holds of the picture
    std::uint8_t* bytes = nullptr;        // the file's bytes not yet taken
    std::size_t size = 0;
    std::size_t capacity = 0;
    char message[JMSG_LENGTH_MAX] = {};
    JOCTET buffer[1 << 16] = {};
};

namespace {

constexpr const char* out_of_memory = "out of memory";

jpeg_writer::state& state_of(j_common_ptr common)
{
    // The error manager's client data is the writer's state.
    return *static_cast<jpeg_writer::state*>(common->client_data);
}

[[noreturn]] void on_error(j_common_ptr common)
{
    jpeg_writer::state& s = state_of(common);
    const int code = common->err->msg_code;
    // The library says it has no backing store when its own bound is reached;
    // "insufficient memory" is an allocation the system refused, below it.
    if (code == JERR_NO_BACKING_STORE) s.memory_exceeded = true;
    if (code == JERR_OUT_OF_MEMORY) {
        std::strcpy(s.message, out_of_memory);
    } else {
        common->err->format_message(common, s.message);
    }
    std::longjmp(s.jump, 1);
}

void on_message(j_common_ptr, int) {}

void keep(jpeg_writer::state& s, const JOCTET* data, std::size_t length)
{
    if (s.size + length > s.capacity) {
        if (s.coefficient_bytes + s.size + length > s.memory_bytes) {
            s.memory_exceeded = true;
            std::longjmp(s.jump, 1);
        }
        const std::size_t capacity = (s.size + length) * 2;
        void* grown = std::realloc(s.bytes, capacity);
        if (grown == nullptr) {
            std::strcpy(s.message, out_of_memory);
            std::longjmp(s.jump, 1);
        }
        s.bytes = static_cast<std::uint8_t*>(grown);
        s.capacity = capacity;
    }
    std::memcpy(s.bytes + s.size, data, length);
    s.size += length;
}

void on_destination_start(j_compress_ptr encoder)
{
    jpeg_writer::state& s = state_of(reinterpret_cast<j_common_ptr>(encoder));
    encoder->dest->next_output_byte = s.buffer;
    encoder->dest->free_in_buffer = sizeof s.buffer;
}

boolean on_buffer_full(j_compress_ptr encoder)
{
    jpeg_writer::state& s = state_of(reinterpret_cast<j_common_ptr>(encoder));
    keep(s, s.buffer, sizeof s.buffer);
    encoder->dest->next_output_byte = s.buffer;
    encoder->dest->free_in_buffer = sizeof s.buffer;
    return TRUE;
}

// What is in the buffer goes to the held bytes: after each batch of rows, so
// a file of one pass leaves as it is made, and at the end.
void take_buffer(jpeg_writer::state& s)
{
    keep(s, s.buffer, sizeof s.buffer - s.encoder.dest->free_in_buffer);
    s.encoder.dest->next_output_byte = s.buffer;
    s.encoder.dest->free_in_buffer = sizeof s.buffer;
}

void on_destination_end(j_compress_ptr encoder)
{
    take_buffer(state_of(reinterpret_cast<j_common_ptr>(encoder)));
}

// The only frames that the library's longjmp returns to. They hold nothing
// that needs a destructor, and use nothing after the jump but their arguments.
bool guarded_create(jpeg_writer::state* s)
{
    if (setjmp(s->jump)) return false;
    jpeg_create_compress(&s->encoder);
    return true;
}

// In the order the library's own command-line encoder sets them, so that the
// same settings give the same file: defaults, quality (never forced to
// baseline tables), sampling, Huffman optimization, then the progression,
// which depends on the components.
bool guarded_start(jpeg_writer::state* s, std::uint32_t width, std::uint32_t height,
                   const jpeg_settings* settings)
{
    if (setjmp(s->jump)) return false;
    jpeg_compress_struct& c = s->encoder;
    c.image_width = width;
    c.image_height = height;
    c.input_components = settings->gray ? 1 : 3;
    c.in_color_space = settings->gray ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, settings->quality, FALSE);
    const sampling luma = luma_sampling(*settings);
    c.comp_info[0].h_samp_factor = luma.horizontal;
    c.comp_info[0].v_samp_factor = luma.vertical;
    if (settings->optimize) c.optimize_coding = TRUE;
    if (settings->progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    take_buffer(*s);
    return true;
}

bool guarded_write_rows(jpeg_writer::state* s, const std::uint8_t* first, std::size_t stride,
                        JDIMENSION count)
{
    if (setjmp(s->jump)) return false;
    JSAMPROW rows[16];
    for (JDIMENSION done = 0; done < count;) {
        const JDIMENSION batch = count - done < 16 ? count - done : 16;
        // The library reads the rows and never writes them.
        for (JDIMENSION i = 0; i < batch; ++i) rows[i] = const_cast<JSAMPROW>(first + (done + i) * stride);
        done += jpeg_write_scanlines(&s->encoder, rows, batch);
    }
    take_buffer(*s);
    return true;
}

bool guarded_finish(jpeg_writer::state* s)
{
    if (setjmp(s->jump)) return false;
    jpeg_finish_compress(&s->encoder);
    return true;
}

}  // namespace

jpeg_writer::jpeg_writer() : state_(std::make_unique<state>())
{
    state& s = *state_;
    s.encoder.err = jpeg_std_error(&s.errors);
    s.errors.error_exit = on_error;
    s.errors.emit_message = on_message;
    s.encoder.client_data = &s;
    s.created = guarded_create(&s);
    if (!s.created) return;
    s.destination.init_destination = on_destination_start;
    s.destination.empty_output_buffer = on_buffer_full;
    s.destination.term_destination = on_destination_end;
    s.encoder.dest = &s.destination;
}

jpeg_writer::~jpeg_writer()
{
    if (state_->created) jpeg_destroy_compress(&state_->encoder);
    std::free(state_->bytes);
}

bool jpeg_writer::start(std::uint32_t width, std::uint32_t height, const jpeg_settings& settings,
                        std::uint64_t memory_bytes)
{
    state& s = *state_;
    if (!s.created) {
        failure_ = out_of_memory;
        return false;
    }
    s.memory_bytes = memory_bytes;
    s.coefficient_bytes =
        holds_whole_picture(settings) ? whole_coefficient_bytes(width, height, settings) : 0;
    s.encoder.mem->max_memory_to_use = static_cast<long>(memory_bytes);
    if (!guarded_start(&s, width, height, &settings)) {
        failure_ = s.message;
        return false;
    }
    return true;
}

bool jpeg_writer::write_rows(std::span<const std::uint8_t> rows, std::uint32_t count)
{
    if (count == 0) return true;
    if (!guarded_write_rows(state_.get(), rows.data(), rows.size() / count, count)) {
        failure_ = state_->message;
        return false;
    }
    return true;
}

bool jpeg_writer::finish()
{
    if (!guarded_finish(state_.get())) {
        failure_ = state_->message;
        return false;
    }
    return true;
}

bool jpeg_writer::memory_exceeded() const
{
    return state_->memory_exceeded;
}

std::span<const std::uint8_t> jpeg_writer::pending() const
{
    return {state_->bytes, state_->size};
}

void jpeg_writer::clear_pending()
{
    state_->size = 0;
}

}  // namespace companions::jpeg_codec
