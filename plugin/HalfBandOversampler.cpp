#include "HalfBandOversampler.h"

#include "HalfBandDesign.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
using Float4 = float __attribute__((vector_size(16)));
using Int4 = std::int32_t __attribute__((vector_size(16)));

Float4 load(const float* source) noexcept
{
    Float4 v;
    std::memcpy(&v, source, sizeof v);
    return v;
}

void store(float* destination, Float4 v) noexcept
{
    std::memcpy(destination, &v, sizeof v);
}

/** `x` where it lies beyond 1e-8 from zero, else 0 (NaN too): the framework's guard against
    denormals in filter state, lane by lane. */
Float4 snapToZero(Float4 x) noexcept
{
    const Int4 keep = (x < -1.0e-8f) | (x > 1.0e-8f);
    return (Float4)((Int4)x & keep);
}

/** Lanes 0 and 1 of `a`, 2 and 3 of `b`. */
Float4 lowOfFirstHighOfSecond(Float4 a, Float4 b) noexcept
{
    return __builtin_shufflevector(a, b, 0, 1, 6, 7);
}

/** The low halves of both, side by side. */
Float4 lowHalves(Float4 a, Float4 b) noexcept
{
    return __builtin_shufflevector(a, b, 0, 1, 4, 5);
}

/** One 2x stage's filter in one direction for a pair of channels: lanes 0 and 1 hold the left and
    right channel in the direct branch, lanes 2 and 3 in the delayed branch. The direct branch
    has `Sections` allpass sections, the delayed one `DelayedSections` (as many or one fewer); in
    the section that only the direct branch has, the delayed lanes compute nothing used. */
template <int Sections, int DelayedSections>
struct Chain
{
    static_assert(DelayedSections == Sections || DelayedSections == Sections - 1);
    static constexpr int numDelayedSections = DelayedSections;
    static constexpr std::size_t size = Sections;

    Float4 alpha[size]{};
    Float4 state[size]{};

    /** Both branches over one sample each, with the section's arithmetic exactly as the
        framework's: out = alpha x + s, then s = x - alpha out. */
    inline Float4 step(Float4 x) noexcept
    {
        Float4 in = x;
        Float4 delayedOut = x;

        for (int n = 0; n < Sections; ++n)
        {
            if (n == DelayedSections)
                delayedOut = in;

            const Float4 out = alpha[n] * in + state[n];
            state[n] = in - alpha[n] * out;
            in = out;
        }

        if constexpr (DelayedSections == Sections)
            return in;
        else
            return lowOfFirstHighOfSecond(in, delayedOut);
    }

    void snapStateToZero() noexcept
    {
        for (auto& s : state)
            s = snapToZero(s);
    }
};

/** Keeps lanes 1 and 3 (the right channel) of `before` in `after`. */
template <class T>
void keepRightChannel(const T& before, T& after) noexcept
{
    for (size_t n = 0; n < T::size; ++n)
        after.state[n] = __builtin_shufflevector(after.state[n], before.state[n], 0, 5, 2, 7);
}
} // namespace

/** The filters of one pair of channels (or of one channel, in the left lanes), each stage's up- and
    down-sampling filter, with the section counts of the maximum-quality design. */
struct HalfBandOversampler::ChannelPair
{
    Chain<4, 3> up0;
    Chain<3, 2> up1;
    Chain<2, 2> up2;
    Chain<3, 3> down0;
    Chain<2, 2> down1;
    Chain<2, 1> down2;

    /** Per down-sampling stage, the delayed branch's last output (lanes 2 and 3), which the next
        output adds to the direct branch's. */
    Float4 lastDelayed[3]{};

    void snapUpStateToZero() noexcept
    {
        up0.snapStateToZero();
        up1.snapStateToZero();
        up2.snapStateToZero();
    }

    void snapDownStateToZero() noexcept
    {
        down0.snapStateToZero();
        down1.snapStateToZero();
        down2.snapStateToZero();
    }

