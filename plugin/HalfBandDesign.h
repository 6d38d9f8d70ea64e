#pragma once

#include <vector>

/** The half-band low-pass filters of a 2x oversampling stage, designed as two branches of cascaded
    first-order allpass sections in z^-2 (a polyphase allpass structure), by the same steps and in
    the same precision as the JUCE 7 framework's `FilterDesign` and `Oversampling` classes, so
    that its coefficients and latencies are those of the framework's half-band polyphase IIR
    oversampling at maximum quality, bit for bit. */
namespace HalfBandDesign
{
/** One half-band filter: the allpass coefficients of its direct branch (which takes the even
    samples of the high rate) and of its delayed branch (the odd samples), in cascade order. The
    direct branch holds one section more than the delayed one, or as many. */
struct Filter
{
    std::vector<float> direct;
    std::vector<float> delayed;

    /** The filter's delay at low frequencies, in samples of the high rate. */
    float latency = 0.0f;
};

/** Designs the filter for a transition width (a fraction of the high rate, above 0 and up to 0.5)
    and a stop band level in dB (between -300 and -10). */
Filter design(float transitionWidth, float stopbandDecibels);

/** The up- and down-sampling filters of one 2x stage of a cascade; stage 0 works at the base rate
    and doubles it, each further stage doubles the rate again. */
struct Stage
{
    Filter up;
    Filter down;
};

/** The filters of stage `index` (0 to 3) of a maximum-quality cascade. */
Stage maximumQualityStage(int index);

/** The delay of a cascade of `numStages` maximum-quality stages, in samples of the base rate,
    from the input of the first stage's up-sampling to the output of its down-sampling. */
float maximumQualityLatency(int numStages);
} // namespace HalfBandDesign
