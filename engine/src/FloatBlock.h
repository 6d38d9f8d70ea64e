#pragma once

#include "FastMath.h"
#include "FlushToZero.h"
#include "InternalVisibility.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

namespace Wendrake
{

/** The float engine's per-sample step, run over a block in chunks of frames and over each chunk
    in passes: the recursions (filter, detector, smoothers, followers) in tight loops, and the
    logarithms, powers and the gain computer four frames at a time between them. Each frame gets
    exactly the arithmetic of the engine's per-sample step (the same lane functions, the same
    operations in the same order), so blocks and single frames give the same results.

    The gain follower, a short chain of dependent steps, runs one chunk behind, in the loop of
    the next chunk's detector, whose work hides it; the last chunk of a block, and the one before
    a shorter last chunk, follow on their own. A chunk whose frames might not fit float
    arithmetic changes nothing and goes to the per-sample step with its checks, frame by frame. */
template <typename Engine>
class WENDRAKE_INTERNAL FloatBlock
{
public:
    static constexpr int chunkSize = 64;

    /** Processes the frames in place; a null side chain reads as 0, a null right channel runs each
        left sample with a copy of itself (mono). */
    static void process(Engine& engine, float* left, float* right, const float* sideChain, int numFrames)
    {
        FloatBlock block(engine);
        Chunk* pending = nullptr;

        for (int start = 0; start < numFrames; start += chunkSize)
        {
            Chunk& chunk = pending == &block.chunks[0] ? block.chunks[1] : block.chunks[0];
            chunk.numFrames = std::min(chunkSize, numFrames - start);
            chunk.paddedFrames = (chunk.numFrames + lanes - 1) / lanes * lanes;
            chunk.outLeft = left + start;
            chunk.outRight = right != nullptr ? right + start : nullptr;
            const float* chunkSide = sideChain != nullptr ? sideChain + start : nullptr;

            // The detector loop steps the pending chunk's follower once per frame of its own: a
            // shorter last chunk leaves the pending one to follow on its own first.
            if (pending != nullptr && pending->numFrames != chunk.numFrames)
            {
                block.followAndFinish(*pending);
                pending = nullptr;
            }

            const bool fits = block.detect(
                chunk, left + start, right != nullptr ? right + start : left + start, chunkSide, pending);
            if (pending != nullptr)
            {
                block.finish(*pending);
                pending = nullptr;
            }

            if (!fits)
            {
                for (int i = 0; i < chunk.numFrames; ++i)
                {
                    float copy = chunk.outLeft[i];
                    engine.process(chunk.outLeft[i], chunk.outRight != nullptr ? chunk.outRight[i] : copy,
                                   chunkSide != nullptr ? chunkSide[i] : 0.0f);
                }
                continue;
            }

            block.smoothSettings(chunk);
            block.computeTargetReductions(chunk);

            if (engine.autoRelease)
                block.followReleaseTime(chunk);
            else
                std::fill(chunk.releaseCoefficient, chunk.releaseCoefficient + chunk.numFrames,
                          engine.gainFollower.secondCoefficient);

            pending = &chunk;
        }

        if (pending != nullptr)
            block.followAndFinish(*pending);
    }

private:
    static constexpr int lanes = 4;

    /** The frames of one chunk, and per frame every value that passes from one pass to the next. */
    struct Chunk
    {
        int numFrames = 0;
        int paddedFrames = 0;
        float* outLeft = nullptr;
        float* outRight = nullptr;
        // A settled setting holds its one value in the first frame of its array.
        bool thresholdSettled = false;
        bool ratioSettled = false;
        bool makeUpSettled = false;
        bool kneeAtRest = false;

        alignas(16) float left[chunkSize];
        alignas(16) float right[chunkSize];
        alignas(16) float side[chunkSize];
        alignas(16) float power[chunkSize];
        alignas(16) float peak[chunkSize];
        alignas(16) float mean[chunkSize];
        alignas(16) float smoothedPower[chunkSize];
        alignas(16) float smoothedThreshold[chunkSize];
        alignas(16) float smoothedRatio[chunkSize];
        alignas(16) float smoothedKneeWidth[chunkSize];
        alignas(16) float makeUpGain[chunkSize];
        alignas(16) float levelDb[chunkSize];
        alignas(16) float targetReduction[chunkSize];
        alignas(16) float releaseMs[chunkSize];
        alignas(16) float releaseCoefficient[chunkSize];
        alignas(16) float reduction[chunkSize];

