#pragma once

#include "Processor.h"

namespace Wendrake
{
template <typename T>
class CompressorStereo;

namespace Compressor
{

/** A feed-forward VCA compressor with stepped attack, release and ratio, an automatic
    release driven by the crest factor, an optional 20 Hz high-pass and make-up gain.

    All state lives in one implementation object allocated by the constructor; nothing
    after construction allocates, locks or waits. */
template <typename T>
class WENDRAKE_EXPORT Vca : public Processor<T>
{
public:
    // Callers pass plain integers; with a fixed underlying type every int is a valid value,
    // and the setters ignore a value outside its list.
    enum AttackType : int
    {
        Ms0_1 = 0,
        Ms0_3 = 1,
        Ms1 = 2,
        Ms3 = 3,
        Ms10 = 4,
        Ms30 = 5
    };

    enum ReleaseType : int
    {
        Ms100 = 0,
        Ms300 = 1,
        Ms600 = 2,
        Ms1200 = 3,
        Ms2400 = 4,
        Auto = 5
    };

    enum RatioType : int
    {
        Ratio2 = 0,
        Ratio4 = 1,
        Ratio10 = 2,
        Ratio20 = 3
    };

    enum HpfFrequencyType : int
    {
        Hz20 = 0,
        Hz30 = 1,
        Hz60 = 2,
        Hz105 = 3,
        Hz125 = 4,
        Hz185 = 5
    };

    Vca();
    ~Vca() override;

    Vca(const Vca&) = delete;
    Vca& operator=(const Vca&) = delete;

    void init(float sampleRate) override;
    void processMono(T& sample, T sideChainSample) override;
    void processStereo(T& left, T& right, T sideChainSample) override;
    void setSideChain(bool on) override;

    /** processStereo on each frame in turn, with side-chain samples from `sideChain`, or 0
        when it is null: the same results, without a call per frame. */
    void processStereoBlock(T* left, T* right, const T* sideChain, int numFrames);

    /** processMono on each sample in turn, with side-chain samples as processStereoBlock. */
    void processMonoBlock(T* samples, const T* sideChain, int numFrames);

    void setAttack(AttackType attack);
    void setRelease(ReleaseType release);
    void setRatio(RatioType ratio);
    void setThreshold(T decibels);
    void setMakeUp(T decibels);
    void setHpfFrequency(HpfFrequencyType frequency);

    /** Gain reduction of the most recent sample in dB: 0 or negative. */
    T getGainReduction() const;

private:
    CompressorStereo<T>* impl;
};

extern template class Vca<float>;
extern template class Vca<double>;

} // namespace Compressor
} // namespace Wendrake
