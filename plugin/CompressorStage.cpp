#include "CompressorStage.h"

void CompressorStage::prepare() noexcept
{
    compressor.setSideChain(false);
    compressor.setAttack(Vca::Ms0_1);
    compressor.setRatio(Vca::Ratio2);
    compressor.setRelease(Vca::Ms100);
    compressor.setMakeUp(1.0f);
}

void CompressorStage::set(const Settings& settings) noexcept
{
    compressor.setRatio(settings.ratio);
    compressor.setAttack(settings.attack);
    compressor.setRelease(settings.release);
    compressor.setHpfFrequency(Vca::Hz20);
    compressor.setThreshold(settings.thresholdDb);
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
