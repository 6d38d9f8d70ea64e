#pragma once

#include "FastMath.h"
#include "FlushToZero.h"
#include "InternalVisibility.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Wendrake
{

/** The float engine's per-sample step, run over a chunk of frames in passes: the recursions
    (filter, detector, smoothers, followers) each in a tight loop over the chunk, and the
    logarithms, powers and the gain computer four frames at a time between them. Each frame
    gets exactly the arithmetic of the engine's per-sample step (the same lane functions, the
    same operations in the same order), so blocks and single frames give the same results.

    Nothing of the engine changes until the chunk is known to fit float arithmetic: a chunk
    whose frames might not returns false and is left to the per-frame step with its checks. */
template <typename Engine>
class WENDRAKE_INTERNAL FloatChunk
{
public:
    static constexpr int capacity = 64;

    /** Processes `numFrames` (1 to capacity) finite or non-finite frames from the inputs into
        the outputs, which may be the inputs; a null side chain reads as 0, a null right output
        drops the right channel (mono). Refuses the chunk whenever the per-sample step's check
        might refuse one of its frames. */
    static bool run(Engine& engine, const float* inLeft, const float* inRight, const float* inSide, float* outLeft,
                    float* outRight, int numFrames)
    {
        FloatChunk chunk(engine, numFrames);

        if (engine.hpfEnabled)
            enableFlushToZero();

        const bool fits = engine.hpfEnabled ? chunk.template filterAndDetect<true>(inLeft, inRight, inSide)
                                            : chunk.template filterAndDetect<false>(inLeft, inRight, inSide);
        if (!fits)
            return false;

        chunk.smoothSettings();
        chunk.computeTargetReductions();

        if (engine.autoRelease)
            chunk.followReleaseTime();

        chunk.followReduction();
        chunk.applyGain(outLeft, outRight);
        return true;
    }

private:
    static constexpr int lanes = 4;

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

    FloatChunk(Engine& e, int frames) : engine(e), numFrames(frames), paddedFrames((frames + lanes - 1) / lanes * lanes)
    {
    }

    static float finiteOrZero(float x) { return std::abs(x) <= FLT_MAX ? x : 0.0f; }

    /** Lanes past the last frame repeat it, so that whole groups of four compute on real values. */
    void pad(float* values) const
    {
        for (int i = numFrames; i < paddedFrames; ++i)
            values[i] = values[numFrames - 1];
    }

    /** The high-pass, the detector power, the crest detector's peak and mean and the power
        smoother, on copies of their state that are kept only when every frame fits. */
    template <bool highPass>
    bool filterAndDetect(const float* inLeft, const float* inRight, const float* inSide)
    {
        StereoFilter filter(engine.highPass);
        auto crest = engine.crest;
        auto powerSmoother = engine.powerSmoother;
        const bool sideChain = engine.sideChain;

        // Sums bound every term and keep a NaN or an infinity, where a running maximum drops NaN.
        float totalPower = 0.0f, totalOutput = 0.0f;

        for (int i = 0; i < numFrames; ++i)
        {
            float outLeft = finiteOrZero(inLeft[i]), outRight = finiteOrZero(inRight[i]);

            if constexpr (highPass)
            {
                const FastMath::Double2 x{double(outLeft), double(outRight)};
                const FastMath::Double2 y = filter.output(x);
                filter.advance(x, y);
                outLeft = float(y[0]);
                outRight = float(y[1]);
            }

            const float sideSample = sideChain && inSide != nullptr ? finiteOrZero(inSide[i]) : 0.0f;
            const float magnitude =
                sideChain ? std::abs(sideSample) : (std::abs(outLeft) + std::abs(outRight)) * 0.5f;
            const float power = magnitude * magnitude;

            totalPower += power;
            totalOutput += std::abs(outLeft) + std::abs(outRight);

            crest.advance(power);
            left[i] = outLeft;
            right[i] = outRight;
            peak[i] = crest.peak;
            mean[i] = crest.mean;
            smoothedPower[i] = powerSmoother.step(power);
        }

        // The step's check: the power, the filtered samples and the largest output are finite. The
        // gain is at most 1 and the make-up smoother moves between its value and its target; twice
        // the larger of the two leaves room for the smoother's rounding on its way.
        const double makeUpBound = 2.0 * double(std::max(engine.makeUpSmoother.getValue(), engine.makeUp));

        if (!(totalPower <= FLT_MAX) || !(double(totalOutput) * makeUpBound <= double(FLT_MAX)))
            return false;

        filter.storeState(engine.highPass);
        engine.crest = crest;
        engine.powerSmoother = powerSmoother;

        for (float* values : {left, right, peak, mean, smoothedPower})
            pad(values);

        return true;
    }

    /** A settled smoother (value and previous value at the target) stays at its target. */
    template <typename SmootherType>
    bool smooth(SmootherType& smoother, float target, float* values)
    {
        if (smoother.getValue() == target && smoother.getPreviousValue() == target)
        {
            std::fill(values, values + paddedFrames, smoother.step(target));
            return true;
        }

        for (int i = 0; i < numFrames; ++i)
            values[i] = smoother.step(target);

        pad(values);
        return false;
    }

    void smoothSettings()
    {
        smooth(engine.thresholdSmoother, engine.threshold, smoothedThreshold);
        ratioIsSettled = smooth(engine.ratioSmoother, engine.ratio, smoothedRatio);
        smooth(engine.makeUpSmoother, engine.makeUp, makeUpGain);
    }

    /** Level, gain computer and, with the automatic release, the release time's target. */
    void computeTargetReductions()
    {
        using namespace FastMath;
        const Float4 floorLinear = splat(engine.floorLinear), floorDb = splat(engine.floorDb);
        const float kneeWidth = engine.kneeWidth, kneeLow = engine.kneeLow, kneeHigh = engine.kneeHigh;
        const bool hasKnee = kneeWidth > 0.0f;
        const bool autoRelease = engine.autoRelease;
        const float minReleaseMs = engine.minReleaseMs, releaseSpan = engine.maxReleaseMs - engine.minReleaseMs;

        // A settled ratio gives every frame the same slope.
        const bool ratioSettled = ratioIsSettled;
        const float settledSlope = 1.0f - 1.0f / smoothedRatio[0];

        for (int i = 0; i < paddedFrames; i += lanes)
        {
            const Float4 rms = sqrt(max(splat(0.0f), load(smoothedPower + i)));
            const Float4 levelDb = select(floorLinear > rms, floorDb, 20.0f * log10OfNormal(max(rms, floorLinear)));

            Float4 slope = ratioSettled ? splat(settledSlope) : 1.0f - 1.0f / load(smoothedRatio + i);
            Float4 base = load(smoothedThreshold + i);

            if (hasKnee)
            {
                const Int4 inKnee = (kneeLow < levelDb) & (levelDb < kneeHigh);
                slope = select(inKnee, slope * ((levelDb - kneeLow) / kneeWidth * 0.5f), slope);
                base = select(inKnee, splat(kneeLow), base);
            }

            const Float4 below = slope * (base - levelDb);
            store(targetReduction + i, -select(below < 0.0f, below, splat(0.0f)));

            if (autoRelease)
            {
                const Float4 meanPower = load(mean + i);
                const Float4 crestDb =
                    select(meanPower == 0.0f, splat(0.0f), 20.0f * log10(sqrt(load(peak + i) / meanPower)));
                const Float4 span = select(crestDb > 0.0f, releaseSpan / (crestDb + 1.0f), splat(releaseSpan));
                store(releaseMs + i, minReleaseMs + span);
            }
        }
    }

    /** The release follower on the targets, then the gain follower's release coefficient of
        each frame from its release time, by the coefficient rule. */
    void followReleaseTime()
    {
        using namespace FastMath;
        auto follower = engine.releaseFollower;

        for (int i = 0; i < numFrames; ++i)
            releaseMs[i] = follower.step(releaseMs[i]);

        engine.releaseFollower.state = follower.state;
        pad(releaseMs);

        auto& gainFollower = engine.gainFollower;

        for (int i = 0; i < paddedFrames; i += lanes)
        {
            store(releaseCoefficient + i,
                  onePoleCoefficient(load(releaseMs + i), gainFollower.logConstant, gainFollower.sampleRate));
        }

        // The follower keeps the last time, with its coefficient as the setter computes it.
        gainFollower.setSecondTime(releaseMs[numFrames - 1]);
    }

    /** The gain follower, on a local copy that keeps its state in a register. */
    void followReduction()
    {
        auto follower = engine.gainFollower;

        if (engine.autoRelease)
        {
            for (int i = 0; i < numFrames; ++i)
                reduction[i] = follower.step(targetReduction[i], releaseCoefficient[i]);
        }
        else
        {
            for (int i = 0; i < numFrames; ++i)
                reduction[i] = follower.step(targetReduction[i]);
        }

        engine.gainFollower.state = follower.state;
        engine.gainReduction = -reduction[numFrames - 1];
        pad(reduction);
    }

    void applyGain(float* outLeft, float* outRight)
    {
        using namespace FastMath;

        for (int i = 0; i < paddedFrames; i += lanes)
        {
            const Float4 gain = pow10(load(reduction + i) / -20.0f);
            const Float4 makeUp = load(makeUpGain + i);
            const Float4 leftOut = load(left + i) * gain * makeUp;
            const Float4 rightOut = load(right + i) * gain * makeUp;

            if (i + lanes <= numFrames)
            {
                store(outLeft + i, leftOut);
                if (outRight != nullptr)
                    store(outRight + i, rightOut);
            }
            else
            {
                for (int lane = 0; i + lane < numFrames; ++lane)
                {
                    outLeft[i + lane] = leftOut[lane];
                    if (outRight != nullptr)
                        outRight[i + lane] = rightOut[lane];
                }
            }
        }
    }

    Engine& engine;
    const int numFrames;
    const int paddedFrames;
    bool ratioIsSettled = false;

    // The high-passed signal, and per frame every value that passes from one pass to the next.
    alignas(16) float left[capacity];
    alignas(16) float right[capacity];
    alignas(16) float peak[capacity];
    alignas(16) float mean[capacity];
    alignas(16) float smoothedPower[capacity];
    alignas(16) float smoothedThreshold[capacity];
    alignas(16) float smoothedRatio[capacity];
    alignas(16) float makeUpGain[capacity];
    alignas(16) float targetReduction[capacity];
    alignas(16) float releaseMs[capacity];
    alignas(16) float releaseCoefficient[capacity];
    alignas(16) float reduction[capacity];
};

} // namespace Wendrake
