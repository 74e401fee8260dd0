/*
 * Compares dotted version texts as lists of numbers, position by position, so "1.10" ranks above
 * "1.9", which a plain text comparison would reverse.
 */
#include "core/version.h"
#include <QStringList>
#include <algorithm>

namespace qm::version {

namespace {
QList<qlonglong> pieces(const QString &text)
{
    const QString head = text.section(QLatin1Char('-'), 0, 0);
    QList<qlonglong> out;
    for (const QString &piece : head.split(QLatin1Char('.'))) {
        bool ok = false;
        // Plain decimal digits only: no sign, no blanks.
        const bool digits = !piece.isEmpty() && std::all_of(piece.begin(), piece.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        // toLongLong clears ok when the digits overflow 64 bits, so such a piece counts 0 as well.
        const qlonglong n = digits ? piece.toLongLong(&ok) : 0;
        out.append(ok ? n : 0);
    }
    return out;
}
} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const auto pa = pieces(a);
    const auto pb = pieces(b);
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The shorter list is padded with zeros: "1.2" against "1.2.0" compares 0 with 0 at the
        // third position and ends equal.
        const qlonglong x = i < pa.size() ? pa[i] : 0;
        const qlonglong y = i < pb.size() ? pb[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool isBelow(const QString &current, const std::optional<QString> &minimum)
{
    return minimum && !minimum->isEmpty() && compareVersions(current, *minimum) == -1;
}

} // namespace qm::version
