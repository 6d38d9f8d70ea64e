#pragma once

#include <filesystem>
#include <string>

/** Points HOME at a fresh temporary folder for as long as it lives, and removes the folder at the
    end, so that a test program never reads or writes the real user's files. The variables that
    could steer the user's folders away from HOME are cleared as well.

    Uses no JUCE, so that every test program can compile it whatever its JUCE configuration. Make
    it before JUCE starts: JUCE and the plug-in find the user's folders through HOME. */
class TemporaryHome
{
public:
    /** Makes the folder "<name>-XXXXXX" in the system's temporary folder. */
    explicit TemporaryHome(const std::string& name);
    ~TemporaryHome();

    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;

    /** False when the folder could not be made or HOME could not be set; the reason has been
        printed. */
    bool isReady() const { return !folder.empty(); }

    const std::filesystem::path& path() const { return folder; }

private:
    std::filesystem::path folder;
};
