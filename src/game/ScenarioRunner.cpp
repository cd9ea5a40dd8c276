/*
 * Turns a JSON array of commands into game actions and one line of JSON per command run. RunFile
 * parses the file; Run checks the whole array against the command table, settles the start scene
 * and only then calls the handlers in order, so a mistake in the last command stops the first one
 * too. Handlers read checked members through ScenarioArgs and fill the reply, and a ScenarioError
 * they throw becomes its `error`. Status 2 means the input was refused before the game moved, 1
 * that the start did not settle or a command failed, 0 neither.
 */
#include "ScenarioRunner.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "game/StartLevel.h"
#include "spawner/ObjectSpawner.h"
#include "platform/log/Check.h"
#include "platform/log/Utf8.h"
#include "platform/scene/Engine.h"
#include "platform/scene/JsonFields.h"

// ---- members ---------------------------------------------------------------------

namespace scenario_arg {
ScenarioArg Text(std::string name, bool nonEmpty) {
    ScenarioArg a;
    a.name = std::move(name);
    a.kind = ScenarioArg::Kind::Text;
    a.nonEmpty = nonEmpty;
    return a;
}
ScenarioArg Choice(std::string name, std::vector<std::string> choices) {
    // A choice is a Text member with a list; CheckMember tests the list whenever it is not empty,
    // so an empty one would accept any string.
    ScenarioArg a = Text(std::move(name));
    a.choices = std::move(choices);
    return a;
}
ScenarioArg Flag(std::string name) {
    ScenarioArg a;
    a.name = std::move(name);
    a.kind = ScenarioArg::Kind::Flag;
    return a;
}
ScenarioArg Number(std::string name, double min, double max) {
    ScenarioArg a;
    a.name = std::move(name);
    a.kind = ScenarioArg::Kind::Number;
    a.min = min;
    a.max = max;
    return a;
}
ScenarioArg Whole(std::string name, int min, int max) {
    // Whole, Point and Duration start from Number to take over its limits, then replace the kind,
    // which decides how CheckMember reads the value.
    ScenarioArg a = Number(std::move(name), min, max);
    a.kind = ScenarioArg::Kind::Whole;
    return a;
}
ScenarioArg Point(std::string name) {
    ScenarioArg a = Number(std::move(name), -ScenarioRunner::kMaxCoordinate, ScenarioRunner::kMaxCoordinate);
    a.kind = ScenarioArg::Kind::Point;
    return a;
}
ScenarioArg Duration(std::string name) {
    ScenarioArg a = Number(std::move(name), 0.0, ScenarioRunner::kMaxSeconds);
    a.kind = ScenarioArg::Kind::Duration;
    return a;
}
ScenarioArg Object(std::string name, std::function<std::string(const nlohmann::json&)> check) {
    ScenarioArg a;
    a.name = std::move(name);
    a.kind = ScenarioArg::Kind::Object;
    a.check = std::move(check);
    return a;
}
ScenarioArg List(std::string name, std::function<std::string(const nlohmann::json&)> check) {
    ScenarioArg a = Object(std::move(name), std::move(check));
    a.kind = ScenarioArg::Kind::List;
    return a;
}
}  // namespace scenario_arg

