/*
 * Counts references in a separate block that threads install and update with atomic operations
 * alone.
 */
#include "tarnel/modules/lang/Object.h"

namespace lang {

void Object::addRef() const
{
    Counts* counts = m_counts.load(std::memory_order_acquire);
    if (counts != nullptr) {
        counts->strong.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    auto* fresh = new Counts;
    Counts* installed = nullptr;
    // The block starts with strong at 1, so the thread that installs it has its reference already;
    // on failure installed receives the winner's block.
    if (m_counts.compare_exchange_strong(installed, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        return;
    // Another thread took the first reference at the same time.
    delete fresh;
    installed->strong.fetch_add(1, std::memory_order_relaxed);
}

void Object::addStrongRef() const
{
    m_counts.load(std::memory_order_relaxed)->strong.fetch_add(1, std::memory_order_relaxed);
}

void Object::release() const
{
    // Kept in a local because deleting the object also destroys m_counts.
    Counts* counts = m_counts.load(std::memory_order_acquire);
    if (counts->strong.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    delete this;
    if (counts->weak.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete counts;
}

} // namespace lang
