/*
 * Chooses between the issue list and one issue's detail by the code, and the margin-free layout
 * takes the parentless page in, so it fills the screen.
 */
#include "features/sites/issue_screen.h"
#include "features/sites/issue_detail.h"
#include "features/sites/issue_list.h"
#include <QVBoxLayout>

namespace qm {

IssueScreen::IssueScreen(QString id, QString code, QWidget *parent) : QWidget(parent)
{
    if (code == QLatin1String("_all"))
        m_page = new sites::IssueList(std::move(id));
    else
        m_page = new sites::IssueDetailPage(std::move(id), std::move(code));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
}

} // namespace qm
