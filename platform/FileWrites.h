#pragma once
// Writing a file so that a disk filling up on the way is caught, with the system's
// reason. A write cut short comes back as a short count and no reason ("Unknown
// error"), and a buffered file reports it only when the buffer goes out: writing
// the rest again, or flushing again, fails at once with the reason ("No space
// left on device"). QSaveFile::commit() does not see a buffer written out only in
// part, so a saved file is flushed with flushAll() before it is committed.
// Header only: the formats and the archive component use it without the library.

#include <QFileDevice>
#include <QIODevice>
#include <QSaveFile>

namespace platform {

// Writes all of data; false when the device took less, its errorString() then says why.
inline bool writeAll(QIODevice &device, const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 written = device.write(data + done, size - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

inline bool writeAll(QIODevice &device, const QByteArray &bytes)
{
    return writeAll(device, bytes.constData(), bytes.size());
}

// Flushes the file's buffer; false when it cannot go out whole, errorString() then says why.
inline bool flushAll(QFileDevice &file)
{
    if (file.flush())
        return true;
    // The first failure of a buffer written out in part carries no reason; the rest, tried again, does.
    file.flush();
    return false;
}

// Copies what is left to read from source into out, an open QSaveFile, and commits
// it; false with the reason in *why (out then left uncommitted), else true.
inline bool copyAndCommit(QIODevice &source, QSaveFile &out, QString *why)
{
    char chunk[65536];
    for (;;) {
        const qint64 got = source.read(chunk, sizeof chunk);
        if (got < 0 || (got > 0 && !writeAll(out, chunk, got))) {
            *why = got < 0 ? source.errorString() : out.errorString();
            out.cancelWriting();
            return false;
        }
        if (got == 0)
            break;
    }
    if (!flushAll(out)) {
        *why = out.errorString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        *why = out.errorString();
        return false;
    }
    return true;
}

} // namespace platform
