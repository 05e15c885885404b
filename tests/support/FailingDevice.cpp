/*
 * Gathers written bytes in memory and refuses just the write numbered failAt: with 2, the first
 * and third get through.
 */
#include "FailingDevice.h"

FailingDevice::FailingDevice(int failAt) : m_failAt(failAt) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

qint64 FailingDevice::readData(char *, qint64) { return -1; }

qint64 FailingDevice::writeData(const char *data, qint64 size)
{
    if (++m_writes == m_failAt) {
        setErrorString(QStringLiteral("磁盘已满（模拟）"));
        return -1;
    }
    m_written.append(data, qsizetype(size));
    return size;
}
