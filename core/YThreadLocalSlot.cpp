/*
 * Gives each slot object an index under a process-wide lock and keeps the values in per-thread
 * tables, so reading and writing need no lock. Destroying a slot returns only its index; cells
 * that threads filled for it stay behind, and the identity stored beside each value tells them
 * apart from those of a later slot.
 */
#include "core/YThreadLocalSlot.h"

#include <mutex>
#include <vector>

namespace {

struct Cell {
    // Identities are handed out from 1, so a cell that resize created but nobody set matches no
    // slot.
    uint64_t identity = 0;
    uintptr_t value = 0;
};

// Each thread's table, indexed by slot; freed when the thread ends.
thread_local std::vector<Cell> t_cells;

struct Registry {
    std::mutex mutex;
    std::vector<int> freeIndexes;
    int nextIndex = 0;
    uint64_t nextIdentity = 1;
};

// Never destroyed: slots in other globals may go after it at exit.
Registry& GetRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

} // namespace

YThreadLocalSlot::YThreadLocalSlot()
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    if (registry.freeIndexes.empty()) {
        m_index = registry.nextIndex++;
    } else {
        m_index = registry.freeIndexes.back();
        registry.freeIndexes.pop_back();
    }
    m_identity = registry.nextIdentity++;
}

YThreadLocalSlot::~YThreadLocalSlot()
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.freeIndexes.push_back(m_index);
}

uintptr_t YThreadLocalSlot::GetValue() const
{
    if (size_t(m_index) >= t_cells.size())
        return 0;
    const Cell& cell = t_cells[size_t(m_index)];
    return cell.identity == m_identity ? cell.value : 0;
}

void YThreadLocalSlot::SetValue(uintptr_t value)
{
    if (size_t(m_index) >= t_cells.size())
        t_cells.resize(size_t(m_index) + 1);
    t_cells[size_t(m_index)] = Cell{m_identity, value};
}
