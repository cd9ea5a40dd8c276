#pragma once
// Runs a scripted scenario: a JSON array of commands, executed in order at a
// fixed frame time of 1/60 s, each answered by one JSON line with at least
// "cmd" and the game time "t". The whole file is checked before anything
// runs: a malformed file or an unknown command is an error and nothing runs.
// Subsystems add their commands with Register.
#include <functional>
#include <iosfwd>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

class Engine;

class ScenarioRunner {
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;
    // Fills `reply` (which already holds "cmd"); throws ScenarioError for bad arguments.
    using Handler = std::function<void(const nlohmann::json& command, nlohmann::ordered_json& reply)>;

    explicit ScenarioRunner(Engine& engine);
    void Register(std::string name, Handler handler);
    bool Knows(const std::string& name) const { return handlers_.count(name) != 0; }

    // Exit code: 0 when the file ran, 2 for an unreadable or malformed file or
    // an unknown command (the message goes to `err`), 1 when a command failed.
    int RunFile(const std::string& path, std::ostream& out, std::ostream& err);
    int Run(const nlohmann::json& commands, std::ostream& out, std::ostream& err);

    Engine& GetEngine() { return engine_; }
    // Runs frames of kFrameTime until `seconds` of real time passed.
    void Advance(float seconds);

private:
    Engine& engine_;
    std::map<std::string, Handler> handlers_;
};

struct ScenarioError {
    std::string message;
};

// Argument helpers; they throw ScenarioError naming the argument.
struct Vector3;
Vector3 ScenarioVector(const nlohmann::json& command, const char* name);
std::string ScenarioString(const nlohmann::json& command, const char* name);
float ScenarioNumber(const nlohmann::json& command, const char* name);
nlohmann::ordered_json ScenarioJson(Vector3 v);
