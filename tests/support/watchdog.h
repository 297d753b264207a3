// Test support: a bound on a wait that a broken road would never end (a
// read of a pipe whose end never comes): past it the test process says
// what hung and ends failed, within seconds instead of at the test
// runner's own timeout.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
    Watchdog(std::chrono::seconds bound, std::string what) : what_(std::move(what)) {
        thread_ = std::thread([this, bound] {
            std::unique_lock<std::mutex> lock(mutex_);
            if (done_cv_.wait_for(lock, bound, [this] { return done_; })) return;
            std::fprintf(stderr, "watchdog: %s did not end within %lld s\n", what_.c_str(),
                         static_cast<long long>(bound.count()));
            std::fflush(nullptr);
            std::_Exit(EXIT_FAILURE);
        });
    }
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        done_cv_.notify_one();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_cv_;
    bool done_ = false;
    std::thread thread_;
};
