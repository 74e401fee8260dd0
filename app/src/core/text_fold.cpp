#include "core/text_fold.h"

namespace qm::text {

namespace {

constexpr char16_t dotlessI = u'\u0131';
constexpr char16_t combiningDotAbove = u'\u0307';

} // namespace

QString searchFold(const QString &text)
{
    // toLower() is locale-free: "I" becomes "i", "İ" becomes "i" + U+0307 (also when the
    // text came decomposed).
    QString folded = text.toLower();
    const qsizetype at = [&folded] {
        for (qsizetype i = 0; i < folded.size(); ++i)
            if (const char16_t c = folded.at(i).unicode(); c == dotlessI || c == combiningDotAbove)
                return i;
        return qsizetype(-1);
    }();
    if (at < 0)
        return folded;
    // Only texts with a dotless i or a dot above are copied again.
    QString out;
    out.reserve(folded.size());
    out += QStringView(folded).first(at);
    for (qsizetype i = at; i < folded.size(); ++i) {
        const char16_t c = folded.at(i).unicode();
        if (c == dotlessI)
            out += QLatin1Char('i');
        else if (c == combiningDotAbove && !out.isEmpty() && out.back() == QLatin1Char('i'))
            continue; // the dot of a capital İ
        else
            out += QChar(c);
    }
    return out;
}

} // namespace qm::text
