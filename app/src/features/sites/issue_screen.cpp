#include "features/sites/issue_screen.h"
#include "features/sites/issue_detail.h"
#include "features/sites/issue_list.h"
#include <QStringDecoder>
#include <QVBoxLayout>

namespace qm {

namespace issue_screen {

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<QString> decodeComponent(const QString &text)
{
    if (!text.contains(QLatin1Char('%')))
        return text;
    const QByteArray in = text.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out.append(in[i]);
            continue;
        }
        if (i + 2 >= in.size())
            return std::nullopt;
        const int hi = hexValue(in[i + 1]);
        const int lo = hexValue(in[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.append(char(hi * 16 + lo));
        i += 2;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(out);
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
}

QString codeOf(const QString &param) { return decodeComponent(param).value_or(param); }

} // namespace issue_screen

IssueScreen::IssueScreen(QString id, QString code, QWidget *parent) : QWidget(parent)
{
    const QString decoded = issue_screen::codeOf(code);
    if (decoded == QLatin1String("_all"))
        m_page = new sites::IssueList(std::move(id));
    else
        m_page = new sites::IssueDetailPage(std::move(id), decoded);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
}

} // namespace qm
