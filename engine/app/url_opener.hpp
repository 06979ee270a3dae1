// How a link reaches the system: the desktop's opener program, or a record for headless runs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace engine {

class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    /// Hands the link over; throws std::runtime_error when it cannot be handed over.
    virtual void open(const std::string& url) = 0;
};

/// Starts `program url` with posix_spawnp and an argument vector, never through a shell, so a
/// link's characters reach the program as one argument. Does not wait for the program; finished
/// ones are reaped on the next open and at destruction.
class SystemUrlOpener : public UrlOpener {
  public:
    explicit SystemUrlOpener(std::string program = "xdg-open");
    ~SystemUrlOpener() override;
    SystemUrlOpener(const SystemUrlOpener&) = delete;
    SystemUrlOpener& operator=(const SystemUrlOpener&) = delete;

    void open(const std::string& url) override;
    /// Blocks until every program started so far has ended.
    void waitAll();

  private:
    void reap(bool block);

    std::string program_;
    std::vector<pid_t> running_;
};

/// Keeps the links instead of opening them (headless runs, tests).
class RecordingUrlOpener : public UrlOpener {
  public:
    void open(const std::string& url) override { urls_.push_back(url); }
    const std::vector<std::string>& urls() const { return urls_; }

  private:
    std::vector<std::string> urls_;
};

}  // namespace engine