    /** Everything of the right channel back as it was in `before`. */
    void keepRightChannelOf(const ChannelPair& before) noexcept
    {
        keepRightChannel(before.up0, up0);
        keepRightChannel(before.up1, up1);
        keepRightChannel(before.up2, up2);
        keepRightChannel(before.down0, down0);
        keepRightChannel(before.down1, down1);
        keepRightChannel(before.down2, down2);

        for (int i = 0; i < 3; ++i)
            lastDelayed[i] = __builtin_shufflevector(lastDelayed[i], before.lastDelayed[i], 0, 5, 2, 7);
    }
};

namespace
{
using ChannelPair = HalfBandOversampler::ChannelPair;

template <class T>
void setCoefficients(T& chain, const HalfBandDesign::Filter& filter)
{
    assert(filter.direct.size() == T::size && filter.delayed.size() == T::numDelayedSections);

    for (size_t n = 0; n < T::size; ++n)
    {
        const float direct = n < filter.direct.size() ? filter.direct[n] : 0.0f;
        const float delayed = n < filter.delayed.size() ? filter.delayed[n] : 0.0f;
        chain.alpha[n] = Float4{direct, direct, delayed, delayed};
    }
}

/** One channel pair's share of a pass: where its samples come from and where they go. A lone
    channel runs in the left lanes, with its own samples in the right ones too, and writes only
    its left output. */
struct PairJob
{
    ChannelPair* filters;
    const float* left;
    const float* right;
    float* outLeft;
    float* outRight; // null for a lone channel
};

/** An up-sampling stage's input: one sample of both channels, for both branches. */
Float4 broadcastPair(float left, float right) noexcept
{
    return Float4{left, right, left, right};
}

/** The input of the next up-sampling stage from an output (lanes: left and right of the even
    sample, then of the odd one): the even sample, or the odd one, for both branches. */
Float4 evenOutput(Float4 y) noexcept
{
    return __builtin_shufflevector(y, y, 0, 1, 0, 1);
}

Float4 oddOutput(Float4 y) noexcept
{
    return __builtin_shufflevector(y, y, 2, 3, 2, 3);
}

/** Writes the two samples per channel of an up-sampling stage's output from index 2 j. */
inline void writeTwo(const PairJob& job, Float4 y, int j) noexcept
{
    job.outLeft[2 * j] = y[0];
    job.outLeft[2 * j + 1] = y[2];

    if (job.outRight != nullptr)
    {
        job.outRight[2 * j] = y[1];
        job.outRight[2 * j + 1] = y[3];
    }
}

/** Writes the four samples per channel of two consecutive outputs from index 4 j. */
inline void writeFour(const PairJob& job, Float4 y0, Float4 y1, int j) noexcept
{
    store(job.outLeft + 4 * j, __builtin_shufflevector(y0, y1, 0, 2, 4, 6));

    if (job.outRight != nullptr)
        store(job.outRight + 4 * j, __builtin_shufflevector(y0, y1, 1, 3, 5, 7));
}

/** One down-sampling step: both branches over two high-rate samples (lanes: left and right of the
    even sample, then of the odd one); returns, in lanes 0 and 1, half the sum of the direct
    branch's output and the delayed branch's previous one, as the framework adds them. */
template <class T>
inline Float4 downStep(T& chain, Float4& lastDelayed, Float4 x) noexcept
{
    const Float4 y = chain.step(x);
    const Float4 sum = __builtin_shufflevector(lastDelayed, lastDelayed, 2, 3, 2, 3) + y;
    lastDelayed = y;
    return sum * 0.5f;
}

/** Down-sampling inputs: two high-rate samples of both channels, from four samples of each. */
Float4 firstTwo(Float4 left, Float4 right) noexcept
{
    return __builtin_shufflevector(left, right, 0, 4, 1, 5);
}

Float4 lastTwo(Float4 left, Float4 right) noexcept
{
    return __builtin_shufflevector(left, right, 2, 6, 3, 7);
}

/** The down-sampling input of two samples per channel from index 2 k. */
inline Float4 readTwo(const PairJob& job, int k) noexcept
{
    return Float4{job.left[2 * k], job.right[2 * k], job.left[2 * k + 1], job.right[2 * k + 1]};
}

inline void writeBase(const PairJob& job, Float4 base, int i) noexcept
{
    job.outLeft[i] = base[0];

    if (job.outRight != nullptr)
        job.outRight[i] = base[1];
}

//==============================================================================
// One pair: each base-rate sample goes through all stages at once, every stage's state held in
// local variables (in registers, as far as they go) for the whole block; the stages' chains
// overlap in the processor.

template <int NumStages>
void upsampleOnePair(const PairJob& job, int numSamples) noexcept
{
    auto up0 = job.filters->up0;
    auto up1 = job.filters->up1;
    auto up2 = job.filters->up2;

    for (int i = 0; i < numSamples; ++i)
    {
        const Float4 y = up0.step(broadcastPair(job.left[i], job.right[i]));

        if constexpr (NumStages == 1)
        {
            writeTwo(job, y, i);
        }
        else
        {
            const Float4 y0 = up1.step(evenOutput(y));
            const Float4 y1 = up1.step(oddOutput(y));

            if constexpr (NumStages == 2)
            {
                writeFour(job, y0, y1, i);
            }
            else
            {
                const Float4 z0 = up2.step(evenOutput(y0));
                const Float4 z1 = up2.step(oddOutput(y0));
                const Float4 z2 = up2.step(evenOutput(y1));
                const Float4 z3 = up2.step(oddOutput(y1));
                writeFour(job, z0, z1, 2 * i);
                writeFour(job, z2, z3, 2 * i + 1);
            }
        }
    }

    job.filters->up0 = up0;
    job.filters->up1 = up1;
    job.filters->up2 = up2;
}

template <int NumStages>
void downsampleOnePair(const PairJob& job, int numSamples) noexcept
{
    auto& filters = *job.filters;
    auto down0 = filters.down0;
    auto down1 = filters.down1;
    auto down2 = filters.down2;
    Float4 last0 = filters.lastDelayed[0];
    Float4 last1 = filters.lastDelayed[1];
    Float4 last2 = filters.lastDelayed[2];

    for (int i = 0; i < numSamples; ++i)
    {
        Float4 x;

        if constexpr (NumStages == 1)
        {
            x = readTwo(job, i);
        }
        else if constexpr (NumStages == 2)
        {
            const Float4 l = load(job.left + 4 * i);
            const Float4 r = load(job.right + 4 * i);
            const Float4 v0 = downStep(down1, last1, firstTwo(l, r));
            const Float4 v1 = downStep(down1, last1, lastTwo(l, r));
            x = lowHalves(v0, v1);
        }
        else
        {
            const Float4 l0 = load(job.left + 8 * i);
            const Float4 r0 = load(job.right + 8 * i);
            const Float4 l1 = load(job.left + 8 * i + 4);
            const Float4 r1 = load(job.right + 8 * i + 4);
            const Float4 w0 = downStep(down2, last2, firstTwo(l0, r0));
            const Float4 w1 = downStep(down2, last2, lastTwo(l0, r0));
            const Float4 w2 = downStep(down2, last2, firstTwo(l1, r1));
            const Float4 w3 = downStep(down2, last2, lastTwo(l1, r1));
            const Float4 v0 = downStep(down1, last1, lowHalves(w0, w1));
            const Float4 v1 = downStep(down1, last1, lowHalves(w2, w3));
            x = lowHalves(v0, v1);
        }

        writeBase(job, downStep(down0, last0, x), i);
    }

    filters.down0 = down0;
    filters.down1 = down1;
    filters.down2 = down2;
    filters.lastDelayed[0] = last0;
    filters.lastDelayed[1] = last1;
    filters.lastDelayed[2] = last2;
}

//==============================================================================
// Several pairs: one stage after the other over slices of the block, all pairs' state of that
// stage in registers over a slice and their independent chains overlapping, with the stages'
// intermediate samples in small buffers on the stack.

/** Base-rate samples per slice. */
constexpr int sliceLength = 64;

/** An array of N values of T, N being one of the int counts above. */
template <class T, int N>
using ArrayOf = T[static_cast<std::size_t>(N)];

template <int NumStages, int NumPairs>
void upsamplePairs(const PairJob* jobs, int numSamples) noexcept
{
    // Outputs of the first and second stage, one vector per input sample.
    ArrayOf<ArrayOf<Float4, sliceLength>, NumPairs> first;
    ArrayOf<ArrayOf<Float4, 2 * sliceLength>, NumPairs> second;

    for (int start = 0; start < numSamples; start += sliceLength)
    {
        const int length = std::min(sliceLength, numSamples - start);
        ArrayOf<Chain<4, 3>, NumPairs> up0;

        for (int p = 0; p < NumPairs; ++p)
            up0[p] = jobs[p].filters->up0;

        for (int i = 0; i < length; ++i)
        {
            for (int p = 0; p < NumPairs; ++p)
            {
                const auto& job = jobs[p];
                const Float4 y = up0[p].step(broadcastPair(job.left[start + i], job.right[start + i]));

                if constexpr (NumStages == 1)
                    writeTwo(job, y, start + i);
                else
                    first[p][i] = y;
            }
        }

        for (int p = 0; p < NumPairs; ++p)
            jobs[p].filters->up0 = up0[p];

        if constexpr (NumStages >= 2)
        {
            ArrayOf<Chain<3, 2>, NumPairs> up1;

            for (int p = 0; p < NumPairs; ++p)
                up1[p] = jobs[p].filters->up1;

            for (int i = 0; i < length; ++i)
            {
                for (int p = 0; p < NumPairs; ++p)
                {
                    const Float4 y0 = up1[p].step(evenOutput(first[p][i]));
                    const Float4 y1 = up1[p].step(oddOutput(first[p][i]));

                    if constexpr (NumStages == 2)
                    {
                        writeFour(jobs[p], y0, y1, start + i);
                    }
                    else
                    {
                        second[p][2 * i] = y0;
                        second[p][2 * i + 1] = y1;
                    }
                }
            }

            for (int p = 0; p < NumPairs; ++p)
                jobs[p].filters->up1 = up1[p];
        }

        if constexpr (NumStages == 3)
        {
            ArrayOf<Chain<2, 2>, NumPairs> up2;

            for (int p = 0; p < NumPairs; ++p)
                up2[p] = jobs[p].filters->up2;

            for (int j = 0; j < 2 * length; ++j)
            {
                for (int p = 0; p < NumPairs; ++p)
                {
                    const Float4 z0 = up2[p].step(evenOutput(second[p][j]));
                    const Float4 z1 = up2[p].step(oddOutput(second[p][j]));
                    writeFour(jobs[p], z0, z1, 2 * start + j);
                }
            }

            for (int p = 0; p < NumPairs; ++p)
                jobs[p].filters->up2 = up2[p];
        }
    }
}

template <int NumStages, int NumPairs>
void downsamplePairs(const PairJob* jobs, int numSamples) noexcept
{
    // Inputs of the second and first stage: two samples of both channels per vector.
    ArrayOf<ArrayOf<Float4, 2 * sliceLength>, NumPairs> intoSecond;
    ArrayOf<ArrayOf<Float4, sliceLength>, NumPairs> intoFirst;

    for (int start = 0; start < numSamples; start += sliceLength)
    {
        const int length = std::min(sliceLength, numSamples - start);

        if constexpr (NumStages == 3)
        {
            ArrayOf<Chain<2, 1>, NumPairs> down2;
            ArrayOf<Float4, NumPairs> last2;

            for (int p = 0; p < NumPairs; ++p)
            {
                down2[p] = jobs[p].filters->down2;
                last2[p] = jobs[p].filters->lastDelayed[2];
            }

            for (int j = 0; j < 2 * length; ++j)
            {
                for (int p = 0; p < NumPairs; ++p)
                {
                    const Float4 l = load(jobs[p].left + 4 * (2 * start + j));
                    const Float4 r = load(jobs[p].right + 4 * (2 * start + j));
                    const Float4 w0 = downStep(down2[p], last2[p], firstTwo(l, r));
                    const Float4 w1 = downStep(down2[p], last2[p], lastTwo(l, r));
                    intoSecond[p][j] = lowHalves(w0, w1);
                }
            }

            for (int p = 0; p < NumPairs; ++p)
            {
                jobs[p].filters->down2 = down2[p];
                jobs[p].filters->lastDelayed[2] = last2[p];
            }
        }

        if constexpr (NumStages >= 2)
        {
            ArrayOf<Chain<2, 2>, NumPairs> down1;
            ArrayOf<Float4, NumPairs> last1;

            for (int p = 0; p < NumPairs; ++p)
            {
                down1[p] = jobs[p].filters->down1;
                last1[p] = jobs[p].filters->lastDelayed[1];
            }

            for (int i = 0; i < length; ++i)
            {
                for (int p = 0; p < NumPairs; ++p)
                {
                    Float4 x0, x1;

                    if constexpr (NumStages == 3)
                    {
                        x0 = intoSecond[p][2 * i];
                        x1 = intoSecond[p][2 * i + 1];
                    }
                    else
                    {
                        const Float4 l = load(jobs[p].left + 4 * (start + i));
                        const Float4 r = load(jobs[p].right + 4 * (start + i));
                        x0 = firstTwo(l, r);
                        x1 = lastTwo(l, r);
                    }

                    const Float4 v0 = downStep(down1[p], last1[p], x0);
                    const Float4 v1 = downStep(down1[p], last1[p], x1);
                    intoFirst[p][i] = lowHalves(v0, v1);
                }
            }

            for (int p = 0; p < NumPairs; ++p)
            {
                jobs[p].filters->down1 = down1[p];
                jobs[p].filters->lastDelayed[1] = last1[p];
            }
        }

        ArrayOf<Chain<3, 3>, NumPairs> down0;
        ArrayOf<Float4, NumPairs> last0;

        for (int p = 0; p < NumPairs; ++p)
        {
            down0[p] = jobs[p].filters->down0;
            last0[p] = jobs[p].filters->lastDelayed[0];
        }

        for (int i = 0; i < length; ++i)
        {
            for (int p = 0; p < NumPairs; ++p)
            {
                const Float4 x = NumStages == 1 ? readTwo(jobs[p], start + i) : intoFirst[p][i];
                writeBase(jobs[p], downStep(down0[p], last0[p], x), start + i);
            }
        }

        for (int p = 0; p < NumPairs; ++p)
        {
            jobs[p].filters->down0 = down0[p];
            jobs[p].filters->lastDelayed[0] = last0[p];
        }
    }
}

/** The most pairs one pass runs together; more would no longer keep their state in registers. */
constexpr int maxPairsTogether = 3;

template <int NumStages>
void run(bool up, const PairJob* jobs, int numJobs, int numSamples) noexcept
{
    switch (numJobs)
    {
    case 0:
        break;
    case 1:
        up ? upsampleOnePair<NumStages>(jobs[0], numSamples)
           : downsampleOnePair<NumStages>(jobs[0], numSamples);
        break;
    case 2:
        up ? upsamplePairs<NumStages, 2>(jobs, numSamples) : downsamplePairs<NumStages, 2>(jobs, numSamples);
        break;
    default:
        up ? upsamplePairs<NumStages, 3>(jobs, numSamples) : downsamplePairs<NumStages, 3>(jobs, numSamples);
        break;
    }
}

/** Runs up to maxPairsTogether pairs over a block. */
void run(int numStages, bool up, const PairJob* jobs, int numJobs, int numSamples) noexcept
{
    switch (numStages)
    {
    case 1:
        run<1>(up, jobs, numJobs, numSamples);
        break;
    case 2:
        run<2>(up, jobs, numJobs, numSamples);
        break;
    default:
        run<3>(up, jobs, numJobs, numSamples);
        break;
    }
}
} // namespace

