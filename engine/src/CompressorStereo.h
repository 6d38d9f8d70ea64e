#pragma once

#include "Ballistics.h"
#include "Coefficient.h"
#include "CrestDetector.h"
#include "FastMath.h"
#include "FloatBlock.h"
#include "FlushToZero.h"
#include "InternalVisibility.h"
#include "SettingTables.h"
#include "Smoother.h"
#include "StereoBiquad.h"

#include <Wendrake/Vca.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>

namespace Wendrake
{

/** Settings and state of one compressor, and its per-sample step. */
template <typename T>
class WENDRAKE_INTERNAL CompressorStereo final
{
public:
    using Vca = Compressor::Vca<T>;

    static_assert(std::size(SettingTables::attackTimesMs) == Vca::Ms30 + 1);
    static_assert(std::size(SettingTables::releaseTimesMs) == Vca::Auto + 1);
    static_assert(std::size(SettingTables::ratios) == Vca::Ratio20 + 1);
    static_assert(std::size(SettingTables::kneeWidthsDb) == Vca::Ratio20 + 1);
    static_assert(std::size(SettingTables::hpfFrequenciesHz) == Vca::Hz185 + 1);

    T ratio = T(1);
    T threshold = T(0);
    T gainReduction = T(0);
    T kneeWidth = T(0);
    T kneeLow = T(0);
    T kneeHigh = T(0);
    bool sideChain = false;
    T floorDb = T(-96);
    T floorLinear = std::pow(T(10), floorDb / T(20));
    Ballistics<T> gainFollower{T(0), T(0), logConstant99Percent<T>};
    Smoother<T> powerSmoother{T(0.5f), logConstant63Percent<T>, T(0)};
    Smoother<T> ratioSmoother{T(20), logConstant99Percent<T>, T(1)};
    Smoother<T> thresholdSmoother{T(20), logConstant99Percent<T>, T(0)};
    Smoother<T> kneeWidthSmoother{T(20), logConstant99Percent<T>, T(0)};
    T makeUp = T(1);
    Smoother<T> makeUpSmoother{T(20), logConstant99Percent<T>, T(1)};
    StereoBiquad<T> highPass{BiquadType::HighPass, T(20), T(0.5f), T(0)};
    CrestDetector<T> crest{T(200)};
    Ballistics<T> releaseFollower{T(100), T(10), logConstant63Percent<T>};
    bool autoRelease = false;
    T minReleaseMs = T(100);
    T maxReleaseMs = T(2400);
    bool hpfEnabled = false;

    /** Re-rates every block; settings, smoothed values, follower states and the gain reduction
        are kept, unless they are not finite. A rate that is not positive and finite is ignored. */
    void init(float sampleRate)
    {
        if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
            return;

        restartStateThatIsNotFinite();
        highPass.setRateAndClear(sampleRate);
        setSampleRate(T(sampleRate));
        crest.setRate(sampleRate);
        releaseFollower.setRate(T(sampleRate));
        makeUpSmoother.setSampleRate(T(sampleRate));
    }

    virtual void setSampleRate(T rate)
    {
        gainFollower.setRate(rate);
        powerSmoother.setSampleRate(rate);
        ratioSmoother.setSampleRate(rate);
        thresholdSmoother.setSampleRate(rate);
        kneeWidthSmoother.setSampleRate(rate);
    }

    // Values outside a setting's list are ignored by every setter below.

    void setAttack(typename Vca::AttackType attack)
    {
        if (!SettingTables::isRow(attack, int(std::size(SettingTables::attackTimesMs))))
            return;

        gainFollower.setFirstTime(T(SettingTables::attackTimesMs[attack]));
    }

    void setRelease(typename Vca::ReleaseType release)
    {
        if (!SettingTables::isRow(release, int(std::size(SettingTables::releaseTimesMs))))
            return;

        // The table's 0 ms for Auto gives a release coefficient of 1 until the first sample.
        gainFollower.setSecondTime(T(SettingTables::releaseTimesMs[release]));
        autoRelease = release == Vca::Auto;
    }

