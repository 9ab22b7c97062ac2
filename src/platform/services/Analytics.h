#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/World.h"

namespace furrow {

// The analytics service: named events, with or without one text parameter. The game reaches
// it with world.GetSystem<Analytics>().
class Analytics : public WorldSystem {
public:
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::string& parameterName,
                          const std::string& parameterValue) = 0;
};

// Appends one JSON object per event to a local file (JSON lines), flushed at once:
//   {"time":"2024-05-01T10:00:00.123Z","event":"Paused ","params":{"Mode_Selected: 0":"..."}}
// A file that cannot be written costs one log line; events are then dropped (opening is tried
// again with each event) and the game goes on.
class FileAnalytics : public Analytics {
public:
    explicit FileAnalytics(std::filesystem::path file);

    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::string& parameterName,
                  const std::string& parameterValue) override;

    const std::filesystem::path& File() const { return file_; }
    int EventsWritten() const { return written_; }

private:
    void Write(const std::string& line);
    bool Open();

    std::filesystem::path file_;
    std::ofstream out_;
    bool failureLogged_ = false;
    int written_ = 0;
};

// One recorded event; hasParameter tells the two overloads apart.
struct AnalyticsEvent {
    std::string name;
    bool hasParameter = false;
    std::string parameterName;
    std::string parameterValue;
    bool operator==(const AnalyticsEvent&) const = default;
};

// For tests: keeps every event in order.
class RecordingAnalytics : public Analytics {
public:
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::string& parameterName,
                  const std::string& parameterValue) override;

    const std::vector<AnalyticsEvent>& Events() const { return events_; }
    void Clear() { events_.clear(); }

private:
    std::vector<AnalyticsEvent> events_;
};

}  // namespace furrow
