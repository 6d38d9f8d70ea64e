/*
 * Makes a uniquely named folder in the system's temporary folder and points HOME at it; the path
 * is stored only once every step has succeeded, so an empty path tells isReady and the destructor
 * that there is nothing to use or remove.
 */
#include "TemporaryHome.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

TemporaryHome::TemporaryHome(const std::string& name)
{
    std::error_code error;
    const auto temporaryFolder = std::filesystem::temp_directory_path(error);

    if (error)
    {
        std::fprintf(stderr, "cannot find the temporary folder: %s\n", error.message().c_str());
        return;
    }

    // mkdtemp fills in the six X characters in place, so pattern then names the folder it made.
    auto pattern = (temporaryFolder / (name + "-XXXXXX")).string();

    if (mkdtemp(pattern.data()) == nullptr)
    {
        std::perror("cannot create a temporary HOME");
        return;
    }

    if (setenv("HOME", pattern.c_str(), 1) != 0)
    {
        std::perror("cannot set HOME");
        // The folder exists but HOME was not moved, so it is removed and folder stays empty.
        std::filesystem::remove(pattern, error);
        return;
    }

    // Unset, the configuration, data and documents folders and the LV2 plug-in folders are all
    // looked for under HOME.
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("LV2_PATH");

    folder = pattern;
}

TemporaryHome::~TemporaryHome()
{
    if (folder.empty())
        return;

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
