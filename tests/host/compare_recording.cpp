// Checks that a recording made through a real host is the processor's output for the played
// file: it finds the host's delay by cross-correlation with the expected rendering, then
// requires the aligned recording to match it, and the loud part to be clearly compressed
// against the input while the quiet part is not.
//
// usage: compare_recording INPUT.wav EXPECTED.wav RECORDED.wav LOUD_START LOUD_END QUIET_START QUIET_END
//        (times in seconds from the start of the input)

#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

// Caps the delay search at 2 s of frames, 96000 at 48 kHz.
constexpr double maxHostDelaySeconds = 2.0;
// -60 dB means the aligned difference may have at most a thousandth of the expected RMS.
constexpr double maxMismatchDb = -60.0;  // residual after alignment, relative to the expected level
constexpr double minCompressionDb = 4.0; // loud part: how much quieter than the input it must be
constexpr double maxQuietChangeDb = 1.5; // quiet part: below the threshold, only the fixed make-up

using tessaryl::wav::Audio;

// offset shifts the read into the recording by the host delay, so start and end stay in the
// input's frames; the mean runs over frames times channels.
double rms (const Audio& audio, std::size_t offset, std::size_t start, std::size_t end)
{
    double sum = 0.0;

    for (std::size_t i = start; i < end; ++i)
        for (int c = 0; c < audio.channels; ++c)
            sum += (double) audio.at (i + offset, c) * audio.at (i + offset, c);

    return std::sqrt (sum / (double) ((end - start) * (std::size_t) audio.channels));
}

double toDb (double value)
{
    // The 1e-15 floor turns silence into -300 dB rather than minus infinity.
    return 20.0 * std::log10 (std::max (value, 1.0e-15));
}

/** The delay of `recorded` against `expected` that best matches a window of `expected`. */
std::size_t findDelay (const Audio& expected, const Audio& recorded, std::size_t windowStart, std::size_t windowLength)
{
    // Delays also stop where the window would run past the recording's end, so recorded.at(i +
    // delay) stays in range. The inner min keeps the unsigned subtraction from wrapping.
    const auto maxDelay = std::min ((std::size_t) (maxHostDelaySeconds * expected.sampleRate),
                                    recorded.frames() - std::min (recorded.frames(), windowStart + windowLength));
    std::size_t best = 0;
    double bestScore = -1.0;

    for (std::size_t delay = 0; delay <= maxDelay; ++delay)
    {
        double dot = 0.0, energy = 0.0;

        for (std::size_t i = windowStart; i < windowStart + windowLength; ++i)
            for (int c = 0; c < expected.channels; ++c)
            {
                const double r = recorded.at (i + delay, c);
                dot += (double) expected.at (i, c) * r;
                energy += r * r;
            }

        // Dividing by the recording's norm keeps a louder stretch from winning on level alone; a
        // silent stretch scores 0.
        const auto score = energy > 0.0 ? dot / std::sqrt (energy) : 0.0;

        // The strict comparison keeps the smallest delay among equal scores.
        if (score > bestScore)
        {
            bestScore = score;
            best = delay;
        }
    }

    return best;
}