//==============================================================================
HalfBandOversampler::HalfBandOversampler(int stages)
    : numStages(std::clamp(stages, 1, 3)), latency(HalfBandDesign::maximumQualityLatency(numStages))
{
    ChannelPair prototype;
    const auto stage0 = HalfBandDesign::maximumQualityStage(0);
    setCoefficients(prototype.up0, stage0.up);
    setCoefficients(prototype.down0, stage0.down);

    if (numStages >= 2)
    {
        const auto stage1 = HalfBandDesign::maximumQualityStage(1);
        setCoefficients(prototype.up1, stage1.up);
        setCoefficients(prototype.down1, stage1.down);
    }

    if (numStages >= 3)
    {
        const auto stage2 = HalfBandDesign::maximumQualityStage(2);
        setCoefficients(prototype.up2, stage2.up);
        setCoefficients(prototype.down2, stage2.down);
    }

    cleared.push_back(prototype);
}

HalfBandOversampler::~HalfBandOversampler() = default;
HalfBandOversampler::HalfBandOversampler(HalfBandOversampler&&) noexcept = default;
HalfBandOversampler& HalfBandOversampler::operator=(HalfBandOversampler&&) noexcept = default;

void HalfBandOversampler::prepare(int channels, int blockSize)
{
    numChannels = std::max(0, channels);
    maxBlockSize = std::max(0, blockSize);

    const auto capacity = static_cast<size_t>(maxBlockSize) << numStages;
    samples.assign(capacity * static_cast<size_t>(numChannels), 0.0f);
    channelPointers.resize(static_cast<size_t>(numChannels));

    for (size_t channel = 0; channel < channelPointers.size(); ++channel)
        channelPointers[channel] = samples.data() + channel * capacity;

    pairs.assign(static_cast<size_t>((numChannels + 1) / 2), cleared.front());
}

