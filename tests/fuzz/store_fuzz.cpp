// Fuzzes the preference store's file reader (the input is the file a run
// finds at start) and the record reader (the input is a stored record).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/log/Log.h"
#include "platform/math/Vector3.h"
#include "platform/math/Color.h"
#include "platform/store/JsonRecord.h"
#include "platform/store/Prefs.h"

namespace fs = std::filesystem;

namespace {
struct Item {
    std::string name;
    int count = 0;
    float price = 0;
    bool locked = false;
    void VisitFields(FieldVisitor& v) {
        v("name", name);
        v("count", count);
        v("price", price);
        v("locked", locked);
    }
};
struct Saved {
    std::vector<Item> purchasedList;
    std::vector<int> numbers;
    std::vector<std::string> names;
    Vector3 at;
    Color tint;
    double total = 0;
    void VisitFields(FieldVisitor& v) {
        v("purchasedList", purchasedList);
        v("numbers", numbers);
        v("names", names);
        v("at", at);
        v("tint", tint);
        v("total", total);
    }
};

fs::path& Folder() {
    static fs::path folder;
    return folder;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Log::SetEcho(false);
    std::string pattern = (fs::temp_directory_path() / "sandbox-fuzz-store-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    Folder() = pattern;
    Prefs::SetDataFolder(Folder());
    std::atexit([] {
        std::error_code ec;
        fs::remove_all(Folder(), ec);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    fs::path file = Folder() / "prefs.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    if (Prefs::Open(file)) {
        // What the game reads at start, then one change written back.
        (void)Prefs::GetString("SpawnerData");
        (void)Prefs::GetFloat("aimingSpeed", 1.0f);
        (void)Prefs::GetInt("runs");
        std::string dump = Prefs::Dump();
        Prefs::SetString("SpawnerData", text.substr(0, 64));
        Prefs::SetInt("runs", Prefs::GetInt("runs") + 1);
        if (Prefs::LastWriteOk() && !Prefs::Open(file)) std::abort();  // a file we wrote reads back
    }
    // Whatever was moved aside is not needed again.
    std::error_code ec;
    for (auto& e : fs::directory_iterator(Folder(), ec)) fs::remove_all(e.path(), ec);

    Saved record;
    std::string error;
    if (FromJson(text, record, &error)) {
        Saved again;
        if (!FromJson(ToJson(record), again)) std::abort();  // what we write reads back
    }
    // The log keeps warnings for the run; an input's own are not needed (and
    // would look like a leak to the fuzzer).
    Log::ClearHistory();
    return 0;
}
