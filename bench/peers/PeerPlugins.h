#pragma once

#include <initializer_list>
#include <vector>

namespace tessaryl::bench
{

/** One control port of a peer, given by its LV2 symbol, set to a real value in the port's units,
    or, for a port with named choices, to the choice with the given label. */
struct PortSetting
{
    const char* symbol;
    float value;
    const char* meaning;
    const char* label = nullptr;
};

/** An LV2 compressor from Debian that Tessaryl is measured against, run only as the installed
    binary, with the settings that make it compress the benchmark's signal, and the features it
    has of those Tessaryl's feature rows engage (a side-chain filter, a dry/wet mix), if any. */
struct PeerPlugin
{
    const char* name;
    const char* package;
    const char* uri;
    std::vector<PortSetting> settings;
    std::vector<PortSetting> features;
};

/** The peers. The signal is pink noise at -12 dBFS peak, about -25 dBFS RMS: each threshold is
    set to -30 dB and each ratio to 4:1, everything else is left at the plug-in's defaults. */
inline std::vector<PeerPlugin> peerPlugins()
{
    return {
        {"x42 darc",
         "x42-plugins",
         "http://gareus.org/oss/lv2/darc#stereo",
         {{"threshold", -30.0f, "threshold -30 dB"},
          {"Ratio", 0.75f, "ratio 0.75 (dB of attenuation per dB over the threshold: 4:1)"}},
         {}},
        {"Calf Compressor",
         "calf-plugins",
         "http://calf.sourceforge.net/plugins/Compressor",
         {{"threshold", 0.0316228f, "threshold -30 dB (as a gain)"}, {"ratio", 4.0f, "ratio 4:1"}},
         {{"mix", 0.5f, "mix 50 %"}}},
        {"LSP Compressor Stereo",
         "lsp-plugins-lv2",
         "http://lsp-plug.in/plugins/lv2/compressor_stereo",
         {{"al", 0.0316228f, "attack threshold -30 dB (as a gain)"}, {"cr", 4.0f, "ratio 4:1"}},
         {{"shpm", 0.0f, "side-chain high-pass 24 dB/oct", "24 dB/oct"},
          {"shpf", 30.0f, "at 30 Hz"},
          {"cdr", 0.5f, "dry gain 0.5"},
          {"cwt", 0.5f, "wet gain 0.5"},
          {"al", 0.01f, "attack threshold -40 dB, so that the half-dry output still compresses"}}},
        {"ZamCompX2",
         "zam-plugins",
         "urn:zamaudio:ZamCompX2",
         {{"thr", -30.0f, "threshold -30 dB"}, {"rat", 4.0f, "ratio 4:1"}},
         {}},
    };
}

} // namespace tessaryl::bench