        /** Lanes past the last frame repeat it, so that whole groups of four compute on real values. */
        void pad(float* values) const
        {
            for (int i = numFrames; i < paddedFrames; ++i)
                values[i] = values[numFrames - 1];
        }
    };

    /** Both channels of the high-pass in one pair of lanes, with the arithmetic of its output and
        advance in the same order. */
    struct StereoFilter
    {
        using Double2 = FastMath::Double2;
        Double2 b0, b1, b2, a1, a2, x1, x2, y1, y2;

        template <typename Biquad>
        explicit StereoFilter(const Biquad& biquad)
        {
            const auto& l = biquad.channels[0];
            const auto& r = biquad.channels[1];
            b0 = Double2{l.b0, r.b0};
            b1 = Double2{l.b1, r.b1};
            b2 = Double2{l.b2, r.b2};
            a1 = Double2{l.a1, r.a1};
            a2 = Double2{l.a2, r.a2};
            x1 = Double2{l.x1, r.x1};
            x2 = Double2{l.x2, r.x2};
            y1 = Double2{l.y1, r.y1};
            y2 = Double2{l.y2, r.y2};
        }

        Double2 output(Double2 x) const { return b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2; }

        void advance(Double2 x, Double2 y)
        {
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
        }

        template <typename Biquad>
        void storeState(Biquad& biquad) const
        {
            for (int channel = 0; channel < 2; ++channel)
            {
                auto& c = biquad.channels[size_t(channel)];
                c.x1 = x1[channel];
                c.x2 = x2[channel];
                c.y1 = y1[channel];
                c.y2 = y2[channel];
            }
        }
    };

    explicit FloatBlock(Engine& e) : engine(e) {}

    static float finiteOrZero(float x) { return std::abs(x) <= FLT_MAX ? x : 0.0f; }

    /** The high-pass, the detector power, the crest detector's peak and mean and the power
        smoother of a chunk, on copies of their state that are kept only when every frame fits;
        in the same loop, the gain follower of the pending chunk, if any. */
    bool detect(Chunk& chunk, const float* inLeft, const float* inRight, const float* inSide, Chunk* pending)
    {
        if (engine.hpfEnabled)
            enableFlushToZero();

        if (pending != nullptr)
        {
            return engine.hpfEnabled ? detect<true, true>(chunk, inLeft, inRight, inSide, pending)
                                     : detect<false, true>(chunk, inLeft, inRight, inSide, pending);
        }

        return engine.hpfEnabled ? detect<true, false>(chunk, inLeft, inRight, inSide, pending)
                                 : detect<false, false>(chunk, inLeft, inRight, inSide, pending);
    }

