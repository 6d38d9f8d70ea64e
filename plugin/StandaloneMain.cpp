// The Standalone app's entry point, in place of the framework's: it answers --help and --version
// without opening a window, and without an X display it says so in one line and exits with status
// 1, where the framework's start-up would crash. Everything else is the framework's standalone app.

#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

// The framework's standalone app, as the Standalone wrapper defines it.
juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
void printHelp()
{
    std::printf("Usage: %s [--help] [--version]\n"
                "%s %s, a VCA compressor by %s, as an application of its own.\n"
                "\n"
                "Options > Audio/MIDI Settings... chooses the audio device (ALSA or JACK), its inputs\n"
                "and outputs. The audio input starts muted, to avoid a feedback loop from the speakers\n"
                "into a microphone: untick \"Mute audio input\" there to hear it.\n"
                "\n"
                "  --help     show this help and exit\n"
                "  --version  show the version and exit\n",
                JucePlugin_Name, JucePlugin_Name, JucePlugin_VersionString, JucePlugin_Manufacturer);
}

/** Whether an X display can be opened, as the framework will open it; if not, says why on stderr. */
bool canOpenDisplay()
{
    if (auto* display = XOpenDisplay(nullptr))
    {
        XCloseDisplay(display);
        return true;
    }

    const char* name = std::getenv("DISPLAY");

    if (name == nullptr || *name == '\0')
        std::fprintf(stderr, "%s: no X display (DISPLAY is not set); the app needs a graphical session\n",
                     JucePlugin_Name);
    else
        std::fprintf(stderr, "%s: cannot open the X display \"%s\"\n", JucePlugin_Name, name);

    return false;
}
} // namespace

int main(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view argument(argv[i]);

        if (argument == "--help" || argument == "-h")
        {
            printHelp();
            return 0;
        }

        if (argument == "--version")
        {
            std::printf("%s %s\n", JucePlugin_Name, JucePlugin_VersionString);
            return 0;
        }
    }

    if (!canOpenDisplay())
        return 1;

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
