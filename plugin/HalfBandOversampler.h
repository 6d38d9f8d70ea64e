#pragma once

#include <vector>

/** 2x, 4x or 8x oversampling by a cascade of half-band polyphase allpass filters: the filters,
    the order of operations and the results of the JUCE 7 framework's
    `dsp::Oversampling<float>` with `filterHalfBandPolyphaseIIR` at maximum quality and without
    integer latency, bit for bit, at a fraction of its cost.

    Each pair of channels runs as one four-lane vector: left and right, each through the direct
    and the delayed allpass branch of a stage. Alone, a pair goes through all stages of the
    cascade one base-rate sample at a time, with the filters' state in local variables (in
    registers, as far as they go) for the whole block; several pairs (several signals run
    together) go through one stage after the other over short slices, with that stage's state of
    all of them in registers over a slice. Only the final rate is kept in memory.
    Between blocks it keeps the filters' state, and like the framework it sets every state value
    within 1e-8 of zero (and any NaN) to zero at the end of each block.

    `prepare` allocates; `reset`, `processUp` and `processDown` allocate nothing. */
class HalfBandOversampler
{
public:
    /** A cascade of `numStages` 2x stages: 1, 2 or 3 (2x, 4x or 8x). */
    explicit HalfBandOversampler(int numStages);
    ~HalfBandOversampler();

    HalfBandOversampler(HalfBandOversampler&&) noexcept;
    HalfBandOversampler& operator=(HalfBandOversampler&&) noexcept;

    /** Makes room for up to `numChannels` channels and blocks of up to `maxBlockSize` base-rate
        samples, and clears the filters. */
    void prepare(int numChannels, int maxBlockSize);

    /** Clears the filters' state. */
    void reset() noexcept;

    /** The oversampled channels, in the oversampler's own buffer. */
    struct Block
    {
        float* const* channels;
        int numChannels;
        int numSamples;
    };

    /** Up-samples `numChannels` channels (at most the prepared number) of `numSamples` samples
        (at most the prepared block size; more are not read) into the oversampler's buffer, and
        returns a view of the result: numSamples times the factor samples per channel, which may
        be changed in place before `processDown`. Channels beyond `numChannels` keep their state
        (where the framework runs its later stages over what its buffers last held for them). */
    Block processUp(const float* const* input, int numChannels, int numSamples) noexcept;

    /** Down-samples the oversampler's buffer, as `processUp` left it or as it was changed since,
        into `numSamples` samples of `numChannels` channels of `output`. */
    void processDown(float* const* output, int numChannels, int numSamples) noexcept;

    /** Up-samples several signals in one pass: `oversamplers[i]` takes `inputs[i]` with
        `channelCounts[i]` channels, all of `numSamples` samples, and `blocks[i]` receives its
        view. The result is that of separate calls, which it makes when the factors differ. */
    static void processUpTogether(HalfBandOversampler* const* oversamplers, const float* const* const* inputs,
                                  const int* channelCounts, Block* blocks, int numOversamplers,
                                  int numSamples) noexcept;

    /** Down-samples several signals of the same factor in one pass, as `processDown` each. */
    static void processDownTogether(HalfBandOversampler* const* oversamplers, float* const* const* outputs,
                                    const int* channelCounts, int numOversamplers, int numSamples) noexcept;

    int getNumStages() const noexcept { return numStages; }
    int getFactor() const noexcept { return 1 << numStages; }

    /** The cascade's delay in base-rate samples: a fraction, not rounded. */
    float getLatencyInSamples() const noexcept { return latency; }

    /** The largest block `prepare` made room for, in base-rate samples. */
    int getMaxBlockSize() const noexcept { return maxBlockSize; }

    struct ChannelPair;

private:
    class PairBatch;

    int numStages;
    float latency;
    int numChannels = 0;
    int maxBlockSize = 0;

    /** Coefficients, shared by all channel pairs, and one pair's state with them: the prototype
        that `prepare` and `reset` copy. */
    std::vector<ChannelPair> cleared;
    std::vector<ChannelPair> pairs;
    std::vector<float> samples;
    std::vector<float*> channelPointers;
};
