#include "CompressorStage.h"

void CompressorStage::prepare() noexcept
{
    compressor.setSideChain(false);
    compressor.setAttack(Vca::Ms0_1);
    compressor.setRatio(Vca::Ratio2);
    compressor.setRelease(Vca::Ms100);
    compressor.setMakeUp(1.0f);
    compressor.setHpfFrequency(Vca::Hz20);
    applied.reset();
}

void CompressorStage::set(const Settings& settings) noexcept
{
    // Each setter designs a filter or computes a coefficient: a block whose settings have not
    // moved leaves them be.
    const bool all = !applied.has_value();

    if (all || settings.ratio != applied->ratio)
        compressor.setRatio(settings.ratio);
    if (all || settings.attack != applied->attack)
        compressor.setAttack(settings.attack);
    // With the automatic release the engine moves the release time itself; the setter puts it
    // back to its start every block, as the chain has always done.
    if (all || settings.release != applied->release || settings.release == Vca::Auto)
        compressor.setRelease(settings.release);
    if (all || settings.thresholdDb != applied->thresholdDb)
        compressor.setThreshold(settings.thresholdDb);

    applied = settings;
    sideChainOn = settings.sideChain;
}

void CompressorStage::process(const juce::dsp::AudioBlock<float>& frames,
                              const juce::dsp::AudioBlock<float>& sideChain) noexcept
{
    const auto numFrames = static_cast<int>(frames.getNumSamples());
    const float* sideChainSamples =
        sideChainOn && sideChain.getNumChannels() > 0 ? sideChain.getChannelPointer(0) : nullptr;

    compressor.setSideChain(sideChainOn);

    if (frames.getNumChannels() >= 2)
        compressor.processStereoBlock(frames.getChannelPointer(0), frames.getChannelPointer(1),
                                      sideChainSamples, numFrames);
    else
        compressor.processMonoBlock(frames.getChannelPointer(0), sideChainSamples, numFrames);
}
