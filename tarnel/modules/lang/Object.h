#pragma once
#include <atomic>
#include <cstdint>

namespace lang {

// Root of the shared, reference-counted classes. The count block is made by the
// first addRef, so objects that live on the stack, as members or as statics never
// allocate for counting. An object that was ever counted must end through release.
class Object {
public:
    Object() = default;
    // A copy is a new object: it starts uncounted.
    Object(const Object&) : m_counts(nullptr) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // Takes a strong reference, making the count block when there is none yet.
    void addRef() const;
    // Takes a strong reference when the caller already holds one.
    void addStrongRef() const;
    // Drops a strong reference; the last one deletes the object, then the block.
    void release() const;

private:
    struct Counts {
        std::atomic<int32_t> strong{1};
        // Stands for the strong references as a group.
        std::atomic<int32_t> weak{1};
    };

    mutable std::atomic<Counts*> m_counts{nullptr};
};

} // namespace lang
