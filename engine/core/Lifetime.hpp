#pragma once
// Lets a callback that may outlive its owner tell whether the owner is still there. The owner
// holds a Lifetime member; callbacks capture a Lifetime::Watch and check alive() before touching
// the owner. The lifetime ends when the owner is destroyed (or earlier, with end()).
#include <memory>

namespace core {

class Lifetime {
public:
    class Watch {
    public:
        Watch() = default;  // never alive
        bool alive() const { return !flag_.expired(); }

    private:
        friend class Lifetime;
        explicit Watch(const std::shared_ptr<const char>& flag) : flag_(flag) {}
        std::weak_ptr<const char> flag_;
    };

    Lifetime() : flag_(std::make_shared<const char>()) {}
    // Not copied or moved: a watch stands for the one owner that made it.
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    Watch watch() const { return Watch(flag_); }
    // Ends the lifetime early: every watch reports gone from now on.
    void end() { flag_.reset(); }

private:
    std::shared_ptr<const char> flag_;
};

} // namespace core