    void setRatio(typename Vca::RatioType newRatio)
    {
        if (!SettingTables::isRow(newRatio, int(std::size(SettingTables::ratios))))
            return;

        ratio = T(SettingTables::ratios[newRatio]);
        kneeWidth = T(SettingTables::kneeWidthsDb[newRatio]);
        updateKnee();
    }

    void setThreshold(T decibels)
    {
        // A non-finite target would stay in the threshold smoother for good.
        if (!std::isfinite(decibels))
            return;

        threshold = decibels;
        updateKnee();
    }

    void setMakeUp(T decibels)
    {
        // So would a gain too large for T.
        const T gain = std::pow(T(10), decibels / T(20));

        if (!std::isfinite(decibels) || !std::isfinite(gain))
            return;

        makeUp = gain;
    }

    void setHpfFrequency(typename Vca::HpfFrequencyType frequency)
    {
        if (!SettingTables::isRow(frequency, int(std::size(SettingTables::hpfFrequenciesHz))))
            return;

        hpfEnabled = frequency == Vca::Hz20;
        highPass.frequency = T(SettingTables::hpfFrequenciesHz[frequency]);
        highPass.updateCoefficients();
    }

    /** The knee's edges around a threshold, for single values and for lanes of them: the
        setters, the step and the block path place them with the same arithmetic, so that at rest
        the step's edges are exactly kneeLow and kneeHigh. */
    template <typename Value>
    static Value lowKneeEdge(Value thresholdDb, Value widthDb)
    {
        return thresholdDb - widthDb * T(0.5f);
    }

    template <typename Value>
    static Value highKneeEdge(Value thresholdDb, Value widthDb)
    {
        return widthDb * T(0.5f) + thresholdDb;
    }

    /** Release time that the automatic release heads for at a given crest factor. */
    T releaseTargetMs(T crestDb) const
    {
        T span = maxReleaseMs - minReleaseMs;

        if (crestDb > T(0))
            span = span / (crestDb + T(1));

        return minReleaseMs + span;
    }

    void process(T& left, T& right, T sideChainSample)
    {
        // A non-finite sample would stay in the smoothers and the filter for good: it counts as
        // silence, and its output is silence too.
        if (!std::isfinite(left))
            left = T(0);
        if (!std::isfinite(right))
            right = T(0);
        if (!std::isfinite(sideChainSample))
            sideChainSample = T(0);

        // So does a frame too large for the arithmetic of T: one whose filtered value or whose
        // detector power would not be finite.
        if (processFrame(left, right, sideChainSample))
            return;

        left = right = T(0);

        if (processFrame(left, right, T(0)))
            return;

        // Even silence overflows: the filter still rings with such a frame. Start it afresh.
        highPass.clearState();
        processFrame(left, right, T(0));
    }