    template <bool highPass, bool withPending>
    bool detect(Chunk& chunk, const float* inLeft, const float* inRight, const float* inSide, Chunk* pending)
    {
        StereoFilter filter(engine.highPass);
        auto crest = engine.crest;
        auto powerSmoother = engine.powerSmoother;
        auto gainFollower = engine.gainFollower;
        const bool sideChain = engine.sideChain;

        // Inputs that are not finite count as silence; checked in lanes, ahead of the recursions.
        for (int i = 0; i < chunk.numFrames; ++i)
        {
            chunk.left[i] = finiteOrZero(inLeft[i]);
            chunk.right[i] = finiteOrZero(inRight[i]);
        }

        // A side chain without samples is silence.
        if (sideChain)
            for (int i = 0; i < chunk.numFrames; ++i)
                chunk.side[i] = inSide != nullptr ? finiteOrZero(inSide[i]) : 0.0f;

        for (int i = 0; i < chunk.numFrames; ++i)
        {
            float outLeft = chunk.left[i], outRight = chunk.right[i];

            if constexpr (highPass)
            {
                const FastMath::Double2 x{double(outLeft), double(outRight)};
                const FastMath::Double2 y = filter.output(x);
                filter.advance(x, y);
                outLeft = float(y[0]);
                outRight = float(y[1]);
            }

            const float magnitude =
                sideChain ? std::abs(chunk.side[i]) : (std::abs(outLeft) + std::abs(outRight)) * 0.5f;
            const float power = magnitude * magnitude;

            crest.advance(power);
            chunk.power[i] = power;
            chunk.left[i] = outLeft;
            chunk.right[i] = outRight;
            chunk.peak[i] = crest.peak;
            chunk.mean[i] = crest.mean;
            chunk.smoothedPower[i] = powerSmoother.step(power);

            if constexpr (withPending)
                followReduction(i, gainFollower, *pending);
        }

        if constexpr (withPending)
            handBack(gainFollower, *pending);

        // The step's check: the power, the filtered samples and the largest output are finite. The
        // gain is at most 1 and the make-up smoother moves between its value and its target; twice
        // the larger of the two leaves room for the smoother's rounding on its way.
        const double makeUpBound = 2.0 * double(std::max(engine.makeUpSmoother.getValue(), engine.makeUp));
        const Totals totals = sum(chunk);

        if (!(totals.power <= FLT_MAX) || !(double(totals.output) * makeUpBound <= double(FLT_MAX)))
            return false;

        filter.storeState(engine.highPass);
        engine.crest = crest;
        engine.powerSmoother = powerSmoother;

        for (float* values : {chunk.left, chunk.right, chunk.peak, chunk.mean, chunk.smoothedPower})
            chunk.pad(values);

        return true;
    }

    struct Totals
    {
        float power, output;
    };

    /** The chunk's detector power and output magnitude, summed. Sums bound every term and keep a
        NaN or an infinity, where a running maximum drops NaN; whatever the order of the terms, a
        sum is finite exactly when every term is and the total does not overflow, so they are
        summed in lanes, apart from the recursions. */
    static Totals sum(const Chunk& chunk)
    {
        using namespace FastMath;
        Float4 power = splat(0.0f), output = splat(0.0f);
        int i = 0;

        for (; i + lanes <= chunk.numFrames; i += lanes)
        {
            power += load(chunk.power + i);
            output += abs(load(chunk.left + i)) + abs(load(chunk.right + i));
        }

        Totals totals{(power[0] + power[1]) + (power[2] + power[3]),
                      (output[0] + output[1]) + (output[2] + output[3])};

        for (; i < chunk.numFrames; ++i)
        {
            totals.power += chunk.power[i];
            totals.output += std::abs(chunk.left[i]) + std::abs(chunk.right[i]);
        }

        return totals;
    }

    /** A settled smoother (value and previous value at the target) stays at its target: its
        steps change nothing. */
    template <typename SmootherType>
    static bool isSettled(const SmootherType& smoother, float target)
    {
        return smoother.getValue() == target && smoother.getPreviousValue() == target;
    }

    /** The smoother's values over the chunk; a settled one gives only the first, which holds for
        every frame, and says so. */
    template <typename SmootherType>
    static bool smooth(const Chunk& chunk, SmootherType& smoother, float target, float* values)
    {
        if (isSettled(smoother, target))
        {
            values[0] = smoother.step(target);
            return true;
        }

        for (int i = 0; i < chunk.numFrames; ++i)
            values[i] = smoother.step(target);

        chunk.pad(values);
        return false;
    }

    void smoothSettings(Chunk& chunk)
    {
        chunk.thresholdSettled =
            smooth(chunk, engine.thresholdSmoother, engine.threshold, chunk.smoothedThreshold);
        chunk.ratioSettled = smooth(chunk, engine.ratioSmoother, engine.ratio, chunk.smoothedRatio);

        // The knee's edges rest with the threshold and the knee width, and a hard knee has none to
        // move; a knee at rest reads its width once, a moving knee frame by frame.
        chunk.kneeAtRest = isSettled(engine.kneeWidthSmoother, engine.kneeWidth) &&
                           (chunk.thresholdSettled || engine.kneeWidth == 0.0f);
        if (chunk.kneeAtRest)
            chunk.smoothedKneeWidth[0] = engine.kneeWidth;
        else if (smooth(chunk, engine.kneeWidthSmoother, engine.kneeWidth, chunk.smoothedKneeWidth))
            std::fill(chunk.smoothedKneeWidth + 1, chunk.smoothedKneeWidth + chunk.paddedFrames,
                      chunk.smoothedKneeWidth[0]);

        chunk.makeUpSettled = smooth(chunk, engine.makeUpSmoother, engine.makeUp, chunk.makeUpGain);
    }

