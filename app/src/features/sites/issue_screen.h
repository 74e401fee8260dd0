#pragma once
#include <QString>
#include <QWidget>
#include <optional>

namespace qm {

namespace issue_screen {
// Percent-decoding as a URI component; none when a "%" is not followed by two hex digits
// or the bytes are not UTF-8.
std::optional<QString> decodeComponent(const QString &text);
// The route's code as the screen uses it: decoded, or unchanged when decoding fails.
QString codeOf(const QString &param);
} // namespace issue_screen

// The page of /sites/:id/issues/:code: the site's issue list for the code "_all", the
// detail of one issue for any other code.
class IssueScreen : public QWidget {
    Q_OBJECT
public:
    IssueScreen(QString id, QString code, QWidget *parent = nullptr);

    // The list or the detail page.
    QWidget *page() const { return m_page; }

private:
    QWidget *m_page;
};

} // namespace qm
