#include "FastLadderFilter.h"

FastLadderFilter::FastLadderFilter() : state(2)
{
    // The framework's starting point: a rate that no host uses, so that a missing preparation
    // shows, no resonance, the standard drive, and the 12 dB low-pass.
    setSampleRate(1000.0f);
    setResonance(0.0f);
    setDrive(1.2f);

    mode = Mode::LPF24;
    setMode(Mode::LPF12);
}

void FastLadderFilter::setMode(Mode newMode) noexcept
{
    if (newMode == mode)
        return;

    // The stage outputs' weights of each mode, and how much of the input the feedback takes off.
    switch (newMode)
    {
    case Mode::LPF12:
        A = {{0.0f, 0.0f, 1.0f, 0.0f, 0.0f}};
        comp = 0.5f;
        break;
    case Mode::HPF12:
        A = {{1.0f, -2.0f, 1.0f, 0.0f, 0.0f}};
        comp = 0.0f;
        break;
    case Mode::BPF12:
        A = {{0.0f, 0.0f, -1.0f, 1.0f, 0.0f}};
        comp = 0.5f;
        break;
    case Mode::LPF24:
        A = {{0.0f, 0.0f, 0.0f, 0.0f, 1.0f}};
        comp = 0.5f;
        break;
    case Mode::HPF24:
        A = {{1.0f, -4.0f, 6.0f, -4.0f, 1.0f}};
        comp = 0.0f;
        break;
    case Mode::BPF24:
        A = {{0.0f, 0.0f, 1.0f, -2.0f, 1.0f}};
        comp = 0.5f;
        break;
    default:
        return;
    }

    static constexpr auto outputGain = 1.2f;

    for (auto& a : A)
        a *= outputGain;

    mode = newMode;
    reset();
}

void FastLadderFilter::prepare(const juce::dsp::ProcessSpec& spec)
{
    setSampleRate(static_cast<float>(spec.sampleRate));
    state.resize(spec.numChannels);
    reset();
}

void FastLadderFilter::reset() noexcept
{
    for (auto& s : state)
        s.fill(0.0f);

    cutoffTransformSmoother.setCurrentAndTargetValue(cutoffTransformSmoother.getTargetValue());
    scaledResonanceSmoother.setCurrentAndTargetValue(scaledResonanceSmoother.getTargetValue());
}

void FastLadderFilter::setCutoffFrequencyHz(float newCutoff) noexcept
{
    cutoffFreqHz = newCutoff;
    updateCutoffFreq();
}

void FastLadderFilter::setResonance(float newResonance) noexcept
{
    resonance = newResonance;
    updateResonance();
}

void FastLadderFilter::setDrive(float newDrive) noexcept
{
    drive = newDrive;
    gain = std::pow(drive, -2.642f) * 0.6103f + 0.3903f;
    drive2 = drive * 0.04f + 0.96f;
    gain2 = std::pow(drive2, -2.642f) * 0.6103f + 0.3903f;
}

void FastLadderFilter::setSampleRate(float newValue) noexcept
{
    cutoffFreqScaler = static_cast<float>(-2.0 * juce::MathConstants<double>::pi) / newValue;

    static constexpr float smootherRampTimeSec = 0.05f;
    cutoffTransformSmoother.reset(newValue, smootherRampTimeSec);
    scaledResonanceSmoother.reset(newValue, smootherRampTimeSec);

    updateCutoffFreq();
}

void FastLadderFilter::updateCutoffFreq() noexcept
{
    cutoffTransformSmoother.setTargetValue(std::exp(cutoffFreqHz * cutoffFreqScaler));
}

void FastLadderFilter::updateResonance() noexcept
{
    scaledResonanceSmoother.setTargetValue(juce::jmap(resonance, 0.1f, 1.0f));
}

void FastLadderFilter::process(const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    const auto numChannels = juce::jmin(block.getNumChannels(), state.size());
    const auto numSamples = block.getNumSamples();

    if (context.isBypassed)
        return;

    for (size_t n = 0; n < numSamples; ++n)
    {
        const float a1 = cutoffTransformSmoother.getNextValue();
        const float scaledResonance = scaledResonanceSmoother.getNextValue();

        const float g = a1 * -1.0f + 1.0f;
        const float b0 = g * 0.76923076923f;
        const float b1 = g * 0.23076923076f;
        const float b0Squared = b0 * b0;
        const float b0ToTheFourth = b0Squared * b0Squared;
        const float feedbackGain = scaledResonance * -4.0f;

        for (size_t channel = 0; channel < numChannels; ++channel)
        {
            auto& s = state[channel];
            float& sample = block.getChannelPointer(channel)[n];

            const float dx = gain * saturationLUT.processSample(drive * sample);

            // What each stage takes from the previous sample, known before the feedback.
            const float fromState1 = b1 * s[0] + a1 * s[1];
            const float fromState2 = b1 * s[1] + a1 * s[2];
            const float fromState3 = b1 * s[2] + a1 * s[3];
            const float fromState4 = b1 * s[3] + a1 * s[4];

            // The first stage's input is inputPart + feedbackGain gain2 (saturated feedback), and
            // the last stage b0^4 times it plus what the stages held.
            const float inputPart = dx - feedbackGain * (dx * comp);
            const float held =
                fromState4 + b0 * fromState3 + b0Squared * fromState2 + b0Squared * b0 * fromState1;
            const float lastFromInput = held + b0ToTheFourth * inputPart;
            const float lastPerFeedback = b0ToTheFourth * (feedbackGain * gain2);

            const float saturatedFeedback = saturationLUT.processSample(drive2 * s[4]);
            const float e = lastFromInput + lastPerFeedback * saturatedFeedback;

            // The other stages as the framework computes them.
            const float a = dx + feedbackGain * (gain2 * saturatedFeedback - dx * comp);
            const float b = fromState1 + b0 * a;
            const float c = fromState2 + b0 * b;
            const float d = fromState3 + b0 * c;

            s = {a, b, c, d, e};
            sample = a * A[0] + b * A[1] + c * A[2] + d * A[3] + e * A[4];
        }
    }
}
