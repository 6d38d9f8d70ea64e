#pragma once

#include "HalfBandOversampler.h"

#include <array>
#include <memory>

/** The oversampler that the chain runs its paths through: the framework's half-band polyphase IIR
    oversampling at maximum quality, computed with the paths side by side. */
using Oversampler = HalfBandOversampler;

/** One path's oversamplers, by factor: index 0, 1, 2 for 2x, 4x, 8x. */
using OversamplerSet = std::array<std::unique_ptr<Oversampler>, 3>;