int run (int argc, char** argv)
{
    if (argc != 8)
    {
        std::fprintf (stderr,
                      "usage: compare_recording INPUT.wav EXPECTED.wav RECORDED.wav LOUD_START LOUD_END QUIET_START QUIET_END\n");
        return 2;
    }

    const auto input = tessaryl::wav::read (argv[1]);
    const auto expected = tessaryl::wav::read (argv[2]);
    const auto recorded = tessaryl::wav::read (argv[3]);

    if (input.channels != expected.channels || input.channels != recorded.channels || input.sampleRate != expected.sampleRate
        || input.sampleRate != recorded.sampleRate)
    {
        std::fprintf (stderr,
                      "FAIL: the three files differ in channels or rate (%d/%d/%d channels, %d/%d/%d Hz)\n",
                      input.channels,
                      expected.channels,
                      recorded.channels,
                      input.sampleRate,
                      expected.sampleRate,
                      recorded.sampleRate);
        return 1;
    }

    const auto rate = (double) input.sampleRate;
    // Seconds become frames by truncation: 1.5 s at 48 kHz is frame 72000.
    const auto frame = [rate] (const char* seconds) { return (std::size_t) (std::atof (seconds) * rate); };
    const auto loudStart = frame (argv[4]), loudEnd = frame (argv[5]);
    const auto quietStart = frame (argv[6]), quietEnd = frame (argv[7]);

    if (! (loudStart < loudEnd && quietStart < quietEnd && std::max (loudEnd, quietEnd) <= expected.frames()))
    {
        std::fprintf (stderr, "FAIL: the loud and quiet parts do not lie inside the expected rendering\n");
        return 1;
    }

    // The window holds the step from the quiet to the loud part, so only one delay fits it.
    const auto windowLength = (std::size_t) (0.1 * rate);
    // The window is centred on the start of the loud part, clamped at frame 0; at 48 kHz it spans
    // 4800 frames from loudStart - 2400.
    const auto windowStart = loudStart - std::min (loudStart, windowLength / 2);

    if (recorded.frames() < windowStart + windowLength)
    {
        std::fprintf (stderr, "FAIL: the recording is too short (%zu frames)\n", recorded.frames());
        return 1;
    }

    const auto delay = findDelay (expected, recorded, windowStart, windowLength);
    std::printf ("host delay: %zu samples (%.2f ms)\n", delay, 1000.0 * (double) delay / rate);

    // The overlap once the recording is shifted back by the delay; the delay search guarantees the
    // subtraction does not wrap.
    const auto compared = std::min (expected.frames(), recorded.frames() - delay);

    if (compared < std::max (loudEnd, quietEnd))
    {
        std::fprintf (stderr,
                      "FAIL: after the host delay of %zu samples the recording ends before the parts to compare\n",
                      delay);
        return 1;
    }

    double residual = 0.0;

    for (std::size_t i = 0; i < compared; ++i)
        for (int c = 0; c < expected.channels; ++c)
        {
            const double d = (double) recorded.at (i + delay, c) - expected.at (i, c);
            residual += d * d;
        }

    // The residual's RMS in dB minus the expected level in dB, so the limit is relative to the
    // expected level.
    const auto mismatchDb = toDb (std::sqrt (residual / (double) (compared * (std::size_t) expected.channels)))
                            - toDb (rms (expected, 0, 0, compared));

    const auto loudInDb = toDb (rms (input, 0, loudStart, loudEnd));
    const auto loudOutDb = toDb (rms (recorded, delay, loudStart, loudEnd));
    const auto quietInDb = toDb (rms (input, 0, quietStart, quietEnd));
    const auto quietOutDb = toDb (rms (recorded, delay, quietStart, quietEnd));

    std::printf ("recording vs expected: residual %.1f dB relative to the expected level (%zu frames)\n", mismatchDb, compared);
    std::printf ("loud part:  input %.2f dB RMS, recorded %.2f dB RMS (%+.2f dB)\n", loudInDb, loudOutDb, loudOutDb - loudInDb);
    std::printf ("quiet part: input %.2f dB RMS, recorded %.2f dB RMS (%+.2f dB)\n",
                 quietInDb,
                 quietOutDb,
                 quietOutDb - quietInDb);

    // Flushing first keeps the report above the FAIL lines when stdout and stderr share one
    // stream.
    std::fflush (stdout);
    bool ok = true;

    if (mismatchDb > maxMismatchDb)
    {
        std::fprintf (
            stderr,
            "FAIL: the recording is not the processor's output for the input (residual %.1f dB, need at most %.0f dB)\n",
            mismatchDb,
            maxMismatchDb);
        ok = false;
    }

    // The loud part must come out at least 4 dB below the input.
    if (loudOutDb - loudInDb > -minCompressionDb)
    {
        std::fprintf (stderr,
                      "FAIL: the loud part is not compressed (%+.2f dB, need at most %+.1f dB)\n",
                      loudOutDb - loudInDb,
                      -minCompressionDb);
        ok = false;
    }

    // The quiet part may move at most 1.5 dB either way.
    if (std::abs (quietOutDb - quietInDb) > maxQuietChangeDb)
    {
        std::fprintf (stderr,
                      "FAIL: the quiet part changed by %+.2f dB (at most %.1f dB allowed)\n",
                      quietOutDb - quietInDb,
                      maxQuietChangeDb);
        ok = false;
    }

    if (ok)
        std::printf ("recording matches the processor's output\n");

    // Exit codes: 0 when all checks pass, 1 on any failure, 2 on wrong usage.
    return ok ? 0 : 1;
}

} // namespace

int main (int argc, char** argv)
{
    // Any std::exception raised while reading or comparing ends as a FAIL line and exit code 1.
    try
    {
        return run (argc, argv);
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "FAIL: %s\n", e.what());
        return 1;
    }
}
