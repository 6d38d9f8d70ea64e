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
    for (auto& channel : state)
    {
        channel.stages.fill(0.0f);
        channel.settledGoesOn = false;
    }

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

    for (auto& channel : state) // its index and table scale follow the drive
        channel.settledGoesOn = false;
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

    if (context.isBypassed)
        return;

    const size_t glided = processGliding(block, numChannels);

    for (size_t channel = 0; channel < numChannels; ++channel)
        processSettled(block.getChannelPointer(channel) + glided, block.getNumSamples() - glided,
                       state[channel]);
}

void FastLadderFilter::processSettled(float* samples, size_t numSamples, Channel& channel) noexcept
{
    // Per sample, stage i's new value is Z[i] + p[i] G sat: what it takes from the stages'
    // previous values and the input (Z), and the saturated feedback's share, through the stages
    // before it (p[i] = b0^i). Z[0] is the input's part of the first stage; for i > 0,
    //     Z[i] = v[i] s[0] + w[i - 1] s[1] + ... + w[0] s[i] + p[i] Z[0],
    // with v[i] = b0^(i-1) b1, w[0] = a1, w[d] = b0^d a1 + b0^(d-1) b1. Written in the previous
    // sample's Z and sat instead of its s, the previous saturation joins as one product, h[i] sat.
    const float a1 = cutoffTransformSmoother.getTargetValue();
    const float g = a1 * -1.0f + 1.0f;
    const float b0 = g * 0.76923076923f;
    const float b1 = g * 0.23076923076f;
    const float feedbackGain = scaledResonanceSmoother.getTargetValue() * -4.0f;
    const float feedbackToFirst = feedbackGain * gain2;

    const float p[5] = {1.0f, b0, b0 * b0, b0 * b0 * b0, (b0 * b0) * (b0 * b0)};
    const float v[5] = {0.0f, b1, p[1] * b1, p[2] * b1, p[3] * b1};
    const float w[4] = {a1, p[1] * a1 + b1, p[2] * a1 + p[1] * b1, p[3] * a1 + p[2] * b1};
    float h[5] = {};

    for (int i = 1; i < 5; ++i)
    {
        float sum = v[i];

        for (int j = 1; j <= i; ++j)
            sum += w[i - j] * p[j];

        h[i] = sum * feedbackToFirst;
    }

    const State out = A; // in registers, not read again after each store to the samples
    const float outputPerFeedback =
        (out[0] * p[0] + out[1] * p[1] + out[2] * p[2] + out[3] * p[3] + out[4] * p[4]) * feedbackToFirst;

    // The feedback reads the table at drive2 s[4] scaled to an index, clamped: carry that index
    // (less a half, as the lookup takes it), k Z[4] + offset + K sat, with K sat from the table.
    const float k = drive2 * LadderSaturation::indexScale();
    const float indexOffset = LadderSaturation::indexOffset() - 0.5f;
    const float tableFactor = k * p[4] * feedbackToFirst;

    if (saturation.getFactor() != tableFactor)
        saturation.setFactor(tableFactor);

    // Where it ended, or from the stages: they are the sums, with no feedback share on top.
    const bool goesOn = channel.settledGoesOn;
    const auto& s = goesOn ? channel.held : channel.stages;
    float z0 = s[0], z1 = s[1], z2 = s[2], z3 = s[3], z4 = s[4];
    float previousSat = goesOn ? channel.lastSaturation : 0.0f;
    float index = goesOn ? channel.nextIndex : k * s[4] + indexOffset;

    // What the feedback does not touch is computed apart, per run of samples: the input's part of
    // the first stage (inputs[n + 1], after the one before the run), and then all of the input's
    // terms in the stages' sums and in the output, in a pass of its own. The feedback's loop
    // computes the next run's input parts beside its dependent chain, where they cost little.
    static constexpr size_t chunkSize = 64;
    float inputs[chunkSize + 1], nextInputs[chunkSize];
    float inputTerms[5][chunkSize];
    inputs[0] = z0;

    const auto inputPart = [this, feedbackGain](float x)
    {
        const float dx = gain * saturation(drive * x);
        return dx - feedbackGain * (dx * comp);
    };

    for (size_t n = 0; n < std::min(chunkSize, numSamples); ++n)
        inputs[n + 1] = inputPart(samples[n]);

    for (size_t start = 0; start < numSamples; start += chunkSize)
    {
        const size_t length = std::min(chunkSize, numSamples - start);
        const size_t nextLength = std::min(chunkSize, numSamples - start - length);
        float* const x = samples + start;

        for (size_t n = 0; n < length; ++n)
        {
            inputTerms[0][n] = out[0] * inputs[n + 1];

            for (size_t i = 1; i < 5; ++i)
                inputTerms[i][n] = v[i] * inputs[n] + p[i] * inputs[n + 1];
        }

        // The feedback, sample by sample: n1 to n4 are this sample's Z.
        for (size_t n = 0; n < length; ++n)
        {
            const float n1 = (w[0] * z1 + inputTerms[1][n]) + h[1] * previousSat;
            const float n2 = (w[1] * z1 + w[0] * z2) + inputTerms[2][n] + h[2] * previousSat;
            const float n3 = ((w[2] * z1 + w[1] * z2) + (w[0] * z3 + inputTerms[3][n])) + h[3] * previousSat;
            const float n4 =
                ((w[3] * z1 + w[2] * z2) + (w[1] * z3 + w[0] * z4)) + inputTerms[4][n] + h[4] * previousSat;

            const auto sat = saturation.atIndexLessHalf(index, k * n4 + indexOffset);
            index = sat.scaledPlusAddend;

            x[n] = ((inputTerms[0][n] + out[1] * n1) + (out[2] * n2 + out[3] * n3)) + out[4] * n4 +
                   outputPerFeedback * sat.plain;

            z1 = n1, z2 = n2, z3 = n3, z4 = n4;
            previousSat = sat.plain;

            if (n < nextLength)
                nextInputs[n] = inputPart(x[length + n]);
        }

        inputs[0] = inputs[length];
        std::copy(nextInputs, nextInputs + nextLength, inputs + 1);
    }

    z0 = inputs[0];
    channel.settledGoesOn = true;
    channel.held = {z0, z1, z2, z3, z4};
    channel.lastSaturation = previousSat;
    channel.nextIndex = index;

    for (size_t i = 0; i < 5; ++i)
        channel.stages[i] = channel.held[i] + p[i] * feedbackToFirst * previousSat;
}

size_t FastLadderFilter::processGliding(const juce::dsp::AudioBlock<float>& block,
                                        size_t numChannels) noexcept
{
    size_t n = 0;

    for (; n < block.getNumSamples(); ++n)
    {
        if (!cutoffTransformSmoother.isSmoothing() && !scaledResonanceSmoother.isSmoothing())
            break;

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
            state[channel].settledGoesOn = false;
            auto& s = state[channel].stages;
            float& sample = block.getChannelPointer(channel)[n];

            const float dx = gain * saturation(drive * sample);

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

            const float saturatedFeedback = saturation(drive2 * s[4]);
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

    return n;
}
