#include "convert/converter_frame.h"

#include "pic/checked_io.h"
#include "pic/process_exit.h"

namespace convert {

namespace {

constexpr const char* input_extension = ".pic";

[[noreturn]] void stop(const char* format, const std::string& name)
{
    std::printf(format, name.c_str());
    pic::end_process(1);
}

[[noreturn]] void stop_premature_eof()
{
    std::fputs("ERROR: premature EOF\n", stdout);
    pic::end_process(1);
}

[[noreturn]] void stop_cannot_write(const std::string& name)
{
    stop("ERROR: cannot write %s\n", name);
}

}  // namespace

std::string program_name(const char* invocation)
{
    if (invocation == nullptr) return {};
    const std::string name = invocation;
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

conversion start_conversion(int argc, char** argv, const converter_texts& texts)
{
    const std::string name = program_name(argc > 0 ? argv[0] : nullptr);
    if (argc != 2) {
        std::fputs(texts.title, stdout);
        stop("ERROR: usage is '%s image (.PIC)'\n", name);
    }
    const std::string base = argv[1];

    conversion run{};
    const std::string input_name = base + input_extension;
    run.input = pic::open_for_reading(input_name.c_str());
    if (run.input == nullptr) stop("ERROR: cannot read %s\n", input_name);

    for (const char* extension : texts.extensions) {
        std::string output_name = base + extension;
        std::FILE* stream = pic::open_for_writing(output_name.c_str());
        if (stream == nullptr) stop_cannot_write(output_name);
        run.outputs.push_back({stream, std::move(output_name)});
    }

    std::fputs(texts.title, stdout);
    std::printf("Reading PIC %s\n", input_name.c_str());
    std::printf(texts.writing_format,
                texts.writing_names_output ? run.outputs.front().name.c_str() : base.c_str());

    run.header = pic::read_pic_header_strict(run.input);
    run.pixels = std::uint64_t{run.header.width} * run.header.height;
    return run;
}

void read_chunk(const conversion& run, std::span<std::uint8_t> chunk)
{
    if (!pic::read_fully(run.input, chunk)) stop_premature_eof();
}

void write_output(const converter_output& output, std::span<const std::uint8_t> bytes)
{
    if (!pic::write_fully(output.stream, bytes)) stop_cannot_write(output.name);
}

void finish_conversion(const conversion& run)
{
    pic::close_input(run.input);
    for (const converter_output& output : run.outputs) {
        if (!pic::close_output(output.stream)) stop_cannot_write(output.name);
    }
}

}  // namespace convert
