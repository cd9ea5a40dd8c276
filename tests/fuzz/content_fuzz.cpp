// Fuzzes the template and scene loader: the input is the JSON file of a
// template (also read as a scene) in a copy of the assets folder, loaded the
// way the game loads content and then placed in a running headless level.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FuzzGame.h"
#include "platform/scene/Assets.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"

namespace fs = std::filesystem;

namespace {
fs::path& ContentCopy() {
    static fs::path root;
    return root;
}

int OneInput(const uint8_t* data, size_t size) {
    Engine& engine = *fuzz::CurrentEngine();
    // A store of its own per input: nothing loaded (or refused) before is remembered.
    auto store = std::make_unique<AssetStore>(ContentCopy());
    fuzz::WriteFile(ContentCopy() / "fuzz" / "input.json", data, size);
    std::string error;
    if (auto* t = dynamic_cast<Template*>(store->LoadAny("fuzz/input", &error))) {
        if (SceneObject* made = Instantiate(t)) {
            Ref<SceneObject> copy(made);
            engine.Frame(1.0f / 60.0f);
            // Content may remove itself within a frame (a tracer whose
            // lifetime is over): only a copy that is still there is removed.
            if (SceneObject* still = copy.Get()) engine.DestroyNow(still);
        }
    }
    std::vector<std::unique_ptr<SceneObject>> roots;
    nlohmann::json settings;
    LoadSceneFile(*store, "fuzz/input", roots, settings, error);
    roots.clear();
    engine.Frame(1.0f / 60.0f);  // objects destroyed this input are removed
    Log::ClearHistory();  // an input's warnings are not needed
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    std::string pattern = (fs::temp_directory_path() / "sandbox-fuzz-content-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return 1;
    ContentCopy() = pattern;
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(ContentCopy(), ec);
    });
    std::error_code ec;
    fs::copy(fuzz::AssetsFolder(), ContentCopy(), fs::copy_options::recursive, ec);
    fs::create_directories(ContentCopy() / "fuzz", ec);
    return fuzz::RunInGame(argc, argv, "scenes/sandbox", OneInput);
}
