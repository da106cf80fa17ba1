/*
 * Parses the --threads value and settles how many threads a run takes, where 0 means that none
 * were asked for.
 */
#include "companions/formats/thread_count.h"

#include <algorithm>
#include <string>

#include "pic/platform.h"
#include "pic/run.h"

namespace companions {

unsigned parse_thread_count(const filters::filter_messages& messages, const char* text)
{
    unsigned count = 0;
    for (const char* digit = text; *digit != '\0'; ++digit) {
        // Once count is past the limit the next digit ends the loop, so it cannot overflow however
        // long the text is. Empty text leaves 0, refused below.
        if (*digit < '0' || *digit > '9' || count > most_threads) {
            count = 0;
            break;
        }
        count = count * 10 + static_cast<unsigned>(*digit - '0');
    }
    if (count < 1 || count > most_threads)
        pic::fail(messages.program, ("--threads takes a number from 1 to " + std::to_string(most_threads)).c_str(),
                  messages.usage_line);
    return count;
}

unsigned threads_to_use(unsigned asked)
{
    return asked != 0 ? asked : std::min(most_threads, pic::platform::usable_processors());
}

}  // namespace companions