    /** process on each frame in turn, with side-chain samples from `sideChainSamples` (0 when it is
        null); a null `right` runs each left sample with a copy of itself (mono). The float
        engine takes whole chunks of frames at once, which gives the same results. */
    void processBlock(T* left, T* right, const T* sideChainSamples, int numFrames)
    {
        if constexpr (std::is_same_v<T, float>)
        {
            FloatBlock<CompressorStereo>::process(*this, left, right, sideChainSamples, numFrames);
        }
        else
        {
            for (int i = 0; i < numFrames; ++i)
            {
                T copy = left[i];
                process(left[i], right != nullptr ? right[i] : copy,
                        sideChainSamples != nullptr ? sideChainSamples[i] : T(0));
            }
        }
    }

private:
    /** One step of the compressor on a finite frame. Returns false, having changed nothing,
        when the frame is too large to be processed in T. */
    bool processFrame(T& left, T& right, T sideChainSample)
    {
        double filteredLeft = double(left), filteredRight = double(right);

        if (hpfEnabled)
        {
            enableFlushToZero();
            filteredLeft = highPass.output(0, double(left));
            enableFlushToZero();
            filteredRight = highPass.output(1, double(right));
        }

        const T outLeft = T(filteredLeft), outRight = T(filteredRight);
        const T magnitude =
            sideChain ? std::abs(sideChainSample) : (std::abs(outLeft) + std::abs(outRight)) * T(0.5f);
        const T power = magnitude * magnitude;

        // The gain is at most 1, and the make-up smoother moves between its value and its target.
        const T largestOutput =
            std::max(std::abs(outLeft), std::abs(outRight)) * std::max(makeUpSmoother.getValue(), makeUp);

        // The larger of a NaN and a number is the number: the filtered samples are checked too.
        if (!std::isfinite(power) || !std::isfinite(largestOutput) || !std::isfinite(outLeft) ||
            !std::isfinite(outRight))
            return false;

        if (hpfEnabled)
        {
            highPass.advance(0, double(left), filteredLeft);
            highPass.advance(1, double(right), filteredRight);
        }

        const T crestDb = crest.step(power);

        T releaseCoefficient = gainFollower.secondCoefficient;

        if (autoRelease)
        {
            const T releaseMs = releaseFollower.step(releaseTargetMs(crestDb));
            gainFollower.setSecondTime(releaseMs);

            // The float engine steps with its faster exponential; the follower keeps the rule's value.
            if constexpr (std::is_same_v<T, float>)
                releaseCoefficient = FastMath::onePoleCoefficient(releaseMs, gainFollower.sampleRate,
                                                                  gainFollower.logConstant);
            else
                releaseCoefficient = gainFollower.secondCoefficient;
        }

        const T smoothedPower = powerSmoother.step(power);
        const T rms = std::sqrt(std::max(T(0), smoothedPower));
        const T levelDb = floorLinear > rms ? floorDb : T(20) * StepMath<T>::log10(rms);

        const T smoothedThreshold = thresholdSmoother.step(threshold);
        const T smoothedRatio = ratioSmoother.step(ratio);
        const T smoothedKneeWidth = kneeWidthSmoother.step(kneeWidth);

        T slope = T(1) - T(1) / smoothedRatio;
        T base = smoothedThreshold;

        // Quadratic soft knee. The whole curve moves with the smoothed settings, so that a new
        // threshold or ratio changes the gain no faster than the smoothers; at rest its edges are
        // kneeLow and kneeHigh.
        const T lowEdge = lowKneeEdge(smoothedThreshold, smoothedKneeWidth);
        const T highEdge = highKneeEdge(smoothedThreshold, smoothedKneeWidth);

        if (smoothedKneeWidth > T(0) && lowEdge < levelDb && levelDb < highEdge)
        {
            slope = slope * ((levelDb - lowEdge) / smoothedKneeWidth * T(0.5f));
            base = lowEdge;
        }

        const T targetReduction = -std::min(T(0), slope * (base - levelDb));

        const T reduction = gainFollower.step(targetReduction, releaseCoefficient);
        gainReduction = -reduction;

        const T gain = StepMath<T>::pow10(reduction / T(-20));
        left = outLeft * gain;
        right = outRight * gain;

        const T makeUpGain = makeUpSmoother.step(makeUp);
        left = left * makeUpGain;
        right = right * makeUpGain;
        return true;
    }

    /** A state that is not finite is no value to keep: it starts again where construction put it,
        at the current targets. */
    void restartStateThatIsNotFinite()
    {
        powerSmoother.restartIfNotFinite(T(0));
        ratioSmoother.restartIfNotFinite(ratio);
        thresholdSmoother.restartIfNotFinite(threshold);
        kneeWidthSmoother.restartIfNotFinite(kneeWidth);
        makeUpSmoother.restartIfNotFinite(makeUp);

        for (auto* follower : {&gainFollower, &releaseFollower})
            if (!std::isfinite(follower->state))
                follower->state = T(0);

        if (!std::isfinite(gainFollower.secondTimeMs))
            gainFollower.setSecondTime(T(0));

        if (!std::isfinite(gainReduction))
            gainReduction = T(0);
    }

    void updateKnee()
    {
        kneeLow = lowKneeEdge(threshold, kneeWidth);
        kneeHigh = highKneeEdge(threshold, kneeWidth);
    }
};

} // namespace Wendrake
