#include "ui/language.h"
#include "core/format.h"
#include <QCoreApplication>
#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace qm::ui {

bool isAddressLike(const QString &word)
{
    // Every address has a dot before its last label; most words have none and never reach
    // the expression engine.
    if (!word.contains(QLatin1Char('.')))
        return false;
    // An optional scheme, labels joined by dots (the last one a letter's), then port or
    // path; or a mailbox at such a domain. Letters of any script: hosts may be IDNs.
    static const QRegularExpression re(
        QStringLiteral(R"re(^(?:[a-z][a-z0-9+.-]*://)?(?:[\w.+-]+@)?[\w-]+(?:\.[\w-]+)*\.[^\W\d_][\w-]*\.?(?::\d+)?(?:[/?#]\S*)?$)re"),
        QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption);
    return re.match(word).hasMatch();
}

namespace {
// The blanks that part words: ASCII white space, as the words were parted before.
bool partsWords(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}
bool opensWord(QChar c) { return QStringView(u"(\"'«“‘[").contains(c); }
bool closesWord(QChar c) { return QStringView(u")\"'»”’],;:!?").contains(c); }
} // namespace

QString displayUpper(const QString &text)
{
    const QLocale locale(format::intlLocale());
    QString out;
    out.reserve(text.size());
    // Words and the blanks between them, in order; punctuation around a word stays with it
    // but does not keep an address from being recognised.
    for (qsizetype at = 0; at < text.size();) {
        const bool blank = partsWords(text.at(at));
        qsizetype end = at + 1;
        while (end < text.size() && partsWords(text.at(end)) == blank)
            ++end;
        const QStringView piece = QStringView(text).mid(at, end - at);
        at = end;
        if (blank || piece.front().isSpace()) {
            out += locale.toUpper(piece.toString());
            continue;
        }
        qsizetype open = 0;
        while (open < piece.size() && opensWord(piece.at(open)))
            ++open;
        qsizetype close = piece.size();
        while (close > open && closesWord(piece.at(close - 1)))
            --close;
        const QString word = piece.mid(open, close - open).toString();
        if (isAddressLike(word))
            out += locale.toUpper(piece.left(open).toString()) + word.toUpper() + locale.toUpper(piece.mid(close).toString());
        else
            out += locale.toUpper(piece.toString());
    }
    return out;
}

QString firstGrapheme(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : text.size());
}

QString initialsOf(const QString &text, int count)
{
    QString out;
    int taken = 0;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (taken == count)
            break;
        out += firstGrapheme(word);
        ++taken;
    }
    return displayUpper(out);
}

void announceLanguageChange()
{
    if (!QCoreApplication::instance())
        return;
    QEvent ev(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &ev);
}

namespace {
QPointer<LocaleController> &followed()
{
    static QPointer<LocaleController> c;
    return c;
}
} // namespace

LocaleController *followedLocale() { return followed(); }

void followLocale(LocaleController *controller)
{
    if (!controller || followed() == controller)
        return;
    followed() = controller;
    QObject::connect(controller, &LocaleController::changed, controller, [] { announceLanguageChange(); });
}

} // namespace qm::ui
