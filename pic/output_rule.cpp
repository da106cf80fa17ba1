#include "pic/output_rule.h"

#include <vector>

#include "pic/platform.h"
#include "pic/run.h"

namespace pic {

namespace {

platform::file_identity identity_by_name(const planned_output& output)
{
    return output.path == nullptr ? platform::identity_of(stdout) : platform::identity_of(output.path);
}

// Output `index`, whose identity and terminal state are given, against the
// inputs and the outputs before it.
std::optional<clash> check_output(std::span<std::FILE* const> inputs, std::span<const planned_output> outputs,
                                  std::span<const platform::file_identity> earlier,
                                  const platform::file_identity& identity, bool terminal, std::size_t index)
{
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (platform::same_stored_file_or_pipe(identity, platform::identity_of(inputs[i])))
            return clash{clash_kind::output_is_input, index, i};
    }
    for (std::size_t i = 0; i < earlier.size(); ++i) {
        // Standard output twice is one stream, whatever is behind it.
        const bool both_standard = outputs[i].path == nullptr && outputs[index].path == nullptr;
        if (both_standard || platform::same_stored_file_or_channel(identity, earlier[i]))
            return clash{clash_kind::outputs_are_one_file, index, i};
    }
    if (outputs[index].refuses_terminal && terminal) return clash{clash_kind::output_is_terminal, index, 0};
    return std::nullopt;
}

}  // namespace

std::optional<clash> first_clash(std::span<std::FILE* const> inputs, std::span<const planned_output> outputs)
{
    std::vector<platform::file_identity> identities;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        identities.push_back(identity_by_name(outputs[i]));
        // A named terminal shows only once it is open.
        const bool terminal = outputs[i].path == nullptr && platform::is_terminal(stdout);
        const auto found =
            check_output(inputs, outputs, std::span(identities).first(i), identities[i], terminal, i);
        if (found) return found;
    }
    return std::nullopt;
}

std::optional<clash> clash_once_open(std::span<std::FILE* const> inputs,
                                     std::span<const planned_output> outputs,
                                     std::span<std::FILE* const> open, std::size_t index)
{
    std::vector<platform::file_identity> identities;
    for (std::size_t i = 0; i <= index; ++i) identities.push_back(platform::identity_of(open[i]));
    return check_output(inputs, outputs, std::span(identities).first(index), identities[index],
                        platform::is_terminal(open[index]), index);
}

void open_outputs(const output_opening& opening, std::span<output_file* const> outputs)
{
    // Last first: a file this run created may be open as a later output too,
    // and Windows removes no file while another handle holds it.
    const auto discard_all = [&](bool remove_created) {
        for (auto output = outputs.rbegin(); output != outputs.rend(); ++output) {
            if (*output != nullptr) (*output)->discard(remove_created);
        }
    };
    if (const auto found = first_clash(opening.inputs, opening.planned)) {
        opening.refuse(*found);
        end_process(1);
    }
    std::vector<std::FILE*> open;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        output_file* output = outputs[i];
        const char* path = opening.planned[i].path;
        if (output == nullptr) {
            open.push_back(stdout);
            continue;
        }
        if (path == nullptr) {
            output->use_standard_output();
        } else if (!output->open(path)) {
            // No clash: what was opened stays as it was, a new file empty.
            const int error = errno;
            discard_all(false);
            // The text gives the system's reason for the open that failed.
            errno = error;
            opening.cannot_open(i);
            end_process(1);
        }
        open.push_back(output->stream());
        if (const auto found = clash_once_open(opening.inputs, opening.planned, open, i)) {
            discard_all(true);
            opening.refuse(*found);
            end_process(1);
        }
        if (opening.empty_each_as_opened) output->start_writing();
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i] == nullptr || opening.planned[i].path != nullptr || !standard_output_was_closed())
            continue;
        // What a closed standard output is given reaches no one: the run
        // fails as a failed write there does, and the other outputs go as a
        // refused run's do.
        for (std::size_t other = 0; other < outputs.size(); ++other) {
            if (other != i && outputs[other] != nullptr) outputs[other]->discard(true);
        }
        outputs[i]->start_writing();
    }
    if (!opening.empty_each_as_opened) {
        for (output_file* output : outputs) {
            if (output != nullptr) output->start_writing();
        }
    }
}

}  // namespace pic
