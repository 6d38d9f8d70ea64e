#pragma once

namespace Wendrake::SettingTables
{

// Single-precision values in both precisions, so that both engines use the same settings.
inline constexpr float attackTimesMs[] = {0.1f, 0.3f, 1.0f, 3.0f, 10.0f, 30.0f};
inline constexpr float releaseTimesMs[] = {100.0f, 300.0f, 600.0f, 1200.0f, 2400.0f, 0.0f};
inline constexpr float ratios[] = {2.0f, 4.0f, 10.0f, 20.0f};
inline constexpr float kneeWidthsDb[] = {0.0f, 12.0f, 24.0f, 36.0f};
inline constexpr float hpfFrequenciesHz[] = {20.0f, 30.0f, 60.0f, 105.0f, 125.0f, 185.0f};

/** True when a setting's value selects a row of a table with `size` rows. */
constexpr bool isRow(int value, int size)
{
    return value >= 0 && value < size;
}

} // namespace Wendrake::SettingTables
