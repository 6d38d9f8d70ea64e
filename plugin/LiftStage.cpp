#include "LiftStage.h"

#include <algorithm>

void LiftStage::prepare(double sampleRate) noexcept
{
    rate = sampleRate;
    designed.reset();
    reset();
    flatSamples = settlingSamples(); // just cleared: nothing to die away
}

void LiftStage::reset() noexcept
{
    states = {};
}

void LiftStage::set(const Settings& settings) noexcept
{
    // The design takes a sine, a cosine and a power: a block whose lift has not moved keeps it.
    if (!designed.has_value() || settings.frequencyHz != designed->frequencyHz || settings.q != designed->q ||
        settings.factor != designed->factor)
    {
        const auto coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makePeakFilter(
            rate, settings.frequencyHz, settings.q, settings.factor);

        for (auto& filter : filters)
            *filter.coefficients = coefficients;

        designed = settings;
    }

    flat = settings.factor == 1.0f;

    if (!flat)
        flatSamples = 0;
}

template <size_t numChannels, bool silentInput>
void LiftStage::run(const juce::dsp::AudioBlock<float>& block) noexcept
{
    // Each channel's step is the framework filter's, operation for operation, so the samples and
    // the state are those its own processing gives.
    std::array<const float*, numChannels> c{};
    std::array<float*, numChannels> samples{};
    std::array<State, numChannels> s{};

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        c[channel] = filters[channel].coefficients->getRawCoefficients();
        samples[channel] = block.getChannelPointer(channel);
        s[channel] = states[channel];
    }

    for (size_t i = 0; i < block.getNumSamples(); ++i)
    {
        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            const float* k = c[channel];
            auto& state = s[channel];
            const float input = silentInput ? 0.0f : samples[channel][i];
            const float output = (k[0] * input) + state.first;
            state.first = (k[1] * input) - (k[3] * output) + state.second;
            state.second = (k[2] * input) - (k[4] * output);

            if constexpr (silentInput)
                samples[channel][i] += output;
            else
                samples[channel][i] = output;
        }
    }

    for (size_t channel = 0; channel < numChannels; ++channel)
    {
        // The framework's block processing ends so; its single steps, which the flat filter
        // takes, do not.
        if constexpr (!silentInput)
        {
            juce::dsp::util::snapToZero(s[channel].first);
            juce::dsp::util::snapToZero(s[channel].second);
        }

        states[channel] = s[channel];
    }
}

void LiftStage::process(const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (!runs())
        return;

    const auto numSamples = block.getNumSamples();

    // Flat, the filter adds to the signal only what it still holds of earlier settings, which is
    // what it gives when run on silence. Run on the signal itself it would round every sample
    // into its state, where poles close to 1 (at high rates) build the rounding up into a signal
    // of its own, about -72 dBFS under a loud 40 Hz tone at 384 kHz, that would stop with a step
    // when it is cleared.
    if (block.getNumChannels() >= 2)
        flat ? run<2, true>(block) : run<2, false>(block);
    else if (block.getNumChannels() == 1)
        flat ? run<1, true>(block) : run<1, false>(block);

    if (flat)
    {
        flatSamples = std::min(settlingSamples(), flatSamples + static_cast<int>(numSamples));

        if (flatSamples == settlingSamples())
            reset();
    }
}
