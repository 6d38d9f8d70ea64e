#include "EngineTestSupport.h"

namespace
{

TEST(PrecisionTest, DoubleEngineAgreesWithTheFloatEngineWithinFloatPrecision)
{
    const EngineTest::ProgramSignal signal(2 * EngineTest::oneSecond);

    // The high-pass is off here: it is compared on its own below. (With it on, both engines'
    // power smoothers may snap to their target on different frames, a jump that the snapping
    // rule allows, and the gain reductions then differ by a few tenths of a dB for a while.)
    EngineTest::Vca<float> single;
    EngineTest::Vca<double> twice;
    EngineTest::useBusySettings(single);
    EngineTest::useBusySettings(twice);
    single.setHpfFrequency(EngineTest::Vca<float>::Hz30);
    twice.setHpfFrequency(EngineTest::Vca<double>::Hz30);
    single.init(48000.0f);
    twice.init(48000.0f);

    double largestOutputDifference = 0;
    double largestReductionDifference = 0;
    for (int i = 0; i < signal.size(); ++i)
    {
        float l1 = float(signal.left[i]), r1 = float(signal.right[i]);
        double l2 = double(l1), r2 = double(r1);
        single.processStereo(l1, r1, 0.0f);
        twice.processStereo(l2, r2, 0.0);

        largestOutputDifference = std::max({largestOutputDifference, std::abs(l1 - l2), std::abs(r1 - r2)});
        largestReductionDifference =
            std::max(largestReductionDifference,
                     std::abs(double(single.getGainReduction()) - twice.getGainReduction()));
    }

    EXPECT_LT(largestOutputDifference, 3e-5);
    EXPECT_LT(largestReductionDifference, 2e-3);
}

TEST(PrecisionTest, FloatHighPassIsTheDoubleHighPassRoundedAtEveryRate)
{
    // With ratio 1 and unity make-up the output is the high-passed input: the float engine's
    // filter must be as exact as the double engine's, even with its poles next to z = 1.
    for (const float rate : {8000.0f, 44100.0f, 48000.0f * 8.0f, 384000.0f * 8.0f})
    {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        EngineTest::Vca<float> single;
        EngineTest::Vca<double> twice;
        single.setHpfFrequency(EngineTest::Vca<float>::Hz20);
        twice.setHpfFrequency(EngineTest::Vca<double>::Hz20);
        single.init(rate);
        twice.init(rate);

        const EngineTest::ProgramSignal signal(EngineTest::oneSecond);
        for (int i = 0; i < signal.size(); ++i)
        {
            float l1 = float(signal.left[i]), r1 = float(signal.right[i]);
            double l2 = double(l1), r2 = double(r1);
            single.processStereo(l1, r1, 0.0f);
            twice.processStereo(l2, r2, 0.0);
            ASSERT_EQ(l1, float(l2)) << "frame " << i;
            ASSERT_EQ(r1, float(r2)) << "frame " << i;
        }
    }
}

} // namespace
