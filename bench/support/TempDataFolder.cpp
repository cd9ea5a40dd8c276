// Every benchmark program keeps its data folder (preferences, analytics
// events, navigation caches) in a temporary folder of its own, removed at
// exit, so a benchmark run never writes into the user's data folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/store/Prefs.h"

namespace {
struct TempDataFolder {
    std::filesystem::path folder;
    TempDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sandbox-bench-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) {
            folder = made;
            Prefs::SetDataFolder(folder);
        }
    }
    ~TempDataFolder() {
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
    }
};
const TempDataFolder g_folder;
}  // namespace
