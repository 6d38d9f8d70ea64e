#include "EngineTestSupport.h"

#include <array>
#include <functional>

namespace
{

/** A sine at -6 dBFS, at 48 kHz, while the threshold or the ratio changes every 4096 frames. A
    change that moves the gain within a few samples shows as a sample-to-sample change of the
    output many times the sine's own, most of all on a low tone, whose wave moves slowly; a change
    as smooth as a ramp of the setting shows none. */
template <typename T>
struct SineRun
{
    using Vca = EngineTest::Vca<T>;
    static constexpr float rate = 48000.0f;
    static constexpr int settleFrames = 24000; // the detector, smoothers and follower settle
    static constexpr int holdFrames = 4096;    // eight blocks of 512 between changes
    static constexpr int rampFrames = 960;     // 20 ms, the time the smoothers take

    static constexpr double tonesHz[] = {220.0, 55.0};

    /** Runs settleFrames and then `holds` holds of holdFrames, calling `beforeFrame` with the
        frame's index in the holds (negative while settling); returns the left output. */
    static std::vector<T> run(Vca& engine, double toneHz, int holds,
                              const std::function<void(int)>& beforeFrame)
    {
        std::vector<T> out;
        for (int n = -settleFrames; n < holds * holdFrames; ++n)
        {
            beforeFrame(n);
            T left = T(0.5 * std::sin(2.0 * 3.14159265358979323846 * toneHz * n / double(rate))),
              right = left;
            engine.processStereo(left, right, T(0));
            out.push_back(left);
        }
        return out;
    }

    /** The largest change from one frame to the next once the engine has settled. */
    static double largestChange(const std::vector<T>& out)
    {
        double largest = 0;
        for (size_t i = settleFrames; i < out.size(); ++i)
            largest = std::max(largest, std::abs(double(out[i]) - double(out[i - 1])));
        return largest;
    }

    static void prepare(Vca& engine, int ratioStep, T thresholdDb)
    {
        engine.init(rate);
        engine.setAttack(Vca::Ms0_1);
        engine.setRelease(Vca::Ms100);
        engine.setRatio(typename Vca::RatioType(ratioStep - 1));
        engine.setThreshold(thresholdDb);
    }
};

template <typename T>
class SettingChangeTest : public ::testing::Test
{
};
TYPED_TEST_SUITE(SettingChangeTest, EngineTest::SampleTypes);

TYPED_TEST(SettingChangeTest, ThresholdStepsAreAsSmoothAsRampsAtEveryRatio)
{
    using T = TypeParam;
    using Run = SineRun<T>;
    const T thresholds[] = {T(-6), T(-18)};
    const int holds = 6;

    for (const double toneHz : Run::tonesHz)
    {
        for (int ratioStep = 1; ratioStep <= 4; ++ratioStep)
        {
            SCOPED_TRACE(testing::Message() << toneHz << " Hz, ratio step " << ratioStep);
            typename Run::Vca stepped, ramped;
            Run::prepare(stepped, ratioStep, thresholds[1]);
            Run::prepare(ramped, ratioStep, thresholds[1]);

            // The threshold alternates between the two values, at once or along a 20 ms ramp.
            const auto steppedOut =
                Run::run(stepped, toneHz, holds,
                         [&](int n)
                         {
                             if (n >= 0 && n % Run::holdFrames == 0)
                                 stepped.setThreshold(thresholds[(n / Run::holdFrames) % 2]);
                         });
            const auto rampedOut =
                Run::run(ramped, toneHz, holds,
                         [&](int n)
                         {
                             const int inHold = n % Run::holdFrames;
                             if (n < 0 || inHold >= Run::rampFrames)
                                 return;
                             const T to = thresholds[(n / Run::holdFrames) % 2];
                             const T from = thresholds[(n / Run::holdFrames + 1) % 2];
                             ramped.setThreshold(from + (to - from) * T(inHold + 1) / T(Run::rampFrames));
                         });

            EXPECT_LE(Run::largestChange(steppedOut), 1.5 * Run::largestChange(rampedOut));
        }
    }
}

TYPED_TEST(SettingChangeTest, RatioStepsAreAsSmoothAsCrossfades)
{
    using T = TypeParam;
    using Run = SineRun<T>;
    const T threshold = T(-12);

    // Every ratio step to every other once.
    const int sequence[] = {1, 2, 1, 3, 1, 4, 2, 3, 2, 4, 3, 4, 1};
    const int holds = int(std::size(sequence));

    for (const double toneHz : Run::tonesHz)
    {
        SCOPED_TRACE(testing::Message() << toneHz << " Hz");
        typename Run::Vca stepped;
        Run::prepare(stepped, sequence[0], threshold);
        const auto steppedOut = Run::run(
            stepped, toneHz, holds,
            [&](int n)
            {
                if (n >= 0 && n % Run::holdFrames == 0)
                    stepped.setRatio(typename Run::Vca::RatioType(sequence[n / Run::holdFrames] - 1));
            });

        // A ratio has no values between its steps: the smooth form of each change is a 20 ms
        // crossfade from the output settled at the old step to the output settled at the new.
        std::array<std::vector<T>, 4> settled;
        for (int ratioStep = 1; ratioStep <= 4; ++ratioStep)
        {
            typename Run::Vca engine;
            Run::prepare(engine, ratioStep, threshold);
            settled[size_t(ratioStep - 1)] = Run::run(engine, toneHz, holds, [](int) {});
        }

        std::vector<T> crossfade(settled[size_t(sequence[0] - 1)]);
        for (size_t i = Run::settleFrames; i < crossfade.size(); ++i)
        {
            const size_t hold = (i - Run::settleFrames) / Run::holdFrames;
            const size_t inHold = (i - Run::settleFrames) % Run::holdFrames;
            const auto& to = settled[size_t(sequence[hold] - 1)];
            const auto& from = settled[size_t(sequence[hold == 0 ? 0 : hold - 1] - 1)];
            const T share = std::min(T(1), T(inHold + 1) / T(Run::rampFrames));
            crossfade[i] = from[i] + (to[i] - from[i]) * share;
        }

        EXPECT_LE(Run::largestChange(steppedOut), 1.5 * Run::largestChange(crossfade));
    }
}

} // namespace
