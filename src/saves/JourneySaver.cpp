#include "src/saves/JourneySaver.hpp"

#include "engine/core/ExitGuard.hpp"
#include "engine/platform/AtomicFile.hpp"

#include <spdlog/spdlog.h>

#include <optional>

namespace game {
namespace {

// The kinds' field tables name their components the first time they are asked for, and naming a
// component is for the game thread only: ask for them here, before a worker reads or writes records.
void prepareFieldTables() {
    (void)NPCEntity::fieldTable();
    (void)ResourceEntity::fieldTable();
    (void)DwellingEntity::fieldTable();
    (void)WorkshopEntity::fieldTable();
}

} // namespace

JourneySaver::JourneySaver(std::filesystem::path file, std::function<void(JourneyData&&)> written)
    : file_(std::move(file)), onWritten_(std::move(written)) {
    prepareFieldTables();
    worker_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

JourneySaver::~JourneySaver() {
    flush();
    worker_.request_stop();
    wake_.notify_all();
}

void JourneySaver::save(JourneyData snapshot) {
    std::unique_lock lock(mutex_);
    pending_ = std::move(snapshot);
    const std::uint64_t mine = ++handedOver_;
    wake_.notify_all();
    // The exit path may run right after this returns (Quit just after the menu's save): the worker
    // must already have taken this snapshot inside its guard, or the exit would not wait for it.
    // (Waiting on "the worker is inside its guard" instead missed a write that failed at once: the
    // worker had left the guard again before this thread woke, and the wait never ended.)
    done_.wait(lock, [&] { return taken_ >= mine; });
}

void JourneySaver::flush() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !pending_ && !writing_; });
}

std::size_t JourneySaver::written() const {
    std::lock_guard lock(mutex_);
    return written_;
}

std::string JourneySaver::lastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

void JourneySaver::run(std::stop_token stop) {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this] { return pending_.has_value(); })) return;
        }
        const core::CompleteBeforeExit whole;
        std::unique_lock lock(mutex_);
        while (pending_) {
            JourneyData snapshot = std::move(*pending_);
            pending_.reset();
            taken_ = handedOver_;
            writing_ = true;
            done_.notify_all();
            lock.unlock();
            std::string error;
            bool ok = false;
            try {
                ok = platform::writeFileAtomically(file_, encodeJourney(snapshot), &error);
            } catch (const std::exception& e) {
                error = e.what();
            }
            if (ok) spdlog::info("Journey saved: {} citizens", snapshot.npcs.size());
            else spdlog::error("Could not save the journey: {}", error);
            if (ok && onWritten_) onWritten_(std::move(snapshot));
            lock.lock();
            writing_ = false;
            if (ok) ++written_;
            lastError_ = ok ? std::string() : error;
        }
        done_.notify_all();
    }
}

void JourneyStore::attach(const std::filesystem::path& folder) {
    detach();
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // a failure shows at the first save, with its reason
    saver_ = std::make_unique<JourneySaver>(folder / kJourneyFileName, [this](JourneyData&& written) {
        std::lock_guard lock(mutex_);
        current_ = std::move(written);
    });
    probe_ = std::jthread([this, file = saver_->file()] {
        JourneyRead r = readJourneyFile(file);
        std::lock_guard lock(mutex_);
        probed_ = true;
        has_ = r.status == JourneyRead::Status::Read;
        current_ = std::move(r.journey);
    });
}

void JourneyStore::detach() {
    if (probe_.joinable()) probe_.join();
    saver_.reset();
    std::lock_guard lock(mutex_);
    probed_ = false;
    has_ = false;
    resume_ = false;
    current_.reset();
}

bool JourneyStore::hasJourney() {
    std::lock_guard lock(mutex_);
    return probed_ && has_;
}

std::optional<JourneyData> JourneyStore::read() {
    if (!saver_) return std::nullopt;
    if (probe_.joinable()) probe_.join();
    saver_->flush();
    {
        std::lock_guard lock(mutex_);
        if (current_) {
            auto j = std::move(current_);
            current_.reset();  // its records become the live ones: a later resume reads the file
            return j;
        }
    }
    JourneyRead r = readJourneyFile(saver_->file());
    std::lock_guard lock(mutex_);
    probed_ = true;
    has_ = r.status == JourneyRead::Status::Read;
    return std::move(r.journey);
}

void JourneyStore::save(JourneyData snapshot) {
    if (!saver_) return;
    {
        // Until this snapshot is written the file holds another journey; it is read again if asked.
        std::lock_guard lock(mutex_);
        current_.reset();
    }
    saver_->save(std::move(snapshot));
    std::lock_guard lock(mutex_);
    // From now on the file holds (or will hold) this journey; the first save of a new campaign is
    // what replaces the previous journey, which stayed whole until then.
    probed_ = true;
    has_ = true;
}

void JourneyStore::flush() {
    if (saver_) saver_->flush();
}

JourneyStore& journeys() {
    static JourneyStore store;
    return store;
}

} // namespace game
