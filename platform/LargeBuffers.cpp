#include "platform/LargeBuffers.h"

#include <sys/mman.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>

namespace LargeBuffers {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kPage = 4096;

std::size_t RoundUp(std::size_t n, std::size_t to)
{
    return (n + to - 1) / to * to;
}

class Pool {
public:
    void* Take(std::size_t bytes)
    {
        const std::size_t size = bytes >= kHugePage ? RoundUp(bytes, kHugePage) : RoundUp(bytes, kPage);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The smallest kept buffer that is large enough, unless it is more than twice as large.
            const auto found = m_kept.lower_bound(size);
            if (found != m_kept.end() && found->first <= 2 * size) {
                void* buffer = found->second;
                m_keptBytes -= found->first;
                m_live.emplace(buffer, found->first);
                m_kept.erase(found);
                return buffer;
            }
            // None fits: as much kept memory as this buffer takes goes back first, smallest first, so
            // that keeping makes the process no larger than what it last used at once.
            std::size_t released = 0;
            while (released < size && !m_kept.empty()) {
                const auto smallest = m_kept.begin();
                released += smallest->first;
                m_keptBytes -= smallest->first;
                std::free(smallest->second);
                m_kept.erase(smallest);
            }
        }
        void* buffer = std::aligned_alloc(size >= kHugePage ? kHugePage : kPage, size);
        if (!buffer)
            throw std::bad_alloc();
        if (size >= kHugePage)
            madvise(buffer, size, MADV_HUGEPAGE); // a hint: without huge pages the buffer works all the same
        std::lock_guard<std::mutex> lock(m_mutex);
        m_live.emplace(buffer, size);
        return buffer;
    }

    void Give(void* buffer)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto live = m_live.find(buffer);
        const std::size_t size = live->second;
        m_live.erase(live);
        if (m_keptBytes + size <= kKeptBytes) {
            m_kept.emplace(size, buffer);
            m_keptBytes += size;
            return;
        }
        lock.unlock();
        std::free(buffer);
    }

    std::size_t Kept()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_keptBytes;
    }

private:
    std::mutex m_mutex;
    std::multimap<std::size_t, void*> m_kept; // by size
    std::unordered_map<void*, std::size_t> m_live;
    std::size_t m_keptBytes = 0;
};

// Never destroyed: arrays of static objects may give their buffers back after main.
Pool& ThePool()
{
    static Pool* pool = new Pool;
    return *pool;
}

} // namespace

void* Take(std::size_t bytes)
{
    return ThePool().Take(bytes);
}

void Give(void* buffer)
{
    if (buffer)
        ThePool().Give(buffer);
}

std::size_t KeptBytes()
{
    return ThePool().Kept();
}

} // namespace LargeBuffers
