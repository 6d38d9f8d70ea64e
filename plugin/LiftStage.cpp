#include "LiftStage.h"

#include <algorithm>

void LiftStage::prepare(double sampleRate) noexcept
{
    rate = sampleRate;
    reset();
    flatSamples = settlingSamples(); // just cleared: nothing to die away
}

void LiftStage::reset() noexcept
{
    for (auto& filter : filters)
        filter.reset();
}

void LiftStage::set(const Settings& settings) noexcept
{
    const auto coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter(
        rate, settings.frequencyHz, settings.q, settings.factor);

    for (auto& filter : filters)
        *filter.coefficients = coefficients;

    flat = settings.factor == 1.0f;

    if (!flat)
        flatSamples = 0;
}

void LiftStage::process(const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (!runs())
        return;

    const auto numSamples = block.getNumSamples();

    for (size_t channel = 0; channel < std::min<size_t>(block.getNumChannels(), filters.size()); ++channel)
    {
        auto& filter = filters[channel];

        if (flat)
        {
            // Flat, the filter adds to the signal only what it still holds of earlier settings,
            // which is what it gives when run on silence. Run on the signal itself it would
            // round every sample into its state, where poles close to 1 (at high rates) build
            // the rounding up into a signal of its own, about -72 dBFS under a loud 40 Hz tone
            // at 384 kHz, that would stop with a step when it is cleared.
            float* samples = block.getChannelPointer(channel);

            for (size_t i = 0; i < numSamples; ++i)
                samples[i] += filter.processSample(0.0f);
        }
        else
        {
            auto samples = block.getSingleChannelBlock(channel);
            filter.process(juce::dsp::ProcessContextReplacing<float>(samples));
        }
    }

    if (flat)
    {
        flatSamples = std::min(settlingSamples(), flatSamples + static_cast<int>(numSamples));

        if (flatSamples == settlingSamples())
            reset();
    }
}
