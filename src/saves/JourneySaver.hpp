#pragma once
// Where the journey is kept and how it is written. A save must not stall a frame: the game thread
// only takes the snapshot (copies of plain data) and hands it over; a worker encodes, compresses
// and writes it atomically. A snapshot handed over while another is being written waits, and a
// newer one replaces a waiting one. The worker holds a core::CompleteBeforeExit scope from the
// moment a snapshot is handed over until it is written, so the fast exit path waits for it.
//
// `journeys()` is the process-wide store: the play screen asks it whether a journey can be
// continued, the original campaign whether to resume one and where to save.
#include "src/saves/JourneyFile.hpp"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <mutex>
#include <thread>

namespace game {

class JourneySaver {
public:
    // `written`, when given, receives each snapshot once it is whole on disk (on the worker).
    explicit JourneySaver(std::filesystem::path file, std::function<void(JourneyData&&)> written = {});
    ~JourneySaver();  // finishes the save in progress and the one waiting
    JourneySaver(const JourneySaver&) = delete;
    JourneySaver& operator=(const JourneySaver&) = delete;

    // Game thread. Returns once the worker holds the exit guard for it (at once when it is busy).
    void save(JourneyData snapshot);
    // Waits until nothing is waiting or being written.
    void flush();
    // Completed writes, and the last failure ("" when the last write succeeded).
    std::size_t written() const;
    std::string lastError() const;
    const std::filesystem::path& file() const { return file_; }

private:
    void run(std::stop_token stop);

    std::filesystem::path file_;
    std::function<void(JourneyData&&)> onWritten_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable done_;
    std::optional<JourneyData> pending_;
    // Snapshots handed over, and how many of them the worker has taken inside its exit guard (it
    // always takes the newest, which stands for every one before it).
    std::uint64_t handedOver_ = 0, taken_ = 0;
    bool writing_ = false;
    std::size_t written_ = 0;
    std::string lastError_;
    std::jthread worker_;
};

class JourneyStore {
public:
    // Starts to check the saved journey in `folder` on a worker (empty: no saving at all).
    void attach(const std::filesystem::path& folder);
    // Back to no folder (tests): waits for saves, forgets the file.
    void detach();
    bool attached() const { return saver_ != nullptr; }
    std::filesystem::path file() const { return saver_ ? saver_->file() : std::filesystem::path(); }

    // Whether "Continue your Journey" is offered: a checked journey is in the file. False while the
    // start-up check runs.
    bool hasJourney();
    // The play screen's choice for the next start of the original campaign.
    void requestResume(bool resume) { resume_ = resume; }
    bool resumeRequested() const { return resume_; }
    // The journey to resume (after any save in progress): what the file holds, read and checked
    // at start or written since, without reading it again when that is still at hand; otherwise
    // read now. A refused file is logged, kept aside and no longer offered.
    std::optional<JourneyData> read();

    void save(JourneyData snapshot);
    void flush();
    JourneySaver* saver() { return saver_.get(); }

private:
    std::unique_ptr<JourneySaver> saver_;
    std::jthread probe_;
    std::mutex mutex_;
    bool probed_ = false;
    bool has_ = false;
    bool resume_ = false;
    // The journey the file holds, as read at start or as last written; taken by a resume.
    std::optional<JourneyData> current_;
};

JourneyStore& journeys();

} // namespace game
