#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

/** The oversampler that the chain runs its paths through. */
using Oversampler = juce::dsp::Oversampling<float>;

/** One path's oversamplers, by factor: index 0, 1, 2 for 2x, 4x, 8x. */
using OversamplerSet = std::array<std::unique_ptr<Oversampler>, 3>;
