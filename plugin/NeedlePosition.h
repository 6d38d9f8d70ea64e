#pragma once

/** The needle shown by the editor: a fixed curve from the engine's gain reduction to a position
    in 0..1 (about 0.74 with nothing compressed, sinking toward 0 as the reduction deepens),
    smoothed from block to block. */
namespace NeedlePosition
{
/** The curve: gain reduction in dB (0 or negative) to a position, clamped to 0..1. */
float curve(float gainReductionDb) noexcept;

/** One block's step: moves 15 % of the way from the present position toward the curve value. */
float next(float present, float gainReductionDb) noexcept;
} // namespace NeedlePosition
