#pragma once

#include "processor/dsp/CoeffBundle.h"

#include <memory>

// Designs the eleven style-filter sets for a request (runs on the builder thread).
std::unique_ptr<CoeffBundle> designCoeffBundle (const CoeffRequest& request);

// The sets the bundle-driven filters use from a prepare until the first designed bundle
// arrives (designed while preparing).
std::unique_ptr<CoeffBundle> designPlaceholderCoeffBundle (double sampleRate);
