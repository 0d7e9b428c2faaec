#include "support/addressspacelimit.h"

#include <QFile>

#include <cstdlib>
#include <malloc.h>

namespace {

// What the program has mapped now, from the kernel's own count; 0 where it
// cannot be read.
qint64 mappedBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

// Small enough to come from the heap, never from a mapping of its own.
constexpr std::size_t Block = 64 * 1024;

} // namespace

AddressSpaceLimit::AddressSpaceLimit(qint64 room)
{
    // Made before the limit: no block taken needs it to grow.
    m_taken.reserve(1 << 20);
    // The room stays in the heap, for the heap's blocks: none of it goes
    // back to the system when freed, where a mapping could take it, and
    // blocks up to 32 MiB come from the heap, not from mappings of their own.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    // The room is taken first, in one piece, and given back once the rest
    // is taken: one free block of that size, not scattered ones.
    void *kept = std::malloc(std::size_t(room));
    const qint64 mapped = mappedBytes();
    if (!kept || mapped == 0 || getrlimit(RLIMIT_AS, &m_before) != 0) {
        std::free(kept);
        return;
    }
    rlimit lowered = m_before;
    lowered.rlim_cur = rlim_t(mapped);
    m_set = setrlimit(RLIMIT_AS, &lowered) == 0;
    while (m_set && m_taken.size() < m_taken.capacity()) {
        void *block = std::malloc(Block);
        if (!block)
            break;
        m_taken.push_back(block);
    }
    std::free(kept);
}

AddressSpaceLimit::~AddressSpaceLimit()
{
    for (void *block : m_taken)
        std::free(block);
    if (m_set)
        setrlimit(RLIMIT_AS, &m_before);
}
