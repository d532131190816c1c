#pragma once

#include "processor/dsp/CoeffBundle.h"

#include <cstdint>
#include <memory>

// Designs the eleven style-filter sets for a request, and stamps the bundle with the request's
// number. Allocates: it runs on the builder thread, in prepare, and on the audio thread only
// while the host renders offline. Null for a rate that is not positive.
std::unique_ptr<CoeffBundle> designCoeffBundle (const CoeffRequest& request, std::uint64_t requestNumber = 0);
