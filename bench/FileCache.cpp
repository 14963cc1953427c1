/*
 * Reads a file through to fill the system's page cache, then maps it and asks mincore which pages
 * are resident, so the share is measured rather than assumed.
 */
#include "FileCache.h"

#include <QFile>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {
double residentShare(int fd, qint64 size)
{
    // A mapping of length zero fails, so an empty file counts as wholly held.
    if (size <= 0)
        return 1;
    void *map = mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED)
        return -1;
    const long page = sysconf(_SC_PAGESIZE);
    // One byte per page, rounded up: 4097 bytes with 4096-byte pages need 2.
    std::vector<unsigned char> held(size_t((size + page - 1) / page));
    double share = -1;
    if (mincore(map, size_t(size), held.data()) == 0) {
        qint64 resident = 0;
        // Only the lowest bit tells whether the page is resident.
        for (unsigned char h : held)
            resident += h & 1;
        share = double(resident) / double(held.size());
    }
    munmap(map, size_t(size));
    return share;
}
}

double FileCache::warm(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    std::vector<char> buffer(8 << 20);
    qint64 size = 0;
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
        size += n;
    const double share = residentShare(fd, size);
    ::close(fd);
    return share;
}
