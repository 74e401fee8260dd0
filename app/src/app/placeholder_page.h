#pragma once
#include <QList>
#include <QString>
#include "ui/layout/app_screen.h"
#include <utility>

namespace qm {

// A page whose screen is not built yet: its title and the arguments it was opened with,
// so that every location of the route table can be reached and checked.
class PlaceholderPage : public ui::AppScreen {
    Q_OBJECT
public:
    using Args = QList<std::pair<QString, QString>>;
    PlaceholderPage(QString titleKey, Args args = {}, QWidget *parent = nullptr, bool modal = false);

    const QString &titleKey() const { return m_titleKey; }
    const Args &args() const { return m_args; }
    QString arg(const QString &name) const;

private:
    QString m_titleKey;
    Args m_args;
};

} // namespace qm
