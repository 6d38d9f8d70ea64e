#pragma once

#include "CompressorStage.h"
#include "DryStage.h"
#include "LiftStage.h"
#include "SideChainStage.h"

#include <optional>

class CorvathAudioProcessor;

/** What one block of the chain runs with: every parameter read once, at the start of the block,
    and turned into the settings of the stages. */
struct BlockSettings
{
    /** The "os" index: 0 off, 1 to 3 for 2x to 8x. */
    int oversampling = 0;

    /** Linear gains. */
    float inputGain = 1.0f;
    float wetGain = 1.0f;
    float makeUpGain = 1.0f;

    /** With AutoGain on, the make-up with its compensation, which the output gain takes after the
        make-up alone: two targets in every block, so that a ramp towards it starts again from
        the present gain in each. */
    std::optional<float> compensatedGain;

    SideChainStage::Settings sideChain;
    CompressorStage::Settings compressor;
    bool transX = false;
    LiftStage::Settings lift;
    DryStage::Settings dry;

    /** Reads the processor's parameters through its cached values. A parameter that a host has
        made NaN counts as its default. */
    static BlockSettings read(const CorvathAudioProcessor& processor) noexcept;

    /** The "os" index alone, as `read` gives it. */
    static int readOversampling(const CorvathAudioProcessor& processor) noexcept;
};
