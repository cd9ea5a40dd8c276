#include "ScenarioRunner.h"

#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/math/Math.h"
#include "platform/scene/Engine.h"
#include "platform/scene/JsonFields.h"

ScenarioRunner::ScenarioRunner(Engine& engine) : engine_(engine) {}

void ScenarioRunner::Register(std::string name, Handler handler) { handlers_[std::move(name)] = std::move(handler); }

void ScenarioRunner::Advance(float seconds) { engine_.Advance(seconds, kFrameTime); }

int ScenarioRunner::RunFile(const std::string& path, std::ostream& out, std::ostream& err) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << "scenario " << path << ": cannot open the file\n";
        return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json commands;
    try {
        commands = nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::parse_error& e) {
        err << "scenario " << path << ": not valid JSON (" << e.what() << ")\n";
        return 2;
    }
    return Run(commands, out, err);
}

int ScenarioRunner::Run(const nlohmann::json& commands, std::ostream& out, std::ostream& err) {
    if (!commands.is_array()) {
        err << "scenario: expected a JSON array of commands\n";
        return 2;
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        const auto& c = commands[i];
        if (!c.is_object() || !c.contains("cmd") || !c["cmd"].is_string()) {
            err << "scenario: command " << i << ": expected an object with a \"cmd\" string\n";
            return 2;
        }
        if (!Knows(c["cmd"].get<std::string>())) {
            err << "scenario: command " << i << ": unknown command \"" << c["cmd"].get<std::string>() << "\"\n";
            return 2;
        }
    }
    int status = 0;
    for (const auto& c : commands) {
        nlohmann::ordered_json reply = nlohmann::ordered_json::object();
        std::string name = c["cmd"].get<std::string>();
        reply["cmd"] = name;
        reply["t"] = 0.0;
        try {
            handlers_[name](c, reply);
        } catch (const ScenarioError& e) {
            reply["error"] = e.message;
            status = 1;
        }
        reply["t"] = FloatForJson(static_cast<float>(engine_.GameTime()));
        out << reply.dump() << '\n';
        out.flush();
        if (engine_.QuitRequested()) break;
    }
    return status;
}

Vector3 ScenarioVector(const nlohmann::json& c, const char* name) {
    if (!c.contains(name)) throw ScenarioError{std::string("missing \"") + name + "\""};
    const auto& v = c[name];
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
        throw ScenarioError{std::string("\"") + name + "\" must be [x, y, z]"};
    return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

std::string ScenarioString(const nlohmann::json& c, const char* name) {
    if (!c.contains(name) || !c[name].is_string()) throw ScenarioError{std::string("\"") + name + "\" must be a string"};
    return c[name].get<std::string>();
}

float ScenarioNumber(const nlohmann::json& c, const char* name) {
    if (!c.contains(name) || !c[name].is_number()) throw ScenarioError{std::string("\"") + name + "\" must be a number"};
    return c[name].get<float>();
}

nlohmann::ordered_json ScenarioJson(Vector3 v) {
    return nlohmann::ordered_json::array({FloatForJson(v.x), FloatForJson(v.y), FloatForJson(v.z)});
}
