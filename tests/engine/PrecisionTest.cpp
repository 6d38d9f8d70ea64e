#include "EngineTestSupport.h"

namespace
{

TEST(PrecisionTest, DoubleEngineAgreesWithTheFloatEngineWithinFloatPrecision)
{
    const EngineTest::ProgramSignal signal(2 * EngineTest::oneSecond);

    // The 20 Hz high-pass has its poles close to z = 1, so the float filter's rounding is
    // amplified; with it the two engines agree less closely.
    struct Case
    {
        const char* name;
        bool highPass;
        double outputTolerance, reductionToleranceDb;
    };
    const Case cases[] = {
        {"high-pass off", false, 3e-5, 2e-3},
        {"high-pass on", true, 1e-3, 0.03},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineTest::Vca<float> single;
        EngineTest::Vca<double> twice;
        EngineTest::useBusySettings(single);
        EngineTest::useBusySettings(twice);
        if (!c.highPass)
        {
            single.setHpfFrequency(EngineTest::Vca<float>::Hz30);
            twice.setHpfFrequency(EngineTest::Vca<double>::Hz30);
        }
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

            largestOutputDifference =
                std::max({largestOutputDifference, std::abs(l1 - l2), std::abs(r1 - r2)});
            largestReductionDifference =
                std::max(largestReductionDifference,
                         std::abs(double(single.getGainReduction()) - twice.getGainReduction()));
        }

        EXPECT_LT(largestOutputDifference, c.outputTolerance);
        EXPECT_LT(largestReductionDifference, c.reductionToleranceDb);
    }
}

} // namespace
