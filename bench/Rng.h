#pragma once
// The generator's source of chance: splitmix64, fixed by its seed on every
// platform and Qt version, so that one seed always gives the same bytes.

#include <QList>
#include <QtGlobal>

namespace gendb {

class Rng {
public:
    explicit Rng(quint64 seed) : m_state(seed) {}

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // A whole number in [lo, hi], both included; lo when hi < lo.
    int between(int lo, int hi)
    {
        if (hi <= lo)
            return lo;
        return lo + int(next() % quint64(hi - lo + 1));
    }

    bool chance(int percent) { return between(1, 100) <= percent; }

    template <typename T>
    const T &pick(const QList<T> &items)
    {
        return items[between(0, int(items.size()) - 1)];
    }

private:
    quint64 m_state;
};

} // namespace gendb
