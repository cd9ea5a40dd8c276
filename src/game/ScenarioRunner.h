#pragma once
// Runs a scripted scenario: a JSON array of commands, executed in order at a
// fixed frame time of 1/60 s, each answered by one JSON line with at least
// "cmd" and the game time "t".
//
// Every command is a row of a table: its name, the members it takes (each
// with its type, whether it is required and its limits) and what it does.
// The whole file is checked against the table before anything runs; a bad
// file (not JSON, not an array, an unknown command, a missing, unknown,
// mistyped or out-of-range member) is refused with exit status 2 and one
// message that names the command's index and the member. Scenario input is
// content, not code: it never trips a check, it gets a message.
//
// Before the first command runs, the runner lets the start scene finish
// loading a scene it asked for (the stand-in menu goes straight to the
// level), so the commands land in the scene that will stay.
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/Vector3.h"

class Engine;

// A member a command takes.
struct ScenarioArg {
    enum class Kind {
        Text,      // a string; `choices` (when given) lists the allowed values
        Flag,      // true or false
        Number,    // a finite number within [min, max]
        Whole,     // a whole number within [min, max] (1.0 counts, 1.5 does not)
        Point,     // [x, y, z], each within [min, max]
        Duration,  // seconds within [0, kMaxSeconds]
        Object,    // a JSON object; `check` looks inside it
        List,      // a JSON array; `check` looks inside it
    };
    std::string name;
    Kind kind = Kind::Text;
    bool required = false;
    double min = 0, max = 0;
    std::vector<std::string> choices;
    bool nonEmpty = false;  // Text: "" is refused
    // A further check of a value that passed the kind's own: "" when fine,
    // otherwise what is wrong ("must be a key name or \"mouse N\"").
    std::function<std::string(const nlohmann::json&)> check;

    ScenarioArg& Required() {
        required = true;
        return *this;
    }
};

// Builders for the members of the command table.
namespace scenario_arg {
ScenarioArg Text(std::string name, bool nonEmpty = true);
ScenarioArg Choice(std::string name, std::vector<std::string> choices);
ScenarioArg Flag(std::string name);
ScenarioArg Number(std::string name, double min, double max);
ScenarioArg Whole(std::string name, int min, int max);
ScenarioArg Point(std::string name);
ScenarioArg Duration(std::string name);
ScenarioArg Object(std::string name, std::function<std::string(const nlohmann::json&)> check);
ScenarioArg List(std::string name, std::function<std::string(const nlohmann::json&)> check);
}  // namespace scenario_arg

// The checked members of one command, in the types their kinds promise.
// Reading a member the row does not declare, or a required one as optional,
// is a programming error (a failed check; the safe value comes back).
class ScenarioArgs {
public:
    using Value = std::variant<std::string, bool, double, int, Vector3, nlohmann::json>;
    bool Has(std::string_view name) const { return values_.count(std::string(name)) != 0; }
    const std::string& Text(std::string_view name) const;
    bool Flag(std::string_view name) const;
    float Number(std::string_view name) const;  // also Duration
    int Whole(std::string_view name) const;
    Vector3 Point(std::string_view name) const;
    const nlohmann::json& Object(std::string_view name) const;  // also List
    void Set(std::string name, Value v) { values_[std::move(name)] = std::move(v); }

private:
    template <class T> const T* Get(std::string_view name) const;
    std::map<std::string, Value, std::less<>> values_;
};

// What a command does when it fails at run time (no such object, no window):
// the reply gets "error" and the exit status becomes 1; later commands run.
struct ScenarioError {
    std::string message;
};

class ScenarioRunner {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;
    // The longest `advance` or `button` hold: one game hour (216 000 frames).
    static constexpr double kMaxSeconds = 3600.0;
    // Coordinates of points lie within this many metres of the origin.
    static constexpr double kMaxCoordinate = 100000.0;
    // Frames the start scene gets to finish the scene change it asked for.
    static constexpr int kMaxSettleFrames = 10;
    // Frames the level's spawner may take to make its icons before the first command.
    static constexpr int kMaxLoadingFrames = 600;

    // Fills `reply` (which already holds "cmd"); throws ScenarioError when
    // the command cannot be done in the current state of the game.
    using Action = std::function<void(const ScenarioArgs& args, nlohmann::ordered_json& reply)>;
    struct Command {
        std::string name;
        std::vector<ScenarioArg> args;
        Action run;
    };

    explicit ScenarioRunner(Engine& engine);
    // Adds a row to the table; a second row of the same name replaces the first.
    void Add(Command command);
    bool Knows(const std::string& name) const { return commands_.count(name) != 0; }
    const std::map<std::string, Command>& Commands() const { return commands_; }

    // Exit code: 0 when the file ran, 2 for an unreadable or bad file (the
    // message goes to `err` and nothing runs), 1 when a command failed.
    int RunFile(const std::string& path, std::ostream& out, std::ostream& err);
    int Run(const nlohmann::json& commands, std::ostream& out, std::ostream& err);
    // Checks a whole scenario without running it; true when it would run,
    // otherwise `message` says which command and member are bad.
    bool Check(const nlohmann::json& commands, std::string& message) const;

    Engine& GetEngine() { return engine_; }
    // Runs frames of kFrameTime until `seconds` of real time passed.
    void Advance(float seconds);

private:
    struct Checked {
        const Command* command;
        ScenarioArgs args;
    };
    bool CheckAll(const nlohmann::json& commands, std::vector<Checked>& out, std::string& message) const;
    bool SettleStartScene(std::string& message);

    Engine& engine_;
    std::map<std::string, Command> commands_;
};

// Reply helpers: text that goes into a reply is made valid UTF-8, numbers
// that are not finite become null (and set `nonFinite` when given).
std::string ReplyText(std::string_view text);
nlohmann::ordered_json ReplyNumber(float v, bool* nonFinite = nullptr);
nlohmann::ordered_json ReplyPoint(Vector3 v, bool* nonFinite = nullptr);
