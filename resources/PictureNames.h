#pragma once

// The names under which the editor and the knob looks fetch the compiled-in pictures, mapped
// onto the arrays that the build generates from the files in resources/. Callers pass the
// matching Size constant as the length, so a redrawn picture never needs a code change.

#include <BinaryData.h>

namespace BinaryData
{
// Window background, 900 x 388.
inline const char* const& temp_binary_data_22 = background_png;
constexpr int temp_binary_data_22Size = background_pngSize;

// Knob strips, one per knob.
inline const char* const& temp_binary_data_7 = knob_mix_png;
constexpr int temp_binary_data_7Size = knob_mix_pngSize;
inline const char* const& temp_binary_data_3 = knob_input_png;
constexpr int temp_binary_data_3Size = knob_input_pngSize;
inline const char* const& temp_binary_data_10 = knob_threshold_png;
constexpr int temp_binary_data_10Size = knob_threshold_pngSize;
inline const char* const& temp_binary_data_9 = knob_ratio_png;
constexpr int temp_binary_data_9Size = knob_ratio_pngSize;
inline const char* const& temp_binary_data_0 = knob_attack_png;
constexpr int temp_binary_data_0Size = knob_attack_pngSize;
inline const char* const& temp_binary_data_11 = knob_release_png;
constexpr int temp_binary_data_11Size = knob_release_pngSize;
inline const char* const& temp_binary_data_6 = knob_makeup_png;
constexpr int temp_binary_data_6Size = knob_makeup_pngSize;
inline const char* const& temp_binary_data_1 = knob_freq_png;
constexpr int temp_binary_data_1Size = knob_freq_pngSize;
inline const char* const& temp_binary_data_4 = knob_lift_png;
constexpr int temp_binary_data_4Size = knob_lift_pngSize;

// Needle strip, shared by both needle displays.
inline const char* const& temp_binary_data_20 = needle_png;
constexpr int temp_binary_data_20Size = needle_pngSize;

// Preset push buttons: up face left, down face right.
inline const char* const& temp_binary_data_16 = button_save_png;
constexpr int temp_binary_data_16Size = button_save_pngSize;
inline const char* const& temp_binary_data_12 = button_delete_png;
constexpr int temp_binary_data_12Size = button_delete_pngSize;
inline const char* const& temp_binary_data_14 = button_previous_png;
constexpr int temp_binary_data_14Size = button_previous_pngSize;
inline const char* const& temp_binary_data_15 = button_next_png;
constexpr int temp_binary_data_15Size = button_next_pngSize;

// Switches: off face left, on face right.
inline const char* const& temp_binary_data_2 = switch_autogain_png;
constexpr int temp_binary_data_2Size = switch_autogain_pngSize;
inline const char* const& temp_binary_data_8 = switch_sidechain_png;
constexpr int temp_binary_data_8Size = switch_sidechain_pngSize;
inline const char* const& temp_binary_data_13 = switch_transx_png;
constexpr int temp_binary_data_13Size = switch_transx_pngSize;
} // namespace BinaryData