namespace {
// The stream's default format keeps six digits: 100000 prints as written, 1000000 as 1e+06.
std::string Limits(double min, double max) {
    std::ostringstream s;
    s << "from " << min << " to " << max;
    return s.str();
}

// A JSON number as a double, or false when it is not a number. Integers
// beyond double precision still compare correctly against the limits.
bool AsDouble(const nlohmann::json& v, double& out) {
    // Unsigned is asked first because the library's is_number_integer is true for unsigned values
    // too; one above the int64 range would come out of that branch wrong.
    if (v.is_number_unsigned()) out = static_cast<double>(v.get<uint64_t>());
    else if (v.is_number_integer()) out = static_cast<double>(v.get<int64_t>());
    else if (v.is_number_float()) out = v.get<double>();
    else return false;
    return true;
}

// Checks one member against its row; "" when fine, else what is wrong.
// The value is converted only once it is known to fit.
std::string CheckMember(const ScenarioArg& a, const nlohmann::json& v, ScenarioArgs::Value& out) {
    using K = ScenarioArg::Kind;
    switch (a.kind) {
        case K::Text: {
            if (!v.is_string()) return "must be a string";
            const std::string& s = v.get_ref<const std::string&>();
            if (a.nonEmpty && s.empty()) return "must not be empty";
            if (!a.choices.empty()) {
                bool known = false;
                std::string list;
                // The loop does not stop at a match, since it also gathers the quoted list for the
                // error text.
                for (auto& c : a.choices) {
                    known = known || c == s;
                    list += (list.empty() ? "\"" : ", \"") + c + "\"";
                }
                if (!known) return "must be one of " + list;
            }
            out = s;
            return "";
        }
        case K::Flag:
            if (!v.is_boolean()) return "must be true or false";
            out = v.get<bool>();
            return "";
        case K::Number:
        case K::Duration:
        case K::Whole: {
            double d = 0;
            const char* what = a.kind == K::Whole ? "a whole number" : a.kind == K::Duration ? "a duration in seconds"
                                                                                              : "a number";
            if (!AsDouble(v, d)) return std::string("must be ") + what + " " + Limits(a.min, a.max);
            // NaN would pass both limit comparisons, hence the isfinite test. A Whole is judged by
            // value, not by spelling: 3.0 is accepted and 3.5 refused.
            if (!std::isfinite(d) || d < a.min || d > a.max || (a.kind == K::Whole && std::floor(d) != d)) {
                std::string limit = std::string("must be ") + what + " " + Limits(a.min, a.max);
                if (a.kind == K::Duration) limit += " (one game hour at most)";
                return limit;
            }
            // The cast cannot overflow, because Whole takes its limits as ints and the value was
            // just held against them. The other kinds are stored as double, so a Duration is read
            // with Number().
            if (a.kind == K::Whole) out = static_cast<int>(d);
            else out = d;
            return "";
        }
        case K::Point: {
            std::string shape = "must be [x, y, z], each a number " + Limits(a.min, a.max);
            if (!v.is_array() || v.size() != 3) return shape;
            double c[3];
            for (int i = 0; i < 3; ++i)
                if (!AsDouble(v[i], c[i]) || !std::isfinite(c[i]) || c[i] < a.min || c[i] > a.max) return shape;
            // The limits are tested on the doubles; only then are the coordinates narrowed to
            // float.
            out = Vector3{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
            return "";
        }
        case K::Object:
            if (!v.is_object()) return "must be an object";
            // Only the outer shape is tested here; what the object or list holds is left to the
            // row's own `check`, which CheckAll calls afterwards.
            out = v;
            return "";
        case K::List:
            if (!v.is_array()) return "must be an array";
            out = v;
            return "";
    }
    // A kind without a case above ends here and refuses the command, so no handler runs with a
    // value that was never set.
    return "has a kind the runner does not know";
}
}  // namespace

// Looks up a member by name and declared kind. A missing name or another kind trips SANDBOX_CHECK
// and gives null, which the readers below turn into an empty or zero value. An optional member
// therefore needs Has() first.
template <class T>
const T* ScenarioArgs::Get(std::string_view name) const {
    auto it = values_.find(name);
    if (!SANDBOX_CHECK(it != values_.end(),
                       "a scenario command read a member it did not get: declare it in its row, or test Has() first"))
        return nullptr;
    const T* v = std::get_if<T>(&it->second);
    SANDBOX_CHECK(v, "a scenario command read a member as another kind than its row declares: read it as declared");
    return v;
}

const std::string& ScenarioArgs::Text(std::string_view name) const {
    // The reader returns a reference, so its fallback must outlive the call; a static does.
    static const std::string none;
    const std::string* v = Get<std::string>(name);
    return v ? *v : none;
}
bool ScenarioArgs::Flag(std::string_view name) const {
    const bool* v = Get<bool>(name);
    return v && *v;
}
float ScenarioArgs::Number(std::string_view name) const {
    // Checked values are kept as double and narrowed to float only here.
    const double* v = Get<double>(name);
    return v ? static_cast<float>(*v) : 0.0f;
}
int ScenarioArgs::Whole(std::string_view name) const {
    const int* v = Get<int>(name);
    return v ? *v : 0;
}
Vector3 ScenarioArgs::Point(std::string_view name) const {
    const Vector3* v = Get<Vector3>(name);
    return v ? *v : Vector3::zero();
}
const nlohmann::json& ScenarioArgs::Object(std::string_view name) const {
    static const nlohmann::json none = nlohmann::json::object();
    const nlohmann::json* v = Get<nlohmann::json>(name);
    return v ? *v : none;
}

// ---- the runner --------------------------------------------------------------------

ScenarioRunner::ScenarioRunner(Engine& engine) : engine_(engine) {}

void ScenarioRunner::Add(Command command) {
    // The name is copied first because the command is moved from in the next statement. Adding a
    // name a second time replaces the earlier row.
    std::string name = command.name;
    commands_[name] = std::move(command);
}

void ScenarioRunner::Advance(float seconds) { engine_.Advance(seconds, kFrameTime); }

int ScenarioRunner::RunFile(const std::string& path, std::ostream& out, std::ostream& err) {
    // Binary mode hands the bytes to the parser without newline translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        err << ValidUtf8("scenario " + path + ": cannot open the file") << '\n';
        return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json commands;
    // Any error of the reader (bad syntax, a cut character, a number beyond
    // double range) refuses the file; its message may quote the bad bytes.
    try {
        commands = nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::exception& e) {
        err << ValidUtf8("scenario " + path + ": not valid JSON (" + e.what() + ")") << '\n';
        return 2;
    }
    return Run(commands, out, err);
}

// Checks each command and converts its members, without running anything. It stops at the first
// fault and puts it in `message`; entries gathered before the fault stay in `checked`, so callers
// must not use them after a false return.
bool ScenarioRunner::CheckAll(const nlohmann::json& commands, std::vector<Checked>& checked,
                              std::string& message) const {
    if (!commands.is_array()) {
        message = "scenario: expected a JSON array of commands";
        return false;
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        const auto& c = commands[i];
        // Commands are counted from 0, so the second one is reported as "command 1".
        std::string where = "scenario: command " + std::to_string(i);
        if (!c.is_object()) {
            message = where + ": expected an object with a \"cmd\" string";
            return false;
        }
        auto cmd = c.find("cmd");
        if (cmd == c.end() || !cmd->is_string()) {
            message = where + ": expected an object with a \"cmd\" string";
            return false;
        }
        const std::string& name = cmd->get_ref<const std::string&>();
        auto row = commands_.find(name);
        if (row == commands_.end()) {
            std::string known;
            for (auto& [n, _] : commands_) known += (known.empty() ? "" : ", ") + n;
            message = where + ": unknown command \"" + name + "\" (known: " + known + ")";
            return false;
        }
        where += " (\"" + name + "\")";
        // The entry points at the table row instead of copying it, so the table must not change
        // until the checked commands have run.
        Checked entry{&row->second, {}};
        for (auto it = c.begin(); it != c.end(); ++it) {
            if (it.key() == "cmd") continue;
            bool declared = false;
            // Unknown members are refused rather than ignored, so a misspelled optional member
            // cannot pass unnoticed.
            for (auto& a : row->second.args) declared = declared || a.name == it.key();
            if (!declared) {
                std::string takes;
                for (auto& a : row->second.args) takes += (takes.empty() ? "\"" : ", \"") + a.name + "\"";
                message = where + ": unknown member \"" + it.key() + "\" (" +
                          (takes.empty() ? std::string("it takes none") : "it takes " + takes) + ")";
                return false;
            }
        }
        for (auto& a : row->second.args) {
            auto v = c.find(a.name);
            // An absent optional member gets no value in the arguments. An explicit null is not
            // absent: it goes to CheckMember and fails there, as no kind accepts it.
            if (v == c.end()) {
                if (a.required) {
                    message = where + ": \"" + a.name + "\" is missing";
                    return false;
                }
                continue;
            }
            ScenarioArgs::Value value;
            std::string wrong = CheckMember(a, *v, value);
            // The row's own check runs only after the kind has been confirmed, so it can rely on
            // getting an object or an array where the row declares one.
            if (wrong.empty() && a.check) wrong = a.check(*v);
            if (!wrong.empty()) {
                message = where + ": \"" + a.name + "\" " + wrong;
                return false;
            }
            entry.args.Set(a.name, std::move(value));
        }
        checked.push_back(std::move(entry));
    }
    return true;
}

bool ScenarioRunner::Check(const nlohmann::json& commands, std::string& message) const {
    // The converted values are thrown away; only the verdict and the message are wanted.
    std::vector<Checked> checked;
    return CheckAll(commands, checked, message);
}

// Brings the game to the point where commands make sense, in two bounded waits: first for the
// scene the start scene asks for, then for that level's spawner. The order matters, since the
// second wait looks at the spawner of whatever scene is loaded by then.
bool ScenarioRunner::SettleStartScene(std::string& message) {
    StartLevel::PassMenu(engine_);  // the default start goes past the main menu
    for (int i = 0; i < kMaxSettleFrames && StartLevel::Waiting(engine_); ++i) engine_.Frame(kFrameTime);
    // Asked again because the loop also ends when its frames run out, and the last of them may
    // have finished the load.
    if (StartLevel::Waiting(engine_)) {
        message = "scenario: the start scene \"" + engine_.ActiveScene().Name() +
                  "\" did not load the scene it asks for within " + std::to_string(kMaxSettleFrames) + " frames";
        return false;
    }
    // A level's spawner makes its icons and chooses the first prop behind a
    // loading screen; commands start once the level is shown, so a first
    // `select` is not undone by that choice.
    auto starting = [] { return ObjectSpawner::Instance && !ObjectSpawner::Instance->StartUpDone(); };
    // A scene without a spawner passes at once, with no frame spent.
    for (int i = 0; i < kMaxLoadingFrames && starting(); ++i) engine_.Frame(kFrameTime);
    if (starting()) {
        message = "scenario: the level's spawner did not finish starting within " + std::to_string(kMaxLoadingFrames) +
                  " frames";
        return false;
    }
    return true;
}

int ScenarioRunner::Run(const nlohmann::json& commands, std::ostream& out, std::ostream& err) {
    std::vector<Checked> checked;
    std::string message;
    if (!CheckAll(commands, checked, message)) {
        err << ValidUtf8(message) << '\n';
        return 2;
    }
    // The commands were valid here, so a start that does not settle returns 1, not the 2 of
    // refused input.
    if (!SettleStartScene(message)) {
        err << ValidUtf8(message) << '\n';
        return 1;
    }
    int status = 0;
    for (const Checked& c : checked) {
        nlohmann::ordered_json reply = nlohmann::ordered_json::object();
        reply["cmd"] = c.command->name;
        // The member is set now to hold its place after `cmd`, as ordered_json keeps insertion
        // order; the real time replaces it once the command has run.
        reply["t"] = 0.0;
        try {
            c.command->run(c.args, reply);
        } catch (const ScenarioError& e) {
            // A failed command does not end the run: whatever it had already put in the reply is
            // kept, later commands still execute, and the status stays 1.
            reply["error"] = ReplyText(e.message);
            status = 1;
        } catch (const nlohmann::json::exception& e) {
            reply["error"] = ReplyText(std::string("could not build the answer: ") + e.what());
            status = 1;
        }
        // Read after the handler, so `t` is the game time at the end of the command, also for one
        // that failed.
        reply["t"] = ReplyNumber(static_cast<float>(engine_.GameTime()));
        // Strings went in as valid UTF-8; replacing on dump is the second
        // guard, so a reply can never abort the run.
        out << reply.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        // Flushing after each line lets a reader of the output see an answer before the next
        // command starts.
        out.flush();
        // The command that led to the quit still gets its answer; those after it run no more and
        // print nothing, and the status is not changed by this.
        if (engine_.QuitRequested()) break;
    }
    return status;
}

// ---- replies -----------------------------------------------------------------------

std::string ReplyText(std::string_view text) { return ValidUtf8(text); }

nlohmann::ordered_json ReplyNumber(float v, bool* nonFinite) {
    if (std::isfinite(v)) return FloatForJson(v);
    // The flag is only ever raised, never cleared, so one flag can be shared by many calls and
    // tells whether any of them met a bad number.
    if (nonFinite) *nonFinite = true;
    return nullptr;
}

nlohmann::ordered_json ReplyPoint(Vector3 v, bool* nonFinite) {
    // Each coordinate is judged alone: a point with a NaN y keeps its x and z and has null in the
    // middle.
    return nlohmann::ordered_json::array({ReplyNumber(v.x, nonFinite), ReplyNumber(v.y, nonFinite), ReplyNumber(v.z, nonFinite)});
}
