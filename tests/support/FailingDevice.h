#pragma once
// A device that accepts writes until the failAt-th one, which fails as a full disk
// would (failAt 0: no write fails). It counts writes, so a test can first learn how
// many a save takes and then make each of them fail in turn.

#include <QByteArray>
#include <QIODevice>

class FailingDevice : public QIODevice {
public:
    explicit FailingDevice(int failAt = 0);

    int writes() const { return m_writes; }
    const QByteArray &written() const { return m_written; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    int m_failAt;
    int m_writes = 0;
    QByteArray m_written;
};