    /** Level, gain computer and, with the automatic release, the release time's target. */
    void computeTargetReductions(Chunk& chunk)
    {
        // A knee that moves has its edges placed frame by frame; a knee at rest, the usual case,
        // has the same edges for every frame.
        if (chunk.kneeAtRest)
            computeTargetReductions<false>(chunk);
        else
            computeTargetReductions<true>(chunk);
    }

    template <bool kneeMoves>
    void computeTargetReductions(Chunk& chunk)
    {
        using namespace FastMath;
        const Float4 floorLinear = splat(engine.floorLinear), floorDb = splat(engine.floorDb);
        const bool autoRelease = engine.autoRelease;
        const float minReleaseMs = engine.minReleaseMs,
                    releaseSpan = engine.maxReleaseMs - engine.minReleaseMs;

        // A settled ratio gives every frame the same slope.
        const bool ratioSettled = chunk.ratioSettled, thresholdSettled = chunk.thresholdSettled;
        const float settledSlope = 1.0f - 1.0f / chunk.smoothedRatio[0];

        // A knee at rest with no width is the hard knee, inside which no level lies.
        const float restingWidth = chunk.smoothedKneeWidth[0];
        const bool hasKnee = kneeMoves || restingWidth > 0.0f;
        const float restingLow = Engine::lowKneeEdge(chunk.smoothedThreshold[0], restingWidth);
        const float restingHigh = Engine::highKneeEdge(chunk.smoothedThreshold[0], restingWidth);

        // In passes, each with a short chain of dependent steps per group of lanes, so that the
        // processor works on several groups at once: in one loop the square root, the logarithm's
        // division and the knee's division, which share one unit, made every group wait for the
        // last. The level's array holds the rms first.
        for (int i = 0; i < chunk.paddedFrames; i += lanes)
            store(chunk.levelDb + i, sqrt(max(splat(0.0f), load(chunk.smoothedPower + i))));

        for (int i = 0; i < chunk.paddedFrames; i += lanes)
        {
            const Float4 rms = load(chunk.levelDb + i);
            store(chunk.levelDb + i,
                  select(floorLinear > rms, floorDb, 20.0f * log10OfNormal(max(rms, floorLinear))));
        }

#pragma GCC unroll 2
        for (int i = 0; i < chunk.paddedFrames; i += lanes)
        {
            const Float4 levelDb = load(chunk.levelDb + i);
            Float4 slope = ratioSettled ? splat(settledSlope) : 1.0f - 1.0f / load(chunk.smoothedRatio + i);
            Float4 base =
                thresholdSettled ? splat(chunk.smoothedThreshold[0]) : load(chunk.smoothedThreshold + i);

            if (hasKnee)
            {
                Float4 kneeWidth = splat(restingWidth), kneeLow = splat(restingLow),
                       kneeHigh = splat(restingHigh);

                if constexpr (kneeMoves)
                {
                    // A lane at no width has both edges at the threshold, so that the strict tests
                    // below leave it out as the step's test of the width does.
                    kneeWidth = load(chunk.smoothedKneeWidth + i);
                    kneeLow = Engine::lowKneeEdge(base, kneeWidth);
                    kneeHigh = Engine::highKneeEdge(base, kneeWidth);
                }

                const Int4 inKnee = (kneeLow < levelDb) & (levelDb < kneeHigh);
                slope = select(inKnee, slope * ((levelDb - kneeLow) / kneeWidth * 0.5f), slope);
                base = select(inKnee, kneeLow, base);
            }

            const Float4 below = slope * (base - levelDb);
            store(chunk.targetReduction + i, -select(below < 0.0f, below, splat(0.0f)));
        }

        if (!autoRelease)
            return;

        // The release time's array holds the ratio of peak to mean first.
        for (int i = 0; i < chunk.paddedFrames; i += lanes)
            store(chunk.releaseMs + i, sqrt(load(chunk.peak + i) / load(chunk.mean + i)));

        for (int i = 0; i < chunk.paddedFrames; i += lanes)
        {
            const Float4 meanPower = load(chunk.mean + i);
            const Float4 crestDb =
                select(meanPower == 0.0f, splat(0.0f), 20.0f * log10(load(chunk.releaseMs + i)));
            const Float4 span = select(crestDb > 0.0f, releaseSpan / (crestDb + 1.0f), splat(releaseSpan));
            store(chunk.releaseMs + i, minReleaseMs + span);
        }
    }

