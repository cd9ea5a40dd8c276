/*
 * The public log calls all end in Emit, which repairs the text, echoes it to stderr, records
 * warnings and errors and then calls the sinks. They share one State, built on first use, so
 * logging also works during static initialisation. LogCapture is a sink that lives exactly as long
 * as its object.
 */
#include "Log.h"

#include <cstdio>
#include <map>
#include <set>

#include "platform/log/Utf8.h"

namespace {
struct State {
    std::vector<LogLine> history;
    std::map<int, Log::Sink> sinks;
    std::set<std::string, std::less<>> onceKeys;
    int nextSink = 1;
    bool echo = true;
    LogLevel echoLevel = LogLevel::Info;
};
State& S() {
    static State s;
    return s;
}
const char* Prefix(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "";
}
void Emit(LogLevel level, std::string_view text) {
    State& s = S();
    // Lines may quote input cut mid-character; whatever reads them gets valid UTF-8.
    LogLine line{level, ValidUtf8(text)};
    // Levels compare in declaration order, so an echo level of Warning hides Info only; history
    // and sinks ignore this setting.
    if (s.echo && level >= s.echoLevel) std::fprintf(stderr, "[%s] %s\n", Prefix(level), line.text.c_str());
    if (level != LogLevel::Info) s.history.push_back(line);
    // Copy so a sink may remove itself while being called.
    auto sinks = s.sinks;
    // A sink added during this loop first sees the next line, and one removed during it still
    // receives this one.
    for (auto& [id, sink] : sinks) sink(line);
}
}  // namespace

void Log::Info(std::string_view t) { Emit(LogLevel::Info, t); }
void Log::Warning(std::string_view t) { Emit(LogLevel::Warning, t); }
void Log::Error(std::string_view t) { Emit(LogLevel::Error, t); }
void Log::WarningOnce(std::string_view key, std::string_view t) {
    // The insert reports true only for a new key; ClearHistory forgets the keys, so each can warn
    // once more afterwards.
    if (S().onceKeys.insert(std::string(key)).second) Warning(t);
}
const std::vector<LogLine>& Log::History() { return S().history; }
void Log::ClearHistory() {
    S().history.clear();
    S().onceKeys.clear();
}
int Log::AddSink(Sink sink) {
    // Ids start at 1 and are not reused, so the map calls sinks in the order they were added.
    int id = S().nextSink++;
    S().sinks[id] = std::move(sink);
    return id;
}
void Log::RemoveSink(int id) { S().sinks.erase(id); }
void Log::SetEcho(bool echo) { S().echo = echo; }
void Log::SetEchoLevel(LogLevel level) { S().echoLevel = level; }

LogCapture::LogCapture() {
    // The sink captures `this`, so the destructor has to remove it before lines_ goes away.
    sink_ = Log::AddSink([this](const LogLine& l) { lines_.push_back(l); });
}
LogCapture::~LogCapture() { Log::RemoveSink(sink_); }
bool LogCapture::Contains(std::string_view fragment, LogLevel level) const {
    for (auto& l : lines_)
        if (l.level == level && l.text.find(fragment) != std::string::npos) return true;
    return false;
}
bool LogCapture::Contains(std::string_view fragment) const {
    for (auto& l : lines_)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}
int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (auto& l : lines_) n += l.level == level;
    return n;
}
