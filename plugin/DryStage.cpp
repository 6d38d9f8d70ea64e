#include "DryStage.h"

namespace
{
/** The latest input samples, kept to take the oversamplers' filters up again after a rest: their
    memory of older samples has died away to about a millionth by then. */
constexpr int historyLength = 256;
} // namespace

void DryStage::prepare(const juce::dsp::ProcessSpec& spec, int maxSliceLength)
{
    const auto numChannels = static_cast<int>(spec.numChannels);
    gain.prepare(spec);

    // The copy lives at its full size from here on, so no block ever allocates.
    buffer.setSize(numChannels, maxSliceLength);
    history.setSize(numChannels, historyLength);
    reset();
    running = true;
}

void DryStage::reset() noexcept
{
    history.clear();
    historyEnd = 0;

    for (auto& oversampler : oversamplers)
        if (oversampler != nullptr)
            oversampler->reset();
}

void DryStage::set(const Settings& settings) noexcept
{
    gain.set(settings.share);

    // A share of 0 whose ramp has ended adds nothing.
    const bool runsNow = settings.share != 0.0f || gain.isRamping();

    if (runsNow && !running)
        restart(settings.oversampling);

    running = runsNow;
}

juce::dsp::AudioBlock<float> DryStage::process(const juce::dsp::AudioBlock<float>& input) noexcept
{
    // Also while the stage runs: a rest shorter than the history must find the samples before it
    // there.
    remember(input);

    if (!running)
        return {};

    auto dry = juce::dsp::AudioBlock<float>(buffer)
                   .getSubsetChannelBlock(0, input.getNumChannels())
                   .getSubBlock(0, input.getNumSamples());
    dry.copyFrom(input);
    return dry;
}

void DryStage::mixInto(const juce::dsp::AudioBlock<float>& main,
                       const juce::dsp::AudioBlock<float>& dry) noexcept
{
    if (dry.getNumChannels() == 0)
        return;

    gain.process(dry);
    main.add(dry);
}

void DryStage::remember(const juce::dsp::AudioBlock<float>& input) noexcept
{
    const int length = history.getNumSamples();
    const auto channels = juce::jmin(input.getNumChannels(), static_cast<size_t>(history.getNumChannels()));

    // Only the latest samples are kept, in at most two stretches of the ring.
    const int count = juce::jmin(static_cast<int>(input.getNumSamples()), length);
    const auto first = input.getNumSamples() - static_cast<size_t>(count);
    const int untilWrap = juce::jmin(count, length - historyEnd);

    for (size_t channel = 0; channel < channels; ++channel)
    {
        const float* source = input.getChannelPointer(channel) + first;
        float* ring = history.getWritePointer(static_cast<int>(channel));
        juce::FloatVectorOperations::copy(ring + historyEnd, source, untilWrap);
        juce::FloatVectorOperations::copy(ring, source + untilWrap, count - untilWrap);
    }

    historyEnd = (historyEnd + count) % length;
}

void DryStage::restart(int oversampling) noexcept
{
    for (auto& oversampler : oversamplers)
        oversampler->reset();

    if (oversampling == 0 || history.getNumChannels() == 0)
        return;

    // The oversamplers' filters take up the latest input again, oldest sample first, in pieces
    // no longer than they were prepared for, so that the dry signal comes back as it would have
    // sounded had they never stopped.
    auto& oversampler = *oversamplers[static_cast<size_t>(oversampling - 1)];
    const int length = history.getNumSamples();
    const int pieceLength = buffer.getNumSamples();
    const int numChannels = juce::jmin(history.getNumChannels(), 2); // mono or stereo

    for (int replayed = 0; replayed < length;)
    {
        const int start = (historyEnd + replayed) % length;
        const int count = juce::jmin(pieceLength, length - replayed, length - start);
        const float* piece[] = {history.getReadPointer(0, start),
                                history.getReadPointer(numChannels - 1, start)};

        oversampler.processUp(piece, numChannels, count);
        oversampler.processDown(buffer.getArrayOfWritePointers(), numChannels, count);
        replayed += count;
    }
}
