#pragma once
#include <QString>
#include <QWidget>

namespace qm {

// The page of /sites/:id/issues/:code: the site's issue list for the code "_all", the
// detail of one issue for any other code. The route table hands over the code already
// percent-decoded (once; a malformed sequence stays as typed), so it is used as it comes:
// decoding it again would turn a literal "%41" in a code into "A".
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
