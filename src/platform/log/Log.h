#pragma once
// The engine's log: info, warning and error lines. Lines go to stderr and to
// every installed sink; warnings and errors are also kept for the run so a
// scenario can report them. Logging never fails.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    // Logs a warning the first time `key` is seen in this run, and nothing after.
    static void WarningOnce(std::string_view key, std::string_view text);

    // Warnings and errors since start-up (or the last ClearHistory).
    static const std::vector<LogLine>& History();
    static void ClearHistory();

    using Sink = std::function<void(const LogLine&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // When false, lines are not echoed to stderr (sinks and history still get them).
    static void SetEcho(bool echo);
    // Minimum level echoed to stderr.
    static void SetEchoLevel(LogLevel level);
};

// Captures every log line while alive; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment, LogLevel level) const;
    bool Contains(std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear() { lines_.clear(); }

private:
    int sink_;
    std::vector<LogLine> lines_;
};
