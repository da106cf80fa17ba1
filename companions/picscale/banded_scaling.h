#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "companions/picscale/helper_crew.h"
#include "companions/picscale/output_row_ring.h"
#include "companions/picscale/picture_scaler.h"
#include "companions/picscale/resample_weights.h"

namespace companions {

// A picture of a stored file scaled on helper threads, a band of output rows
// at a time: each helper reads its band's source rows where they lie and runs
// a scaler of its own over them, so that its rows of sums never leave its
// processor's cache, and puts the band's rows in a ring that the calling
// thread writes out in order. The source rows at a band's edges are read and
// summed by both bands they serve: bands are made long enough that this costs
// little, and where that would leave too few bands for the helpers, another
// order serves (threaded_scaling). A band's bytes are those of the whole
// picture's scaler, so the picture is the same for any number of threads.
class banded_scaling {
   public:
    using row_sink = picture_scaler::row_sink;
    // Reads whole source rows from `first_row` on into `room`, from any helper
    // at once; the rows read, fewer where the source ends or fails.
    using rows_at = std::function<std::size_t(std::uint32_t first_row, std::span<std::uint8_t> room)>;

    // The longest band's rows and the threads that take bands, where bands
    // suit the shape and `threads` asked; none where they do not.
    struct plan {
        std::uint32_t rows;
        unsigned threads;
    };
    static std::optional<plan> plan_for(filter_kind filter, picture_scaler::size from, picture_scaler::size to,
                                        int channels, unsigned threads);

    // `threads` helpers asked, bands of `rows`; fewer helpers where memory is
    // short or the system cannot start them all. `horizontal` is the whole
    // width's weights, which the scaling reads and does not keep a copy of.
    banded_scaling(filter_kind filter, picture_scaler::size from, picture_scaler::size to, int channels,
                   const split_axis& horizontal, unsigned threads, std::uint32_t rows);
    ~banded_scaling();
    banded_scaling(const banded_scaling&) = delete;
    banded_scaling& operator=(const banded_scaling&) = delete;

    // Whether helpers run: with none, the caller scales on its own.
    bool running() const { return crew_.started() > 0; }

    // Every output row goes to `sink`, in order. Where a source row is found
    // short, the output rows the whole rows before it complete go out and the
    // helpers stop; returns the source rows known whole.
    std::uint32_t run(const rows_at& read_at, const row_sink& sink);

   private:
    struct helper_state {
        std::unique_ptr<picture_scaler> scaler;
        // Source rows read where they lie; left unset, so that the helper's
        // own first reads touch its pages.
        std::unique_ptr<std::uint8_t[]> block;
    };

    bool make_helpers(unsigned count);
    void serve(std::size_t helper);
    enum class band_claim { taken, not_yet, none_left };
    band_claim claim(std::uint32_t& first, std::uint32_t& end, std::uint32_t spare);
    bool scale_band(std::uint32_t first, std::uint32_t end, helper_state& state);
    std::uint32_t rows_complete(std::uint32_t rows) const;
    bool make_state(helper_state& state);

    filter_kind filter_;
    picture_scaler::size from_;
    picture_scaler::size to_;
    int channels_;
    std::size_t row_bytes_;
    std::size_t out_row_bytes_;
    std::uint32_t band_rows_;  // the longest band
    std::size_t block_rows_;
    const split_axis& horizontal_;
    output_row_ring out_;
    vertical_extent extent_;
    std::vector<helper_state> states_;
    const rows_at* read_at_ = nullptr;

    std::mutex claim_mutex_;
    std::uint32_t next_row_ = 0;  // the first output row no band has taken
    // Last, so that everything the helpers use is there before they start.
    helper_crew crew_;
};

}  // namespace companions