    /** The release follower on the targets, then the gain follower's release coefficient of
        each frame from its release time, by the coefficient rule. */
    void followReleaseTime(Chunk& chunk)
    {
        using namespace FastMath;
        auto follower = engine.releaseFollower;

        for (int i = 0; i < chunk.numFrames; ++i)
            chunk.releaseMs[i] = follower.step(chunk.releaseMs[i]);

        engine.releaseFollower.state = follower.state;
        chunk.pad(chunk.releaseMs);

        auto& gainFollower = engine.gainFollower;

        for (int i = 0; i < chunk.paddedFrames; i += lanes)
        {
            store(chunk.releaseCoefficient + i,
                  onePoleCoefficient(load(chunk.releaseMs + i), gainFollower.sampleRate,
                                     gainFollower.logConstant));
        }

        // The follower keeps the last time, with its coefficient as the setter computes it.
        gainFollower.setSecondTime(chunk.releaseMs[chunk.numFrames - 1]);
    }

    using GainFollower = decltype(Engine::gainFollower);

    /** The gain follower's step on one frame of a chunk, with the frame's release coefficient, on
        a copy of the engine's follower that stays in registers through the chunk. */
    static void followReduction(int frame, GainFollower& follower, Chunk& chunk)
    {
        chunk.reduction[frame] = follower.step(chunk.targetReduction[frame], chunk.releaseCoefficient[frame]);
    }

    /** The copy's state back into the engine once it has stepped every frame of the chunk, with
        the chunk's last gain reduction. */
    void handBack(const GainFollower& follower, const Chunk& chunk)
    {
        engine.gainFollower.state = follower.state;
        engine.gainReduction = -chunk.reduction[chunk.numFrames - 1];
    }

    /** The gain follower and the outputs of a chunk that no detector loop takes along. */
    void followAndFinish(Chunk& chunk)
    {
        auto follower = engine.gainFollower;

        for (int i = 0; i < chunk.numFrames; ++i)
            followReduction(i, follower, chunk);

        handBack(follower, chunk);
        finish(chunk);
    }

    /** Gain and make-up, into the chunk's outputs. */
    void finish(Chunk& chunk)
    {
        using namespace FastMath;
        chunk.pad(chunk.reduction);

#pragma GCC unroll 2
        for (int i = 0; i < chunk.paddedFrames; i += lanes)
        {
            const Float4 gain = pow10(load(chunk.reduction + i) / -20.0f);
            const Float4 makeUp =
                chunk.makeUpSettled ? splat(chunk.makeUpGain[0]) : load(chunk.makeUpGain + i);
            const Float4 leftOut = load(chunk.left + i) * gain * makeUp;
            const Float4 rightOut = load(chunk.right + i) * gain * makeUp;

            if (i + lanes <= chunk.numFrames)
            {
                store(chunk.outLeft + i, leftOut);
                if (chunk.outRight != nullptr)
                    store(chunk.outRight + i, rightOut);
            }
            else
            {
                for (int lane = 0; i + lane < chunk.numFrames; ++lane)
                {
                    chunk.outLeft[i + lane] = leftOut[lane];
                    if (chunk.outRight != nullptr)
                        chunk.outRight[i + lane] = rightOut[lane];
                }
            }
        }
    }

    Engine& engine;
    Chunk chunks[2];
};

} // namespace Wendrake