void HalfBandOversampler::reset() noexcept
{
    std::fill(pairs.begin(), pairs.end(), cleared.front());
}

HalfBandOversampler::Block HalfBandOversampler::processUp(const float* const* input, int channels,
                                                          int numSamples) noexcept
{
    HalfBandOversampler* const self[] = {this};
    const float* const* const inputs[] = {input};
    Block block{};
    processUpTogether(self, inputs, &channels, &block, 1, numSamples);
    return block;
}

void HalfBandOversampler::processDown(float* const* output, int channels, int numSamples) noexcept
{
    HalfBandOversampler* const self[] = {this};
    float* const* const outputs[] = {output};
    processDownTogether(self, outputs, &channels, 1, numSamples);
}

/** Collects the channel pairs of one pass and runs them in groups. */
class HalfBandOversampler::PairBatch
{
public:
    PairBatch(int stages, bool upward, int samples) noexcept
        : numStages(stages), up(upward), numSamples(samples)
    {
    }
    ~PairBatch() { flush(); }

    /** Adds the pairs of `oversampler`'s first `channels` channels: from `from` to its buffer when
        up-sampling, from its buffer to `to` when down-sampling. */
    void add(HalfBandOversampler& oversampler, const float* const* from, float* const* to,
             int channels) noexcept
    {
        for (int first = 0; first < channels; first += 2)
        {
            auto& pair = oversampler.pairs[static_cast<size_t>(first / 2)];
            const bool both = first + 1 < channels;
            const int second = both ? first + 1 : first;
            float* const* const oversampled = oversampler.channelPointers.data();
            const float* const* const source = up ? from : oversampled;
            float* const* const destination = up ? oversampled : to;

            // A lone channel of a pair prepared for two leaves the other one's state as it was.
            keepRight[count] = !both && first + 1 < oversampler.numChannels;

            if (keepRight[count])
                before[count] = pair;

            jobs[count] = {&pair, source[first], source[second], destination[first],
                           both ? destination[second] : nullptr};

            if (++count == maxPairsTogether)
                flush();
        }
    }

private:
    void flush() noexcept
    {
        run(numStages, up, jobs, count, numSamples);

        for (int i = 0; i < count; ++i)
            if (keepRight[i])
                jobs[i].filters->keepRightChannelOf(before[i]);

        count = 0;
    }

