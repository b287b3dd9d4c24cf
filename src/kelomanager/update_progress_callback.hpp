#pragma once
// The listener that turns an archive reader's reports into progress-bar steps.
#include <cstdint>

#include "velkor/detail/vq/progress_ctx.hpp"

namespace kelomanager {

/// What an archive reader reports while it extracts.
enum class ExtractEvent { PrepareStart, FileStart, Progress, FileWritten, Warning, PostProcess };

/// Advances a bar when a file has been written: by the bytes written, or by 1 when counting
/// files. Every other report is ignored.
class UpdateProgressCallback {
public:
    explicit UpdateProgressCallback(vq::AdvanceProgressFunction advance, bool count_bytes = true)
        : advance_(std::move(advance)), count_bytes_(count_bytes) {}

    void operator()(ExtractEvent event, std::int64_t bytes = 0) const {
        if (event == ExtractEvent::FileWritten && advance_) advance_(count_bytes_ ? bytes : 1);
    }

private:
    vq::AdvanceProgressFunction advance_;
    bool count_bytes_;
};

}  // namespace kelomanager
