/*
 * process replaces non-finite inputs with 0 and runs processFrame. A frame it refuses is retried
 * as silence, then once more as silence after the high-pass state is cleared. processFrame filters
 * the channels and measures power, which feeds the crest factor, the automatic release time and
 * the smoothed level. It maps that level in dB through the knee to a target reduction, follows it,
 * then applies gain and make-up. Every value it reads or keeps lives in `state`, so an engine set
 * up through its own setters and init can be stepped here.
 */
#pragma once

#include "CompressorStereo.h"

#include <cmath>

namespace EngineTest
{

/** The engine's per-sample step written with the standard library's exact logarithm, power and
    exponential, one call per frame, as the engine computed it before its float path got faster
    forms: the reference that the fast engine is held to. Settings go through the engine's own
    setters on `state`; only the step is this copy's own. */
template <typename T>
struct WENDRAKE_INTERNAL ExactEngine
{
    Wendrake::CompressorStereo<T> state;

    void process(T& left, T& right, T sideChainSample)
    {
        if (!std::isfinite(left))
            left = T(0);
        if (!std::isfinite(right))
            right = T(0);
        if (!std::isfinite(sideChainSample))
            sideChainSample = T(0);

        if (processFrame(left, right, sideChainSample))
            return;

        left = right = T(0);

        // If silence is still refused, the high-pass state is cleared and the frame is run once
        // more, and that result is not checked.
        if (processFrame(left, right, T(0)))
            return;

        state.highPass.clearState();
        processFrame(left, right, T(0));
    }

private:
    T crestStep(T power)
    {
        auto& crest = state.crest;
        const T decayed = crest.peak + (power - crest.peak) * crest.coefficient;
        crest.peak = decayed > power ? decayed : power;
        crest.mean = crest.mean + (power - crest.mean) * crest.coefficient;

        if (crest.mean == T(0))
            return T(0);

        return T(20) * std::log10(std::sqrt(crest.peak / crest.mean));
    }

    bool processFrame(T& left, T& right, T sideChainSample)
    {
        double filteredLeft = double(left), filteredRight = double(right);

        if (state.hpfEnabled)
        {
            Wendrake::enableFlushToZero();
            filteredLeft = state.highPass.output(0, double(left));
            Wendrake::enableFlushToZero();
            filteredRight = state.highPass.output(1, double(right));
        }

        const T outLeft = T(filteredLeft), outRight = T(filteredRight);
        // For example, channels at 0.5 and -0.3 average to a magnitude of 0.4 and a power of 0.16.
        const T magnitude =
            state.sideChain ? std::abs(sideChainSample) : (std::abs(outLeft) + std::abs(outRight)) * T(0.5f);
        const T power = magnitude * magnitude;
        // This takes the larger of the smoothed and target make-up, so a make-up still moving
        // toward its target counts in the finiteness check.
        const T largestOutput = std::max(std::abs(outLeft), std::abs(outRight)) *
                                std::max(state.makeUpSmoother.getValue(), state.makeUp);

        // Refusal happens before this function advances the filter or steps the crest, any
        // follower or any smoother, so a refused frame leaves that state unchanged.
        if (!std::isfinite(power) || !std::isfinite(largestOutput))
            return false;

        if (state.hpfEnabled)
        {
            state.highPass.advance(0, double(left), filteredLeft);
            state.highPass.advance(1, double(right), filteredRight);
        }

        const T crestDb = crestStep(power);

        if (state.autoRelease)
        {
            const T releaseMs = state.releaseFollower.step(state.releaseTargetMs(crestDb));
            auto& follower = state.gainFollower;
            follower.secondTimeMs = releaseMs;
            follower.secondCoefficient =
                releaseMs == T(0)
                    ? T(1)
                    : T(1) - std::exp(follower.logConstant.value /
                                      (releaseMs * T(Wendrake::secondsPerMillisecond) * follower.sampleRate));
        }

        const T smoothedPower = state.powerSmoother.step(power);
        const T rms = std::sqrt(std::max(T(0), smoothedPower));
        const T levelDb = state.floorLinear > rms ? state.floorDb : T(20) * std::log10(rms);

        const T smoothedThreshold = state.thresholdSmoother.step(state.threshold);
        const T smoothedRatio = state.ratioSmoother.step(state.ratio);
        const T smoothedKneeWidth = state.kneeWidthSmoother.step(state.kneeWidth);

        T slope = T(1) - T(1) / smoothedRatio;
        T base = smoothedThreshold;

        const T kneeLow = smoothedThreshold - smoothedKneeWidth * T(0.5f);
        const T kneeHigh = smoothedKneeWidth * T(0.5f) + smoothedThreshold;

        // With threshold -30 and width 10 the knee spans -35 to -25. A level of -30 at 4:1 gives
        // slope 0.75 * 0.25 and base -35, so the target reduction is 0.1875 * 5 = 0.9375 dB.
        if (smoothedKneeWidth > T(0) && kneeLow < levelDb && levelDb < kneeHigh)
        {
            slope = slope * ((levelDb - kneeLow) / smoothedKneeWidth * T(0.5f));
            base = kneeLow;
        }

        const T targetReduction = -std::min(T(0), slope * (base - levelDb));

        const T reduction = state.gainFollower.step(targetReduction);
        state.gainReduction = -reduction;

        // This turns the reduction in dB back into a linear gain; for example, 6 dB gives about
        // 0.501.
        const T gain = std::pow(T(10), reduction / T(-20));
        left = outLeft * gain;
        right = outRight * gain;

        const T makeUpGain = state.makeUpSmoother.step(state.makeUp);
        left = left * makeUpGain;
        right = right * makeUpGain;
        return true;
    }
};

} // namespace EngineTest