    const int numStages;
    const bool up;
    const int numSamples;
    PairJob jobs[maxPairsTogether];
    ChannelPair before[maxPairsTogether];
    bool keepRight[maxPairsTogether]{};
    int count = 0;
};

namespace
{
/** Whether all oversamplers of a joint pass have the same factor, and the longest block that
    all of them can take. */
int jointBlockSize(HalfBandOversampler* const* oversamplers, int numOversamplers, int numSamples,
                   bool& sameFactor) noexcept
{
    sameFactor = true;

    for (int i = 0; i < numOversamplers; ++i)
    {
        numSamples = std::min(numSamples, oversamplers[i]->getMaxBlockSize());
        sameFactor = sameFactor && oversamplers[i]->getNumStages() == oversamplers[0]->getNumStages();
    }

    return std::max(0, numSamples);
}
} // namespace

void HalfBandOversampler::processUpTogether(HalfBandOversampler* const* oversamplers,
                                            const float* const* const* inputs, const int* channelCounts,
                                            Block* blocks, int numOversamplers, int numSamples) noexcept
{
    bool sameFactor = true;
    numSamples = jointBlockSize(oversamplers, numOversamplers, numSamples, sameFactor);

    if (!sameFactor)
    {
        for (int i = 0; i < numOversamplers; ++i)
            blocks[i] = oversamplers[i]->processUp(inputs[i], channelCounts[i], numSamples);

        return;
    }

    {
        PairBatch batch(oversamplers[0]->numStages, true, numSamples);

        for (int i = 0; i < numOversamplers; ++i)
        {
            auto& oversampler = *oversamplers[i];
            const int channels = std::clamp(channelCounts[i], 0, oversampler.numChannels);
            batch.add(oversampler, inputs[i], nullptr, channels);
            blocks[i] = {oversampler.channelPointers.data(), channels, numSamples << oversampler.numStages};
        }
    }

    for (int i = 0; i < numOversamplers; ++i)
        for (auto& pair : oversamplers[i]->pairs)
            pair.snapUpStateToZero();
}

void HalfBandOversampler::processDownTogether(HalfBandOversampler* const* oversamplers,
                                              float* const* const* outputs, const int* channelCounts,
                                              int numOversamplers, int numSamples) noexcept
{
    bool sameFactor = true;
    numSamples = jointBlockSize(oversamplers, numOversamplers, numSamples, sameFactor);

    if (!sameFactor)
    {
        for (int i = 0; i < numOversamplers; ++i)
            oversamplers[i]->processDown(outputs[i], channelCounts[i], numSamples);

        return;
    }

    {
        PairBatch batch(oversamplers[0]->numStages, false, numSamples);

        for (int i = 0; i < numOversamplers; ++i)
            batch.add(*oversamplers[i], nullptr, outputs[i],
                      std::clamp(channelCounts[i], 0, oversamplers[i]->numChannels));
    }

    for (int i = 0; i < numOversamplers; ++i)
        for (auto& pair : oversamplers[i]->pairs)
            pair.snapDownStateToZero();
}
