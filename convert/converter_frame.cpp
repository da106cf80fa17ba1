#include "convert/converter_frame.h"

#include "pic/checked_io.h"
#include "pic/platform.h"
#include "pic/process_exit.h"

namespace convert {

namespace {

constexpr const char* input_extension = ".pic";
constexpr const char* usage_format = "ERROR: usage is '%s image (.PIC)'\n";
constexpr const char* cannot_read_format = "ERROR: cannot read %s\n";
constexpr const char* cannot_write_format = "ERROR: cannot write %s\n";
constexpr const char* premature_eof = "ERROR: premature EOF\n";
// Standard output carries the messages themselves, so this one goes to error.
constexpr const char* cannot_write_standard_output = "ERROR: cannot write standard output\n";

// An error line belongs on standard output; one that could not be written
// there is written to standard error as it stands, so that no run fails
// unsaid. The title and progress lines are not repeated there.
[[noreturn]] void stop_with_line(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) std::fputs(line.c_str(), stderr);
    pic::end_process(1);
}

[[noreturn]] void stop(const char* format, const std::string& name)
{
    const int length = std::snprintf(nullptr, 0, format, name.c_str());
    std::string line(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(line.data(), line.size() + 1, format, name.c_str());
    stop_with_line(line);
}

[[noreturn]] void stop_cannot_write(const std::string& name)
{
    stop(cannot_write_format, name);
}

[[noreturn]] void stop_cannot_write_standard_output()
{
    std::fputs(cannot_write_standard_output, stderr);
    pic::end_process(1);
}

}  // namespace

std::string program_name(const char* invocation)
{
    if (invocation == nullptr) return {};
    const std::string name = invocation;
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string::npos ? name : name.substr(separator + 1);
}

conversion start_conversion(int argc, char** argv, const converter_texts& texts,
                            std::span<const std::span<std::uint8_t>> output_buffers)
{
    pic::start_program();
    const std::string name = program_name(argc > 0 ? argv[0] : nullptr);
    if (argc != 2) {
        std::fputs(texts.title, stdout);
        stop(usage_format, name);
    }
    const std::string base = argv[1];

    conversion run{};
    const std::string input_name = base + input_extension;
    run.input = pic::open_for_reading(input_name.c_str());
    if (run.input == nullptr) stop(cannot_read_format, input_name);
    // The progress lines would be appended to the picture.
    const pic::platform::file_identity input = pic::platform::identity_of(run.input);
    pic::platform::file_identity lines = pic::platform::identity_of(stdout);
    if (!lines.storage) lines.known = false;  // a pipe, terminal or device is never a file here
    if (pic::platform::same_file(lines, input)) stop_cannot_write_standard_output();

    // Creating an output truncates it: one that is the input or another output
    // by another name (a link) is refused before any is opened, and so is the
    // file standard output writes to, or the lines would land in it.
    std::vector<std::string> output_names;
    std::vector<pic::platform::file_identity> output_identities;
    for (const char* extension : texts.extensions) {
        std::string output_name = base + extension;
        const pic::platform::file_identity output = pic::platform::identity_of(output_name.c_str());
        if (pic::platform::same_file(output, input)) stop_cannot_write(output_name);
        for (const pic::platform::file_identity& earlier : output_identities) {
            if (pic::platform::same_file(earlier, output)) stop_cannot_write(output_name);
        }
        if (pic::platform::same_file(lines, output)) stop_cannot_write_standard_output();
        output_names.push_back(std::move(output_name));
        output_identities.push_back(output);
    }

    run.outputs.reserve(output_names.size());
    for (std::size_t i = 0; i < output_names.size(); ++i) {
        // A link to an output that did not exist yet shows only now.
        for (const pic::output_file& earlier : run.outputs) {
            if (earlier.is_file(output_names[i].c_str())) stop_cannot_write(output_names[i]);
        }
        pic::output_file& output = run.outputs.emplace_back(
            std::move(output_names[i]), output_buffers[i],
            [](const pic::output_file& failed) { stop_cannot_write(failed.name()); });
        if (!output.create(output.name().c_str())) stop_cannot_write(output.name());
    }

    std::fputs(texts.title, stdout);
    std::printf("Reading PIC %s\n", input_name.c_str());
    std::printf(texts.writing_format,
                texts.writing_names_output ? run.outputs.front().name().c_str() : base.c_str());

    const pic::header_read header = pic::read_pic_header(run.input);
    if (!header.complete()) stop_with_line(premature_eof);
    run.header = header.header();
    run.pixels = std::uint64_t{run.header.width} * run.header.height;
    return run;
}

chunk_block read_chunk_block(const conversion& run, std::span<std::uint8_t> block, std::size_t chunk_bytes)
{
    const std::size_t got = block.empty() ? 0 : std::fread(block.data(), 1, block.size(), run.input);
    if (got == block.size()) return {got, false};
    return {got / chunk_bytes * chunk_bytes, true};
}

void fail_premature_eof(conversion& run)
{
    for (pic::output_file& output : run.outputs) output.drain();
    stop_with_line(premature_eof);
}

void finish_conversion(conversion& run)
{
    pic::close_input(run.input);
    for (pic::output_file& output : run.outputs) output.finish();
    // A full device or a closed pipe (with SIGPIPE ignored) lost the lines.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) stop_cannot_write_standard_output();
}

}  // namespace convert
